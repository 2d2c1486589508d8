#include "platform/Storage.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <nlohmann/json.hpp>
#include <sstream>

#include "platform/Log.h"
#include "platform/Page.h"

namespace fw {
namespace fs = std::filesystem;

std::optional<std::string> Files::ReadAll(const std::string& path, std::string* error) {
  std::error_code ec;
  if (fs::is_directory(path, ec)) {
    if (error) *error = path + ": is a directory";
    return std::nullopt;
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    if (error) *error = path + ": " + std::strerror(errno);
    return std::nullopt;
  }
  std::ostringstream ss;
  ss << in.rdbuf();
  if (in.bad()) {
    if (error) *error = path + ": read failed";
    return std::nullopt;
  }
  return ss.str();
}

IoResult Files::WriteAtomic(const std::string& path, const std::string& text) {
  const std::string tmp = path + ".tmp";
  const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return {false, tmp + ": " + std::strerror(errno)};
  size_t written = 0;
  while (written < text.size()) {
    const ssize_t n = ::write(fd, text.data() + written, text.size() - written);
    if (n < 0) {
      if (errno == EINTR) continue;
      const std::string why = std::strerror(errno);
      ::close(fd);
      ::unlink(tmp.c_str());
      return {false, tmp + ": " + why};
    }
    written += static_cast<size_t>(n);
  }
  if (::fsync(fd) != 0) {
    const std::string why = std::strerror(errno);
    ::close(fd);
    ::unlink(tmp.c_str());
    return {false, tmp + ": " + why};
  }
  ::close(fd);
  if (::rename(tmp.c_str(), path.c_str()) != 0) {
    const std::string why = std::strerror(errno);
    ::unlink(tmp.c_str());
    return {false, path + ": " + why};
  }
  // The rename itself is durable only once the directory entry is on disk.
  const std::string dir = fs::path(path).parent_path().string();
  const int dfd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    ::fsync(dfd);
    ::close(dfd);
  }
  Page::NoteWrite();
  return {};
}

bool Files::Exists(const std::string& path) {
  std::error_code ec;
  return fs::exists(path, ec);
}

bool Files::IsDirectory(const std::string& path) {
  std::error_code ec;
  return fs::is_directory(path, ec);
}

bool Files::Delete(const std::string& path) {
  std::error_code ec;
  const bool removed = fs::remove(path, ec);
  if (removed) Page::NoteWrite();
  return removed;
}

std::string Files::MoveAside(const std::string& path) {
  std::string target = path + ".damaged";
  for (int i = 1; Exists(target) && i < 1000; ++i) target = path + ".damaged." + std::to_string(i);
  std::error_code ec;
  fs::rename(path, target, ec);
  if (ec) return {};
  Page::NoteWrite();
  return target;
}

IoResult Files::EnsureWritableDirectory(const std::string& path) {
  std::error_code ec;
  fs::create_directories(path, ec);
  if (!fs::is_directory(path, ec)) return {false, path + ": cannot create the directory"};
  if (::access(path.c_str(), W_OK | X_OK) != 0) return {false, path + ": not writable"};
  return {};
}

namespace {
struct PrefState {
  std::string dataDir = ".";
  std::map<std::string, int> values;
  bool warnedWrite = false;
  bool dirty = false;
};
PrefState& Prefs() {
  static PrefState s;
  return s;
}
std::string PrefPath() { return Prefs().dataDir + "/preferences.json"; }
}  // namespace

void Preferences::Open(const std::string& dataDir) {
  PrefState& s = Prefs();
  s.dataDir = dataDir;
  s.values.clear();
  const std::string path = PrefPath();
  if (!Files::Exists(path)) return;
  std::string why;
  auto text = Files::ReadAll(path, &why);
  bool damaged = !text.has_value();
  if (text) {
    auto j = nlohmann::json::parse(*text, nullptr, false);
    if (j.is_discarded() || !j.is_object()) {
      damaged = true;
      why = j.is_discarded() ? "not valid JSON" : "not a JSON object";
    } else {
      constexpr int64_t kMin = std::numeric_limits<int>::min(), kMax = std::numeric_limits<int>::max();
      for (auto it = j.begin(); it != j.end() && !damaged; ++it) {
        const auto& v = it.value();
        // Unsigned first: read as signed, a value past the signed range would wrap to a negative one.
        const bool inRange = v.is_number_unsigned() ? v.get<uint64_t>() <= static_cast<uint64_t>(kMax)
                                                    : v.is_number_integer() && v.get<int64_t>() >= kMin &&
                                                          v.get<int64_t>() <= kMax;
        if (inRange) {
          s.values[it.key()] = static_cast<int>(v.get<int64_t>());
        } else {
          damaged = true;
          why = "member \"" + it.key() + "\" is not an integer of the int range";
        }
      }
      if (damaged) s.values.clear();
    }
  }
  if (damaged) {
    // A directory in the file's place is moved aside too: left there, it would refuse every
    // later save of the stored level.
    const std::string aside = Files::MoveAside(path);
    if (aside.empty()) {
      Log::Warning(path + ": damaged preferences (" + why + ") could not be moved aside; starting with no stored values");
    } else {
      Log::Warning(path + ": damaged preferences (" + why + ") moved to " + aside + "; starting with no stored values");
    }
  }
}

const std::string& Preferences::DataDir() { return Prefs().dataDir; }
bool Preferences::HasKey(const std::string& key) { return Prefs().values.count(key) != 0; }

int Preferences::GetInt(const std::string& key, int defaultValue) {
  auto it = Prefs().values.find(key);
  return it == Prefs().values.end() ? defaultValue : it->second;
}

void Preferences::SetInt(const std::string& key, int value) {
  SetIntDeferred(key, value);
  Flush();
}

void Preferences::SetIntDeferred(const std::string& key, int value) {
  Prefs().values[key] = value;
  Prefs().dirty = true;
}

void Preferences::Flush() {
  if (!Prefs().dirty) return;
  Prefs().dirty = false;
  Save();
}

void Preferences::DeleteAll() {
  Prefs().values.clear();
  Save();
}

void Preferences::Reset() {
  Prefs().values.clear();
  Prefs().warnedWrite = false;
  Prefs().dirty = false;
}

void Preferences::Save() {
  nlohmann::ordered_json j = nlohmann::ordered_json::object();
  for (const auto& [k, v] : Prefs().values) j[k] = v;
  auto result = Files::WriteAtomic(PrefPath(), j.dump());
  if (!result) ReportWriteFailure(result);
}

bool Preferences::WriteFailureReported() { return Prefs().warnedWrite; }

void Preferences::ReportWriteFailure(const IoResult& result) {
  if (Prefs().warnedWrite) return;
  Prefs().warnedWrite = true;
  Log::Warning(result.error + " -- progress cannot be saved; playing on");
}

}  // namespace fw
