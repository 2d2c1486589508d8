// Killing the game at random moments while it saves: on levels that the autoplay player wins
// in a few taps, a win is saved every second or so; the game is killed with SIGKILL at a
// random moment, then started again. The player record must always parse and must still hold
// every completed level that the file held just before the kill.
#include <signal.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <iostream>
#include <nlohmann/json.hpp>
#include <random>
#include <set>
#include <string>
#include <thread>

#include "progress/UserDataController.h"
#include "reliability/GameProcess.h"
#include "support/TempDir.h"

namespace fw::reliability {
namespace {

namespace fs = std::filesystem;

constexpr int kKills = 24;
constexpr int kMinDelayMs = 100, kMaxDelayMs = 1400;

// The shipped content with every level a single colour: the first tap meets the goal.
void WriteFastWins(const std::string& dir) {
  CopyTree(FIZZ_SOURCE_ASSETS, dir);
  nlohmann::ordered_json levels = nlohmann::ordered_json::array();
  for (int i = 1; i <= 30; ++i) {
    levels.push_back({{"level", i},
                      {"moves", 30},
                      {"goals", {{{"type", "Red"}, {"score", 3}}}},
                      {"levelMaps",
                       {{{"map", "basin"}, {"goals", nlohmann::ordered_json::array()},
                         {"bubbleStack", {{{"type", "Red"}, {"count", 24}}}}}}}});
  }
  WriteText(dir + "/levels.json", nlohmann::ordered_json{{"levels", levels}}.dump(1));
}

// The completed levels of a record's text; false when the text is not a whole record.
bool Completed(const std::string& text, std::set<int>& out) {
  UserData data;
  std::string why;
  if (!UserDataController::FromJson(text, data, why)) return false;
  out.clear();
  for (const UserLevelData& e : data.levelDatas)
    if (e.state == UserDataController::kStateCompleted) out.insert(e.level);
  return true;
}

TEST(CrashSafety, KillsDuringSavesNeverCostASavedLevel) {
  const TempDir folder("fizz-kill");
  const std::string root = folder;
  const std::string content = root + "/content", data = root + "/data";
  WriteFastWins(content);
  fs::create_directories(data);
  const std::string record = data + "/UserData.json";
  std::mt19937 rng(20240601);
  std::uniform_int_distribution<int> delayMs(kMinDelayMs, kMaxDelayMs);

  int kills = 0, wholeAfterKill = 0, cleanRestarts = 0, preferenceAhead = 0;
  std::set<int> everSaved;
  for (int i = 0; i < kKills; ++i) {
    const std::vector<std::string> args = {"--headless", "--autoplay", "--seed", std::to_string(i + 1), "--content",
                                           content, "--data-dir", data};
    const pid_t pid = Start(GameCommand(args), root + "/out", root + "/err");
    std::this_thread::sleep_for(std::chrono::milliseconds(delayMs(rng)));
    std::set<int> before;
    const bool hadRecord = fs::exists(record);
    if (hadRecord) {
      ASSERT_TRUE(Completed(ReadText(record), before)) << "kill " << i << ": a torn record while running";
    }
    kill(pid, SIGKILL);
    GameRun run;
    Wait(pid, run);
    ASSERT_EQ(run.signal, SIGKILL) << "kill " << i << ": the game ended on its own (status " << run.status
                                   << "):\n" << ReadText(root + "/err");
    ++kills;
    // Every start but the first is the restart after a kill: it must have found a whole record.
    const std::string err = ReadText(root + "/err");
    ASSERT_EQ(err.find("damaged"), std::string::npos) << "kill " << i << ": " << err;
    if (i > 0) ++cleanRestarts;

    std::set<int> after;
    if (!hadRecord && !fs::exists(record)) continue;  // killed before the first save
    ASSERT_TRUE(Completed(ReadText(record), after)) << "kill " << i << ": the record does not parse";
    for (int level : before) ASSERT_TRUE(after.count(level)) << "kill " << i << ": lost completed level " << level;
    ++wholeAfterKill;
    everSaved.insert(after.begin(), after.end());
    // Between the two saves of a win the stored level can run ahead of the record.
    const auto prefs = nlohmann::json::parse(ReadText(data + "/preferences.json"), nullptr, false);
    if (prefs.is_object() && prefs.contains("Level") && prefs["Level"].is_number_integer()) {
      const int level = prefs["Level"].get<int>();
      if (level > 1 && !after.count(level - 1)) ++preferenceAhead;
    }
  }
  // The last restart, to the end of its run.
  const GameRun last = RunToEnd(GameCommand({"--headless", "--seconds", "5", "--content", content, "--data-dir", data}));
  ++cleanRestarts;
  EXPECT_EQ(last.status, 0) << last.err;
  EXPECT_EQ(last.err.find("damaged"), std::string::npos) << last.err;
  std::set<int> final;
  ASSERT_TRUE(Completed(ReadText(record), final));
  EXPECT_EQ(final, everSaved);
  EXPECT_GE(final.size(), 3u) << "the kills came too early to test much";
  std::cout << "crash-safety: kills=" << kills << " whole_records_after_kill=" << wholeAfterKill
            << " clean_restarts=" << cleanRestarts << " completed_levels=" << final.size()
            << " stored_level_ahead_of_record=" << preferenceAhead << "\n";
}

}  // namespace
}  // namespace fw::reliability
