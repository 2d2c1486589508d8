// Whole-file writes and the preferences store.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/Storage.h"

namespace fw {
namespace {

std::string TempDir() {
  char tmpl[] = "/tmp/fizz-storage-XXXXXX";
  return mkdtemp(tmpl);
}

void Write(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

TEST(Storage, AtomicWriteReplacesTheWholeFile) {
  const std::string dir = TempDir();
  const std::string path = dir + "/f.json";
  Write(path, "old old old old");
  ASSERT_TRUE(Files::WriteAtomic(path, "new"));
  EXPECT_EQ(*Files::ReadAll(path), "new");
  EXPECT_FALSE(Files::Exists(path + ".tmp"));
}

TEST(Storage, FailedAtomicWriteLeavesTheOldFileWhole) {
  const std::string dir = TempDir();
  const std::string path = dir + "/f.json";
  Write(path, "{\"kept\":1}");
  // A directory where the temporary file must go makes the write fail, even for root.
  std::filesystem::create_directory(path + ".tmp");
  const IoResult r = Files::WriteAtomic(path, "{\"lost\":1}");
  EXPECT_FALSE(r);
  EXPECT_NE(r.error.find(dir), std::string::npos) << "the message names the file";
  EXPECT_EQ(*Files::ReadAll(path), "{\"kept\":1}");
}

TEST(Storage, AtomicWriteOverADirectoryFailsAndKeepsIt) {
  const std::string dir = TempDir();
  const std::string path = dir + "/f.json";
  std::filesystem::create_directory(path);
  EXPECT_FALSE(Files::WriteAtomic(path, "x"));
  EXPECT_TRUE(Files::IsDirectory(path));
}

TEST(Storage, PreferencesPersistAndDamagedFilesAreMovedAside) {
  const std::string dir = TempDir();
  Preferences::Open(dir);
  EXPECT_EQ(Preferences::GetInt("Level", 1), 1);
  Preferences::SetInt("Level", 3);
  EXPECT_EQ(*Files::ReadAll(dir + "/preferences.json"), "{\"Level\":3}");
  Preferences::Reset();
  Preferences::Open(dir);
  EXPECT_EQ(Preferences::GetInt("Level", 1), 3);

  const char* damaged[] = {"", "{\"Level\":", "[1,2]", "{\"Level\":\"three\"}", "{\"Level\":99999999999}", "\xff\xfe"};
  for (const char* text : damaged) {
    const std::string d = TempDir();
    Write(d + "/preferences.json", text);
    Preferences::Reset();
    Preferences::Open(d);
    EXPECT_FALSE(Preferences::HasKey("Level")) << text;
    EXPECT_TRUE(Files::Exists(d + "/preferences.json.damaged")) << text;
    EXPECT_EQ(*Files::ReadAll(d + "/preferences.json.damaged"), text);
  }
  Preferences::Reset();
}

}  // namespace
}  // namespace fw
