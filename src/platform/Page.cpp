/*
 * Drives the frame loop and hands storage copies, replay results and challenge links to the page's
 * script. In the browser RunLoop registers Frame, which runs the stored tick and then makes at
 * most one storage copy, however often NoteWrite was called during it. On the desktop the tick
 * runs in a plain loop and no page is called.
 */
#include "platform/Page.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

namespace fw {
namespace {
struct PageState {
  std::function<bool()> tick;
  bool unsynced = false;
};
PageState& P() {
  static PageState p;
  return p;
}

#ifdef __EMSCRIPTEN__
// The verdict also stays on Module, so a page with no handler set at that moment can still read
// it.
EM_JS(void, PageReplayVerdict, (int status, const char* message), {
  Module.fizzReplayResult = {status : status, message : UTF8ToString(message)};
  if (Module.fizzReplayVerdict) Module.fizzReplayVerdict(Module.fizzReplayResult);
});
EM_JS(void, PageReplaySaved, (const char* path), {
  if (Module.fizzReplaySaved) Module.fizzReplaySaved(UTF8ToString(path));
});
EM_JS(void, PageShareChallenge, (const char* payload, const char* error), {
  if (Module.fizzShare) Module.fizzShare(UTF8ToString(payload), UTF8ToString(error));
});

void Frame() {
  PageState& p = P();
  const bool more = p.tick();
  // The last frame copies even when no write was noted, since no later frame will.
  if (p.unsynced || !more) Page::SyncStorage();
  if (!more) emscripten_cancel_main_loop();
}
#endif
}  // namespace

void Page::RunLoop(std::function<bool()> tick) {
  // Kept in static state because Emscripten calls Frame as a plain function without arguments.
  P().tick = std::move(tick);
#ifdef __EMSCRIPTEN__
  // 0: the browser's display rate; 1: leave the caller's stack as it is.
  emscripten_set_main_loop(Frame, 0, 1);
#else
  while (P().tick()) {}
#endif
}

void Page::NoteWrite() { P().unsynced = true; }

void Page::SyncStorage() {
  // Cleared before the copy is requested, so a write noted afterwards asks for another.
  P().unsynced = false;
#ifdef __EMSCRIPTEN__
  // The page's script serialises the copies: one at a time, the last request never dropped.
  EM_ASM({
    if (Module.fizzSyncStorage) Module.fizzSyncStorage();
  });
#endif
}

bool Page::CanQuit() {
#ifdef __EMSCRIPTEN__
  return false;
#else
  return true;
#endif
}

void Page::ReportReplay(int status, const std::string& message) {
#ifdef __EMSCRIPTEN__
  PageReplayVerdict(status, message.c_str());
#else
  (void)status;
  (void)message;
#endif
}

void Page::ReplaySaved(const std::string& path) {
#ifdef __EMSCRIPTEN__
  PageReplaySaved(path.c_str());
#else
  (void)path;
#endif
}

bool Page::ShareChallenge(const std::string& payload, const std::string& error) {
#ifdef __EMSCRIPTEN__
  PageShareChallenge(payload.c_str(), error.c_str());
  return true;
#else
  (void)payload;
  (void)error;
  return false;
#endif
}

}  // namespace fw
