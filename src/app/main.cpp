// Fizzwhirl: a casual physics puzzle game. See README.md for the command line.
#include <csignal>
#include <exception>
#include <iostream>

#include "app/App.h"
#include "app/Options.h"
#ifndef __EMSCRIPTEN__
#include "playtest/Runner.h"
#endif
#include "platform/StopSignals.h"

int main(int argc, char** argv) {
  // The edges report their faults as results; this is the last net for one that slipped
  // through (a file-system or allocation failure in a library call), so that it ends the run
  // with a message and the status of a bad argument instead of an abort. What was saved before
  // stays saved: every write is a whole file renamed into place.
  // Under a file-size limit a write past it would otherwise end the game on the spot; ignored,
  // the write fails like one on a full disk (EFBIG) and the game warns and plays on.
  std::signal(SIGXFSZ, SIG_IGN);
  // SIGTERM and SIGINT end every run the way closing the window does: a recording is written,
  // temporary folders are removed, a playtest's plays are stopped.
  fw::StopSignals::Install();
  try {
    fw::Options options;
    if (auto status = fw::ParseOptions(argc, argv, options)) return *status;
#ifndef __EMSCRIPTEN__
    if (options.playtestParent && !fw::playtest::TieToPlaytest(static_cast<pid_t>(options.playtestParent)))
      return 126;
#endif
    return fw::RunGame(options);
  } catch (const std::exception& e) {
    std::cerr << "fizzwhirl: stopped on an unexpected error: " << e.what() << "\n";
  } catch (...) {
    std::cerr << "fizzwhirl: stopped on an unexpected error\n";
  }
  return 2;
}
