// Files in the data directory read and written whole (a write goes through a fresh temporary
// file renamed over the old), a line appended, a damaged file moved aside, and the lock that
// keeps two games out of one data directory. The preferences store is in Preferences.cpp.
#include "platform/Storage.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <limits>
#include <random>

#include "platform/JsonText.h"
#include "platform/Log.h"
#include "platform/Page.h"

namespace fw {
namespace fs = std::filesystem;

namespace {

constexpr const char* kTempMark = ".tmp-";
constexpr size_t kTempRandomChars = 6;

std::string Why() { return std::strerror(errno); }

// What stands in a file's place, for the message that refuses it.
std::string KindOf(mode_t mode) {
  if (S_ISDIR(mode)) return "is a directory";
  if (S_ISFIFO(mode)) return "is a FIFO, not a regular file";
  if (S_ISCHR(mode)) return "is a character device, not a regular file";
  if (S_ISBLK(mode)) return "is a block device, not a regular file";
  if (S_ISSOCK(mode)) return "is a socket, not a regular file";
  return "is not a regular file";
}

std::string MiB(int64_t bytes) { return std::to_string(bytes >> 20) + " MiB"; }

// Closes on every path out.
struct Fd {
  int fd = -1;
  explicit Fd(int f) : fd(f) {}
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  ~Fd() {
    if (fd >= 0) ::close(fd);
  }
};

// A name for a temporary file that no one can guess; the game's shared generator is left
// alone so that play stays the same for a seed.
void TempName(const std::string& base, std::string& name) {
  static std::mt19937_64 rng = [] {
    std::random_device device;
    const auto now = static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    return std::mt19937_64(device() ^ (now << 1) ^ static_cast<uint64_t>(::getpid()));
  }();
  static const char kChars[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  name.assign(base).append(kTempMark);
  for (size_t i = 0; i < kTempRandomChars; ++i) name += kChars[rng() % (sizeof kChars - 1)];
}

// The directory and the name of a file, as the file system's path would split them, into
// the caller's strings: a save comes at the end of every play, and these take no heap once
// they have room.
void SplitPath(const std::string& path, std::string& dir, std::string& base) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) {
    dir.assign(".");
    base.assign(path);
    return;
  }
  base.assign(path, slash + 1, std::string::npos);
  size_t end = slash;
  while (end > 0 && path[end - 1] == '/') --end;
  if (end == 0) {
    dir.assign("/");
  } else {
    dir.assign(path, 0, end);
  }
}

bool IsOurTemporary(const std::string& name) {
  const size_t at = name.rfind(kTempMark);
  if (at == std::string::npos || at == 0) return false;
  const size_t tail = at + std::strlen(kTempMark);
  if (name.size() - tail != kTempRandomChars) return false;
  for (size_t i = tail; i < name.size(); ++i)
    if (!std::isalnum(static_cast<unsigned char>(name[i]))) return false;
  return true;
}

// rename that fails with EEXIST instead of replacing what has the new name.
int RenameNoReplace(const std::string& from, const std::string& to) {
#if defined(__linux__) && defined(RENAME_NOREPLACE) && !defined(__EMSCRIPTEN__)
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
  if (errno != EINVAL && errno != ENOSYS) return -1;
#endif
  // Where the file system cannot refuse it itself: look first (a small window, with the
  // data directory locked against other games).
  struct stat st;
  if (::lstat(to.c_str(), &st) == 0) {
    errno = EEXIST;
    return -1;
  }
  return ::rename(from.c_str(), to.c_str());
}

}  // namespace

namespace {

// Opens a regular file for reading (a link to one is followed). Looked at before opening, so
// that a device is never opened at all; looked at again on the opened descriptor, which is
// what is read.
Result<int> OpenRegular(const std::string& path, struct stat& st) {
  if (::stat(path.c_str(), &st) != 0) return Fail(path + ": " + Why());
  if (!S_ISREG(st.st_mode)) return Fail(path + ": " + KindOf(st.st_mode));
  // O_NONBLOCK: should a FIFO take the file's place between the two looks, opening it does
  // not wait for a writer.
  Fd file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (file.fd < 0) return Fail(path + ": " + Why());
  if (::fstat(file.fd, &st) != 0) return Fail(path + ": " + Why());
  if (!S_ISREG(st.st_mode)) return Fail(path + ": " + KindOf(st.st_mode));
  const int fd = file.fd;
  file.fd = -1;
  return fd;
}

}  // namespace

Result<void> Files::ReadFrom(const std::string& path, int64_t offset,
                             const std::function<void(std::string_view)>& chunk) {
  struct stat st;
  const Result<int> opened = OpenRegular(path, st);
  if (!opened) return Fail(opened.Error());
  Fd file(*opened);
  if (offset > 0 && ::lseek(file.fd, offset, SEEK_SET) < 0) return Fail(path + ": " + Why());
  char buffer[1 << 16];
  for (;;) {
    const ssize_t n = ::read(file.fd, buffer, sizeof buffer);
    if (n < 0) {
      if (errno == EINTR) continue;
      return Fail(path + ": " + Why());
    }
    if (n == 0) return {};
    chunk(std::string_view(buffer, static_cast<size_t>(n)));
  }
}

