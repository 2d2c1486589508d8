#include "app/Preflight.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <utility>
#include <vector>

#include "platform/OutputFile.h"
#include "platform/Storage.h"

namespace fw {
namespace fs = std::filesystem;

Result<void> CheckContentFolder(const std::string& path) {
  std::error_code ec;
  const fs::file_status st = fs::status(path, ec);
  if (ec && ec != std::errc::no_such_file_or_directory) return Fail(path + ": " + ec.message());
  if (!fs::exists(st)) return Fail(path + ": no such folder");
  if (!fs::is_directory(st)) return Fail(path + ": not a folder");
  if (::access(path.c_str(), R_OK | X_OK) != 0)
    return Fail(path + ": cannot be read: " + std::strerror(errno));
  return {};
}

std::optional<int> CheckRunFiles(const Options& options, Result<void>& writable) {
  // Whether the folder takes writes is for the storage to find out and say.
  if (const Result<void> r = MakeFolder(options.dataDir); !r) {
    std::cerr << "fizzwhirl: --data-dir: " << r.Error() << "\n";
    return 2;
  }
  // Refused now rather than after a long run: every file the run will write.
  std::vector<std::pair<const char*, std::string>> outputs;
  if (!options.screenshot.empty()) outputs.push_back({"--screenshot", options.screenshot});
  if (!options.record.empty()) {
    outputs.push_back({"--record", options.record});
    outputs.push_back({"--record", options.record + ".events"});
  }
  if (!options.playtestSummary.empty()) outputs.push_back({"--playtest-summary", options.playtestSummary});
  for (const auto& [option, path] : outputs)
    if (const Result<void> r = CheckOutputFile(path); !r) {
      std::cerr << "fizzwhirl: " << option << ": " << r.Error() << "\n";
      return 2;
    }
  // A data directory that exists but takes no writes (read-only media, a locked folder) still
  // plays: what was saved stays as it was, and the player is told once that progress is not kept.
  writable = Files::EnsureWritableDirectory(options.dataDir);
  if (!writable && !Files::IsDirectory(options.dataDir)) {
    std::cerr << "fizzwhirl: --data-dir: " << writable.Error() << "\n";
    return 2;
  }
  return std::nullopt;
}

}  // namespace fw
