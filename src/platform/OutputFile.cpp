#include "platform/OutputFile.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

namespace fw {

namespace {

// Room for the temporary name's prefix and suffix within a file system's name limit.
constexpr size_t kMaxTempStem = 200;

std::string Folder(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string BaseName(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

const char* Kind(mode_t mode) {
  if (S_ISDIR(mode)) return "a folder";
  if (S_ISLNK(mode)) return "a symbolic link (give the file it points at)";
  if (S_ISFIFO(mode)) return "a FIFO";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
  if (S_ISSOCK(mode)) return "a socket";
  return "not a regular file";
}

// What stands at the path now: Ok when it is a regular file or nothing.
Result<void> CheckReplaceable(const std::string& path, bool* exists) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) == 0) {
    *exists = true;
    if (S_ISREG(st.st_mode)) return {};
    return Fail(path + ": is " + Kind(st.st_mode) + "; only a regular file or a new name is written");
  }
  *exists = false;
  if (errno != ENOENT) return Fail(path + ": " + std::strerror(errno));
  return {};
}

}  // namespace

Result<void> CheckOutputFile(const std::string& path) {
  if (path.empty()) return Fail("an empty path");
  if (path.back() == '/') return Fail(path + ": names a folder, not a file");
  bool exists = false;
  if (Result<void> r = CheckReplaceable(path, &exists); !r) return r;
  const std::string folder = Folder(path);
  struct stat st {};
  if (::stat(folder.c_str(), &st) != 0) return Fail(path + ": " + folder + ": " + std::strerror(errno));
  if (!S_ISDIR(st.st_mode)) return Fail(path + ": " + folder + ": not a folder");
  if (::access(folder.c_str(), W_OK | X_OK) != 0)
    return Fail(path + ": " + folder + ": cannot make a file there: " + std::strerror(errno));
  return {};
}

Result<void> MakeFolder(const std::string& path) {
  std::error_code ec;
  const std::filesystem::file_status st = std::filesystem::status(path, ec);
  if (!ec && std::filesystem::is_directory(st)) return {};
  if (!ec && std::filesystem::exists(st)) return Fail(path + ": not a folder");
  std::filesystem::create_directories(path, ec);
  if (ec) return Fail(path + ": cannot create the directory: " + ec.message());
  return {};
}

namespace {

// A fresh file beside the path: mkostemp opens with O_CREAT | O_EXCL, so a name that exists, a
// link among them, is never used.
Result<int> MakeTemporary(const std::string& path, std::string& temp) {
  temp = Folder(path) + "/." + BaseName(path).substr(0, kMaxTempStem) + ".XXXXXX";
  const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
  if (fd < 0) return Fail(path + ": cannot make a temporary file beside it: " + std::strerror(errno));
  ::fchmod(fd, 0644);  // mkostemp's 0600 would hide a picture from its owner's other tools
  return fd;
}

// Renames the temporary file over the path after a second look: the run may have lasted long,
// and the name is only ever taken over from a regular file. The temporary file is removed on
// a failure.
Result<void> PutInPlace(const std::string& temp, const std::string& path) {
  bool exists = false;
  Result<void> renamed = CheckReplaceable(path, &exists);
  if (renamed) {
#ifdef RENAME_NOREPLACE
    // A new name stays new: nothing made there in the meantime is replaced.
    const int moved = exists ? ::rename(temp.c_str(), path.c_str())
                             : ::renameat2(AT_FDCWD, temp.c_str(), AT_FDCWD, path.c_str(), RENAME_NOREPLACE);
#else
    const int moved = ::rename(temp.c_str(), path.c_str());
#endif
    if (moved != 0) renamed = Fail(path + ": " + std::strerror(errno));
  }
  if (!renamed) ::unlink(temp.c_str());
  return renamed;
}

}  // namespace

Result<void> WriteOutputFile(const std::string& path, const std::function<Result<void>(std::FILE*)>& write) {
  if (Result<void> r = CheckOutputFile(path); !r) return r;
  std::string temp;
  const Result<int> made = MakeTemporary(path, temp);
  if (!made) return Fail(made.Error());
  const int fd = *made;
  std::FILE* stream = ::fdopen(fd, "wb");
  if (!stream) {
    const int saved = errno;
    ::close(fd);
    ::unlink(temp.c_str());
    return Fail(path + ": " + std::strerror(saved));
  }
  Result<void> written = write(stream);
  if (written && (std::fflush(stream) != 0 || ::fsync(fd) != 0))
    written = Fail(path + ": " + std::strerror(errno));
  if (std::fclose(stream) != 0 && written) written = Fail(path + ": " + std::strerror(errno));
  if (!written) {
    ::unlink(temp.c_str());
    return written;
  }
  return PutInPlace(temp, path);
}

Result<void> WriteOutputText(const std::string& path, const std::string& text) {
  return WriteOutputFile(path, [&](std::FILE* f) -> Result<void> {
    if (std::fwrite(text.data(), 1, text.size(), f) != text.size())
      return Fail(path + ": " + std::strerror(errno));
    return {};
  });
}

Result<std::FILE*> OpenOutputFile(const std::string& path) {
  if (Result<void> r = CheckOutputFile(path); !r) return Fail(r.Error());
  std::string temp;
  const Result<int> made = MakeTemporary(path, temp);
  if (!made) return Fail(made.Error());
  const int fd = *made;
  if (Result<void> placed = PutInPlace(temp, path); !placed) {
    ::close(fd);
    return Fail(placed.Error());
  }
  std::FILE* stream = ::fdopen(fd, "wb");
  if (!stream) {
    const int saved = errno;
    ::close(fd);
    ::unlink(path.c_str());
    return Fail(path + ": " + std::strerror(saved));
  }
  return stream;
}

}  // namespace fw
