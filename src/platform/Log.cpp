#include "platform/Log.h"

#include <cstdio>
#include <functional>
#include <unordered_set>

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
// A warning the run already gave says nothing new: a damaged file that cannot be moved aside
// is found again at every play, and one line is enough. Kept by digest, and only so many, so
// that a run of endless different warnings cannot grow without bound.
constexpr size_t kMaxRemembered = 4096;
std::unordered_set<size_t>& Given() {
  static std::unordered_set<size_t> given;
  return given;
}
bool GivenBefore(std::string_view text) {
  std::unordered_set<size_t>& given = Given();
  const size_t digest = std::hash<std::string_view>{}(text);
  if (given.count(digest)) return true;
  if (given.size() < kMaxRemembered) given.insert(digest);
  return false;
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
  if (GivenBefore(text)) return;
  if (DiagSink()) return DiagSink()(std::string("warning: ").append(text));
  WriteTo(stderr, "warning: ", text);
}

void Log::Error(std::string_view text) {
  if (DiagSink()) return DiagSink()(std::string("error: ").append(text));
  WriteTo(stderr, "error: ", text);
}

void Log::SetSink(Sink sink) { LineSink() = std::move(sink); }
void Log::SetDiagnosticSink(Sink sink) {
  DiagSink() = std::move(sink);
  ForgetWarnings();  // a new listener hears each warning once
}
void Log::ForgetWarnings() { Given().clear(); }

}  // namespace fw
