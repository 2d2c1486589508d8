// SIGTERM, SIGINT and SIGHUP as a request to stop, in every mode: the handler only notes the signal, and
// the loops that run the game, wait for a playtest's plays or replay a file look at the note and
// end the way they end when their work is done (a recording written, temporary folders removed,
// child processes stopped). A second stop signal ends the process at once, for a loop that no
// longer answers.
#pragma once

namespace fw {

class StopSignals {
 public:
  // Installs the handlers (before anything else installs its own, so a window library leaves
  // them be).
  static void Install();
  // Whether a stop signal has come; safe to call from anywhere, at any time.
  static bool Requested();
  // The signal that came first (SIGTERM, SIGINT or SIGHUP), 0 when none has.
  static int Which();
  // Its name, "SIGTERM", "SIGINT" or "SIGHUP"; empty when none has come.
  static const char* Name();
};

}  // namespace fw
