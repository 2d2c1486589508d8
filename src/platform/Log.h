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
  static void Warning(std::string_view text);
  static void Error(std::string_view text);

  // Tests capture the game's lines; nullptr restores standard output.
  static void SetSink(Sink sink);
  static void SetDiagnosticSink(Sink sink);
};

}  // namespace fw
