// The app's private storage: whole-file reads and writes in the data directory, and the
// preferences store of integers by key (preferences.json). Every write goes through a
// temporary file that is flushed and renamed over the old one, so a crash never leaves half
// a file behind.
#pragma once

#include <map>
#include <optional>
#include <string>

namespace fw {

struct IoResult {
  bool ok = true;
  std::string error;  // what went wrong, naming the file
  explicit operator bool() const { return ok; }
};

class Files {
 public:
  static std::optional<std::string> ReadAll(const std::string& path, std::string* error = nullptr);
  static IoResult WriteAtomic(const std::string& path, const std::string& text);
  static bool Exists(const std::string& path);
  static bool IsDirectory(const std::string& path);
  static bool Delete(const std::string& path);
  // Moves a damaged file out of the way, to "<path>.damaged" (or .damaged.N when taken).
  // Returns the new path, or empty when it could not be moved.
  static std::string MoveAside(const std::string& path);
  // Creates the directory (and parents); false with a message when it cannot be made or written.
  static IoResult EnsureWritableDirectory(const std::string& path);
};

// Integers by key, persisted as a JSON object in <data dir>/preferences.json.
class Preferences {
 public:
  // Points the store at a data directory and loads what is stored there. A damaged file is
  // moved aside with a warning and the store starts empty.
  static void Open(const std::string& dataDir);
  static const std::string& DataDir();
  static bool HasKey(const std::string& key);
  static int GetInt(const std::string& key, int defaultValue = 0);
  static void SetInt(const std::string& key, int value);
  // Sets the value now and writes it at the next Flush: a caller that saves another file
  // first keeps the two from disagreeing after a crash in between.
  static void SetIntDeferred(const std::string& key, int value);
  static void Flush();
  static void DeleteAll();
  // Forgets everything in memory (tests); does not touch the file.
  static void Reset();

  // Called when a write fails; the game warns once and plays on.
  static void ReportWriteFailure(const IoResult& result);
  // Whether that warning was given: the other writers of the data directory stay quiet then.
  static bool WriteFailureReported();

 private:
  static void Save();
};

}  // namespace fw
