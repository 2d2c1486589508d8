#include "platform/Log.h"

#include <cstdio>

namespace fw {
namespace {
Log::Sink& LineSink() {
  static Log::Sink sink;
  return sink;
}
Log::Sink& DiagSink() {
  static Log::Sink sink;
  return sink;
}
void WriteTo(std::FILE* f, std::string_view prefix, std::string_view text) {
  std::fwrite(prefix.data(), 1, prefix.size(), f);
  std::fwrite(text.data(), 1, text.size(), f);
  std::fputc('\n', f);
}
}  // namespace

void Log::Line(std::string_view text) {
  if (LineSink()) return LineSink()(text);
  WriteTo(stdout, "", text);
}

void Log::Warning(std::string_view text) {
  if (DiagSink()) return DiagSink()(std::string("warning: ").append(text));
  WriteTo(stderr, "warning: ", text);
}

void Log::Error(std::string_view text) {
  if (DiagSink()) return DiagSink()(std::string("error: ").append(text));
  WriteTo(stderr, "error: ", text);
}

void Log::SetSink(Sink sink) { LineSink() = std::move(sink); }
void Log::SetDiagnosticSink(Sink sink) { DiagSink() = std::move(sink); }

}  // namespace fw
