// A folder of its own for one test or benchmark under $TMPDIR (else /tmp), removed with all
// it holds when its owner goes, also when the test fails half-way: permissions a test took
// away are given back first, so nothing is left behind.
#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace fw {

class TempDir {
 public:
  // Under `under` when it is given, else under $TMPDIR (else /tmp).
  explicit TempDir(const std::string& prefix = "fizz-test", const std::string& under = "") {
    std::error_code ec;
    std::filesystem::path base =
        under.empty() ? std::filesystem::temp_directory_path(ec) : std::filesystem::path(under);
    if (ec) base = "/tmp";
    std::string pattern = (base / (prefix + "-XXXXXX")).string();
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (!::mkdtemp(buffer.data())) throw std::runtime_error("cannot make a folder like " + pattern);
    path_ = buffer.data();
  }
  ~TempDir() { Remove(); }
  TempDir(TempDir&& other) noexcept : path_(std::exchange(other.path_, {})) {}
  TempDir& operator=(TempDir&& other) noexcept {
    if (this != &other) {
      Remove();
      path_ = std::exchange(other.path_, {});
    }
    return *this;
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& Path() const { return path_; }
  operator const std::string&() const { return path_; }  // NOLINT: used where a path is
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }

 private:
  void Remove() {
    if (path_.empty()) return;
    namespace fs = std::filesystem;
    std::error_code ec;
    // Folders a test locked (mode 0555 or 0) could not be emptied otherwise.
    ::chmod(path_.c_str(), S_IRWXU);
    for (auto it = fs::recursive_directory_iterator(path_, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
      if (it->is_directory(ec) && !it->is_symlink(ec)) ::chmod(it->path().c_str(), S_IRWXU);
    }
    ec.clear();
    fs::remove_all(path_, ec);
    path_.clear();
  }
  std::string path_;
};

}  // namespace fw
