// Fuzzes the content loader on the files a designer edits most: levels.json, a map and the tips.
// The input is levels.json, then optionally a line "--map--" and the text of maps/basin.json,
// then optionally a line "--tips--" and the text of tips.json; the rest of the content is the
// shipped one. Whatever the bytes, the loader must return, and every fault it reports must be a
// "content error: <file>: ..." or "content warning: <file>: ..." line.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "content/ContentLoader.h"

namespace {

namespace fs = std::filesystem;

// A copy of the shipped content in memory-backed storage where there is some, removed at exit.
struct ContentCopy {
  ContentCopy() {
    const fs::path base = fs::exists("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
    dir = (base / ("fizz-fuzz-content-" + std::to_string(getpid()))).string();
    fs::remove_all(dir);
    fs::copy(FIZZ_SOURCE_ASSETS, dir, fs::copy_options::recursive);
  }
  ~ContentCopy() {
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
  std::string dir;
};

const std::string& ContentDir() {
  static const ContentCopy copy;
  return copy.dir;
}

void Write(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string shippedMap = [] {
    std::ifstream in(std::string(FIZZ_SOURCE_ASSETS) + "/maps/basin.json", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }();
  static const std::string shippedTips = [] {
    std::ifstream in(std::string(FIZZ_SOURCE_ASSETS) + "/tips.json", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }();
  const std::string whole(reinterpret_cast<const char*>(data), size);
  static const std::string kTips = "\n--tips--\n";
  const size_t tipsCut = whole.find(kTips);
  const std::string input = whole.substr(0, tipsCut);
  static const std::string kSeparator = "\n--map--\n";
  const size_t cut = input.find(kSeparator);
  const std::string& dir = ContentDir();
  Write(dir + "/levels.json", input.substr(0, cut));
  Write(dir + "/maps/basin.json",
        cut == std::string::npos ? shippedMap : input.substr(cut + kSeparator.size()));
  Write(dir + "/tips.json",
        tipsCut == std::string::npos ? shippedTips : whole.substr(tipsCut + kTips.size()));
  const fw::ContentLoadResult result = fw::ContentLoader::Load(dir);
  for (const std::string& e : result.errors)
    if (e.rfind("content error: " + dir + "/", 0) != 0) std::abort();
  for (const std::string& w : result.warnings)
    if (w.rfind("content warning: " + dir + "/", 0) != 0) std::abort();
  return 0;
}