Result<std::string> Files::ReadAll(const std::string& path) {
  struct stat st;
  const Result<int> opened = OpenRegular(path, st);
  if (!opened) return Fail(opened.Error());
  Fd file(*opened);
  const std::string tooLarge =
      path + ": is larger than " + MiB(kMaxReadBytes) + ", more than any file of the game";
  if (st.st_size > kMaxReadBytes) return Fail(tooLarge);
  std::string text;
  text.reserve(static_cast<size_t>(st.st_size));
  char buffer[1 << 16];
  for (;;) {
    const ssize_t n = ::read(file.fd, buffer, sizeof buffer);
    if (n < 0) {
      if (errno == EINTR) continue;
      return Fail(path + ": " + Why());
    }
    if (n == 0) break;
    text.append(buffer, static_cast<size_t>(n));
    // A file that grows while it is read stops here too.
    if (static_cast<int64_t>(text.size()) > kMaxReadBytes) return Fail(tooLarge);
  }
  return text;
}

namespace {
// For the tests of a kill between saves, through the real binary: with FIZZ_KILL_AFTER_SAVE=K
// set, every whole save is named on standard error ("save N: <file>") and the process kills
// itself with SIGKILL right after the K-th (0: never), where a power cut or a kill could land.
void KillAfterSaveForTest(const std::string& path) {
  static const long killAt = [] {
    const char* k = std::getenv("FIZZ_KILL_AFTER_SAVE");
    return k && *k ? std::strtol(k, nullptr, 10) : -1L;
  }();
  if (killAt < 0) return;
  static long saves = 0;
  std::fprintf(stderr, "save %ld: %s\n", ++saves, path.c_str());
  if (saves == killAt) ::kill(::getpid(), SIGKILL);
}
}  // namespace

Result<void> Files::WriteAtomic(const std::string& path, const std::string& text) {
  // A link stays a link: the file it leads to is the one replaced.
  std::string resolvedLink;
  const std::string* target = &path;
  struct stat st;
  if (::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
    char* resolved = ::realpath(path.c_str(), nullptr);
    if (!resolved) return Fail(path + ": a symbolic link that leads to no file (" + Why() + ")");
    resolvedLink = resolved;
    target = &resolvedLink;
    std::free(resolved);
  }
  if (::stat(target->c_str(), &st) == 0) {
    if (!S_ISREG(st.st_mode)) return Fail(path + ": " + KindOf(st.st_mode) + "; not replaced");
  } else if (errno != ENOENT) {
    return Fail(path + ": " + Why());
  }
  std::string& dir = json_text::Scratch(json_text::kFileDir, 256);
  std::string& base = json_text::Scratch(json_text::kFileBase, 256);
  SplitPath(*target, dir, base);
  Fd dirFd(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dirFd.fd < 0) return Fail(path + ": " + dir + ": " + Why());

  // A fresh name each time, made only if it is free: a stale temporary file of any kind (a
  // link, a FIFO, a directory) is never opened, so it can neither block a save nor be
  // written through.
  std::string& temp = json_text::Scratch(json_text::kFileTemp, 256);
  int fd = -1;
  constexpr int kAttempts = 100;
  for (int i = 0; i < kAttempts && fd < 0; ++i) {
    TempName(base, temp);
    fd = ::openat(dirFd.fd, temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC,
                  0644);
    if (fd < 0 && errno != EEXIST) return Fail(path + ": cannot make a temporary file beside it: " + Why());
  }
  if (fd < 0) return Fail(path + ": cannot make a temporary file beside it: every name tried is taken");
  Fd out(fd);
  auto failed = [&](const std::string& why) {
    ::unlinkat(dirFd.fd, temp.c_str(), 0);
    return Fail(path + ": " + why);
  };
  size_t written = 0;
  while (written < text.size()) {
    const ssize_t n = ::write(out.fd, text.data() + written, text.size() - written);
    if (n < 0) {
      if (errno == EINTR) continue;
      return failed(Why());
    }
    written += static_cast<size_t>(n);
  }
  if (::fsync(out.fd) != 0) return failed(Why());
  const int closed = ::close(out.fd);
  out.fd = -1;
  if (closed != 0) return failed(Why());
  if (::renameat(dirFd.fd, temp.c_str(), dirFd.fd, base.c_str()) != 0) return failed(Why());
  // The rename itself is durable only once the directory entry is on disk.
  ::fsync(dirFd.fd);
  Page::NoteWrite();
  KillAfterSaveForTest(path);
  return {};
}

