// The game's log: one line per message on standard output, exactly as the game words it.
// Our own diagnostics (warnings, errors) go to standard error so the log stays clean.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace fw {

class Log {
 public:
  using Sink = std::function<void(std::string_view line)>;

  static void Line(std::string_view text);
  // A warning is given once a run: the same text again is dropped.
  static void Warning(std::string_view text);
  static void Error(std::string_view text);

  // Tests capture the game's lines; nullptr restores standard output.
  static void SetSink(Sink sink);
  // Also forgets which warnings were given.
  static void SetDiagnosticSink(Sink sink);
  // Forgets which warnings were given, as at the start of a run (tests of many cases in one).
  static void ForgetWarnings();
};

}  // namespace fw
