// The store of the player's progress: one record in memory for the whole process, saved as
// "<data dir>/UserData.json", and the number of the level unlocked last in the preference
// "Level", which decides what the game scene plays.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/Result.h"
#include "platform/Storage.h"
#include "progress/UserData.h"

namespace fw {

// What a new player starts with.
struct Constants {
  static constexpr int starterKit_lives = 5;
};

class UserDataController {
 public:
  static constexpr int kStateUnlocked = 1;
  static constexpr int kStateCompleted = 2;
  // Stored level numbers run from 1 to this (a level a minute for two years); a number
  // outside is damage, so that no stored number can make the next level overflow.
  static constexpr int kMaxLevel = 1000000;
  static constexpr const char* kLevelKey = "Level";

  // What the preferences may hold: "Level" within the stored range.
  static std::vector<Preferences::KeyRange> PreferenceRanges();

  // "<data dir>/UserData.json".
  static std::string FilePath();

  // Whether the record file exists (also when it cannot be read).
  static bool HasLocalData();
  // Loads the file into the current record. False when there is no file, or when it cannot
  // be read or parsed: then the damaged file is moved aside with a warning so that the game
  // starts afresh instead of being stuck on it, and the current record is left as it was.
  // A damaged record that still holds readable level entries is moved aside too, but what
  // could be read becomes the current record (saved at once), and the result is true.
  static bool GetLocalUserData();
  // A new starter record (5 lives, level 1 unlocked, no version). Not made current, not saved.
  static UserData StarterUserData();
  static void UpdateUserData(UserData data);
  static void UpdateVersion(const std::string& version);
  // Writes `data`, or the current record when null, replacing the whole file, and then the
  // deferred stored level. A failed write warns once and the game plays on; the stored level
  // then stays as it is on disk, so that it never runs ahead of the record.
  static void SaveUserData(const UserData* data = nullptr);

  // Records a level's state (never lowering it) and stores `level` as "Level". Not saved.
  static void SetUserLevelData(int level, int state);
  // The preference "Level". Where it is missing or unreadable, the level the record leads to:
  // the one after the highest completed level, or the highest unlocked one; 1 without either.
  static int GetRecentlyUnlockedLevel();
  // The number after `level`, kept within the stored range (the last number replays).
  static int NextLevel(int level);
  // The first entry for `level`, itself (changing it changes the record); null when none.
  static UserLevelData* GetUserLevelData(int level);
  static std::vector<int> GetUserLevels();
  static std::vector<UserLevelData*> GetUserLevelDatas();
  static int GetLives();
  static void SetLives(int liveCount);

  // Clears every preference and deletes the record file; the record in memory stays.
  static void RemoveLocalUserData();

  // The current record, null when none has been loaded or made yet.
  static const UserData* Current();
  // Forgets the current record (tests run one after another in one process).
  static void Reset();

  // The record as the file holds it: compact JSON, members in field order.
  static std::string ToJson(const UserData& data);
  // Parses a record; a reason when the text is not a valid record.
  static Result<UserData> FromJson(const std::string& text);
  // What can still be read of a damaged record: the members of the right type, and the level
  // entries that can be read (a number with nothing after the point counts as one). None
  // when not one level entry can be read: then there is no progress worth keeping.
  static std::optional<UserData> Salvage(const std::string& text);
};

}  // namespace fw
