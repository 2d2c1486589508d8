// Runs the real game binary as a child process, for tests of what a player's machine can do
// to it: damaged files, unwritable folders, a kill at any moment.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace fw::reliability {

struct GameRun {
  int status = -1;  // exit status, when it exited
  int signal = 0;   // the signal that ended it, if one did
  bool timedOut = false;
  std::string out, err;
  // Whether anything other than the game's own messages reached standard error: a sanitizer
  // report, a failed check, an uncaught exception.
  bool Crashed() const;
};

// The command that runs the game binary of this build with `args` (prefix, e.g. to run it as
// another user, goes in front).
std::vector<std::string> GameCommand(const std::vector<std::string>& args,
                                     const std::vector<std::string>& prefix = {});

// Runs to the end, killing the child after timeoutSeconds (then timedOut is set).
GameRun RunToEnd(const std::vector<std::string>& command, double timeoutSeconds = 120);

// Starts the child with standard output and error sent to files; returns its pid.
pid_t Start(const std::vector<std::string>& command, const std::string& outPath, const std::string& errPath);
// Waits for a started child; fills status or signal.
void Wait(pid_t pid, GameRun& run);

std::string ReadText(const std::string& path);
void WriteText(const std::string& path, const std::string& text);
// Copies a folder tree (the shipped content, for damaging a copy of it).
void CopyTree(const std::string& from, const std::string& to);
bool IsRoot();
// True when `setpriv` can run a command as the unprivileged user "nobody" (as root).
bool CanRunAsNobody();
std::vector<std::string> AsNobody();
void GiveToNobody(const std::string& path);

// What a run as "nobody" needs, copied where any user may read it: the game binary with its
// assets (shipped content and fonts) beside it, and the test content. The build and the clone
// may sit in a folder that only their owner can enter. The folder is removed with the object.
class ReadableCopy {
 public:
  ReadableCopy();
  ~ReadableCopy();
  ReadableCopy(const ReadableCopy&) = delete;
  ReadableCopy& operator=(const ReadableCopy&) = delete;

  // Empty when the copy was made; otherwise why not.
  const std::string& Error() const { return error_; }
  // The copied game run as "nobody" with `args`.
  std::vector<std::string> Command(const std::vector<std::string>& args) const;
  std::string TestContent() const { return dir_ + "/test-content"; }

 private:
  std::string dir_, error_;
};

}  // namespace fw::reliability
