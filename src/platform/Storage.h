// The app's private storage: whole-file reads and writes in the data directory, and the
// preferences store of integers by key (preferences.json). Every write goes through a
// temporary file of a fresh name that is flushed and renamed over the old one, so a crash
// never leaves half a file behind and no name that was already there is written through.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Result.h"

namespace fw {

class Files {
 public:
  // No file the game reads comes near this; a larger one (or a device that never ends) is
  // refused instead of being read into memory.
  static constexpr int64_t kMaxReadBytes = int64_t{64} << 20;

  // Reads a whole regular file (a link to one is followed). Anything else in its place (a
  // directory, a FIFO, a device, a socket) and a file above kMaxReadBytes is refused with a
  // message naming the path and the reason; nothing is ever opened in a way that can block.
  static Result<std::string> ReadAll(const std::string& path);
  // Hands the bytes of a regular file from `offset` on to `chunk`, piece by piece, after the
  // same looks as ReadAll; nothing is kept, so there is no size limit.
  static Result<void> ReadFrom(const std::string& path, int64_t offset,
                               const std::function<void(std::string_view)>& chunk);
  // Replaces the file with `text` through a temporary file of a fresh name beside it, made
  // with O_CREAT|O_EXCL|O_NOFOLLOW in the opened directory, flushed and renamed over the
  // file. Where `path` is a symbolic link, the file it leads to is replaced and the link
  // stays. A name that holds something other than a regular file is refused, not replaced.
  static Result<void> WriteAtomic(const std::string& path, const std::string& text);
  // Appends one line to a regular file (made when nothing has its name; a link that leads
  // nowhere is refused), opened so that it never blocks.
  static Result<void> AppendLine(const std::string& path, const std::string& line);
  static bool Exists(const std::string& path);
  static bool IsDirectory(const std::string& path);
  static bool Delete(const std::string& path);
  // Moves a damaged file out of the way, to "<path>.damaged", or "<path>.damaged.N" with the
  // first free N: an earlier copy is never replaced. Returns the new path.
  static Result<std::string> MoveAside(const std::string& path);
  // Creates the directory (and parents); a message when it cannot be made or written.
  static Result<void> EnsureWritableDirectory(const std::string& path);
  // Removes the temporary files that a save killed half-way left in `dir` (ours only: the
  // names WriteAtomic makes). Call it only while holding the directory's lock.
  static void RemoveStaleTemporaries(const std::string& dir);
};

// An advisory lock (flock) on "<dir>/fizzwhirl.lock", held until the process ends, so that
// two games never write one data directory at once.
class DirectoryLock {
 public:
  static constexpr const char* kFileName = "fizzwhirl.lock";
  // Fails when another process holds the lock. A directory where the lock file can neither be
  // made nor opened (read-only) takes no writes anyway: that is no failure.
  static Result<void> Acquire(const std::string& dir);
  // Lets go of the lock (tests).
  static void Release();
};

// Integers by key, persisted as a JSON object in <data dir>/preferences.json.
class Preferences {
 public:
  // The values a key may hold; a stored value outside them is damage.
  struct KeyRange {
    std::string key;
    int min, max;
  };

  // Points the store at a data directory and loads what is stored there. A damaged file is
  // moved aside with a warning; the members that can still be read are kept.
  static void Open(const std::string& dataDir, const std::vector<KeyRange>& ranges = {});
  static const std::string& DataDir();
  static bool HasKey(const std::string& key);
  static int GetInt(const std::string& key, int defaultValue = 0);
  // Sets the value and writes the file now (values set deferred and not flushed yet keep
  // their stored values in it).
  static void SetInt(const std::string& key, int value);
  // Sets the value now and writes it at the next Flush: a caller that saves another file
  // first keeps the two from disagreeing after a crash in between.
  static void SetIntDeferred(const std::string& key, int value);
  static void Flush();
  // The deferred values stay in memory but the file keeps what it holds for them until they
  // are set again: for when the save they had to follow failed.
  static void DiscardDeferred();
  static void DeleteAll();
  // Forgets everything in memory (tests); does not touch the file.
  static void Reset();

  // Called when a write fails; the game warns once and plays on.
  static void ReportWriteFailure(const std::string& error);
  // Whether that warning was given: the other writers of the data directory stay quiet then.
  static bool WriteFailureReported();

  // The file's text for these values: one compact JSON object, keys in order.
  static std::string ToJson(const std::map<std::string, int>& values);

 private:
  static void Save();
};

}  // namespace fw