Result<void> Files::AppendLine(const std::string& path, const std::string& line) {
  // O_NONBLOCK: a FIFO without a reader refuses at once instead of waiting for one.
  constexpr int kFlags = O_WRONLY | O_APPEND | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
  Fd file(::open(path.c_str(), kFlags));
  // Made only where nothing has the name: a link that leads nowhere would have the file made
  // wherever it points.
  if (file.fd < 0 && errno == ENOENT)
    file.fd = ::open(path.c_str(), kFlags | O_CREAT | O_EXCL | O_NOFOLLOW, 0644);
  if (file.fd < 0 && errno == EEXIST) return Fail(path + ": a symbolic link that leads to no file");
  if (file.fd < 0) return Fail(path + ": " + Why());
  struct stat st;
  if (::fstat(file.fd, &st) != 0) return Fail(path + ": " + Why());
  if (!S_ISREG(st.st_mode)) return Fail(path + ": " + KindOf(st.st_mode));
  // In room set aside: a line is appended at every level's start and end.
  std::string& text = json_text::Scratch(json_text::kAppendedLine);
  text.append(line).push_back('\n');
  size_t written = 0;
  while (written < text.size()) {
    const ssize_t n = ::write(file.fd, text.data() + written, text.size() - written);
    if (n < 0) {
      if (errno == EINTR) continue;
      const std::string why = Why();
      // A full disk can take half a line: cut it off again, or the next line appended would
      // be glued to it and both be lost to a reader.
      if (written > 0) (void)::ftruncate(file.fd, st.st_size);
      return Fail(path + ": " + why);
    }
    written += static_cast<size_t>(n);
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

Result<std::string> Files::MoveAside(const std::string& path) {
  // Numbered on for as long as it takes: the oldest copy and every later one are kept.
  for (long n = 0; n < LONG_MAX; ++n) {
    const std::string target = n == 0 ? path + ".damaged" : path + ".damaged." + std::to_string(n);
    if (RenameNoReplace(path, target) == 0) {
      Page::NoteWrite();
      return target;
    }
    if (errno != EEXIST && errno != ENOTEMPTY) return Fail(path + ": cannot be moved aside: " + Why());
  }
  return Fail(path + ": cannot be moved aside: every name is taken");
}

Result<void> Files::EnsureWritableDirectory(const std::string& path) {
  std::error_code ec;
  fs::create_directories(path, ec);
  if (!fs::is_directory(path, ec)) return Fail(path + ": cannot create the directory");
  if (::access(path.c_str(), W_OK | X_OK) != 0) return Fail(path + ": not writable");
  return {};
}

void Files::RemoveStaleTemporaries(const std::string& dir) {
  DIR* d = ::opendir(dir.c_str());
  if (!d) return;
  const int dfd = ::dirfd(d);
  while (const dirent* entry = ::readdir(d)) {
    // unlinkat removes a link itself, never what it leads to, and leaves directories be.
    if (IsOurTemporary(entry->d_name)) ::unlinkat(dfd, entry->d_name, 0);
  }
  ::closedir(d);
}

namespace {
int& LockFd() {
  static int fd = -1;
  return fd;
}
}  // namespace

Result<void> DirectoryLock::Acquire(const std::string& dir) {
  Release();
  const std::string path = dir + "/" + kFileName;
  const int flags = O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
  int fd = ::open(path.c_str(), O_RDWR | O_CREAT | flags, 0644);
  // A read-only directory: a lock file that is there can still be locked; where there is
  // none, nothing can be written, so there is nothing to guard.
  if (fd < 0 && (errno == EROFS || errno == EACCES || errno == EPERM)) {
    fd = ::open(path.c_str(), O_RDONLY | flags);
    if (fd < 0 && (errno == ENOENT || errno == EACCES || errno == EPERM)) return {};
  }
  if (fd < 0) {
    // Said plainly: O_NOFOLLOW's own word for a link is "Too many levels of symbolic links".
    const std::string why = Why();
    struct stat st;
    if (::lstat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode))
      return Fail(path + ": " + (S_ISLNK(st.st_mode) ? "is a symbolic link" : KindOf(st.st_mode)) +
                  "; the game locks only a regular file there (remove this one and start again)");
    return Fail(path + ": cannot be opened: " + why);
  }
  Fd lock(fd);
  struct stat st;
  if (::fstat(lock.fd, &st) != 0) return Fail(path + ": " + Why());
  if (!S_ISREG(st.st_mode))
    return Fail(path + ": " + KindOf(st.st_mode) +
                "; the game locks only a regular file there (remove this one and start again)");
  if (::flock(lock.fd, LOCK_EX | LOCK_NB) != 0) {
    if (errno == EWOULDBLOCK) return Fail(dir + ": in use by another running game (it holds " + path + ")");
    // A file system without locks (some network ones): play on as before locks were taken.
    return {};
  }
  LockFd() = lock.fd;
  lock.fd = -1;
  return {};
}

void DirectoryLock::Release() {
  if (LockFd() >= 0) ::close(LockFd());
  LockFd() = -1;
}

}  // namespace fw
