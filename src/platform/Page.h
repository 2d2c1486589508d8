// The web page the game runs in, in the browser build: the page owns the frame loop, and the
// data directory lives in the browser's storage, copied there after each write. On the desktop
// the loop is a plain loop and the copy does nothing.
#pragma once

#include <functional>
#include <string>

namespace fw {

class Page {
 public:
  // Runs tick once per display frame until it returns false. In the browser this does not
  // return: the page keeps the caller's frame alive and calls back from its own loop.
  static void RunLoop(std::function<bool()> tick);
  // A file of the data directory was written, renamed or removed: the browser's copy is
  // brought up to date at the end of the frame.
  static void NoteWrite();
  // Copies the data directory to the browser's storage now (no-op on the desktop).
  static void SyncStorage();
  // False in the browser: a page cannot close itself, so nothing there may offer to quit.
  static bool CanQuit();
  // Tells the page a replay's verdict (0 as recorded, 1 differs, 2 cannot be played) and that
  // a replay was written to path, for it to show and to offer (no-op on the desktop).
  static void ReportReplay(int status, const std::string& message);
  static void ReplaySaved(const std::string& path);
  // Hands the page a challenge link's payload to show and copy (or why none could be made);
  // false on the desktop, where the caller shows it.
  static bool ShareChallenge(const std::string& payload, const std::string& error);
};

}  // namespace fw
