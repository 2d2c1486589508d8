// Killing the game at many moments around its saves: on levels that the autoplay player wins
// with its first tap, a win is saved every few seconds of game time; each run is killed with
// SIGKILL on an event of the game (a number of wins logged, then a few more lines of output, or
// the record on disk growing), then started again. The record must always parse and must still
// hold every completed level that the file held just before the kill. The kills follow the
// game's own progress, not the clock, so a slow or busy machine only makes the test take longer.
#include <signal.h>
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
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
// Only against a game that stopped making progress: the waits below end on the game's events.
constexpr double kStuckSeconds = 300;

size_t Count(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

size_t Lines(const std::string& text) { return Count(text, "\n"); }

// Polls until `done` holds; false when the child exited first or the game made no progress.
bool WaitUntil(pid_t pid, const std::function<bool()>& done) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(kStuckSeconds);
  while (!done()) {
    if (waitpid(pid, nullptr, WNOHANG) != 0 || std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

// The shipped content with every level a single colour: the first tap meets the goal. Past the
// last level the game goes on with new level numbers, so every run has a new level to save.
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
  const Result<UserData> data = UserDataController::FromJson(text);
  if (!data) return false;
  out.clear();
  for (const UserLevelData& e : data->levelDatas)
    if (e.state == UserDataController::kStateCompleted) out.insert(e.level);
  return true;
}

TEST(CrashSafety, KillsDuringSavesNeverCostASavedLevel) {
  const TempDir folder("fizz-kill");
  const std::string root = folder;
  const std::string content = root + "/content", data = root + "/data";
  WriteFastWins(content);
  fs::create_directories(data);
  const std::string record = data + "/UserData.json", out = root + "/out", err = root + "/err";
  std::mt19937 rng(20240601);
  std::uniform_int_distribution<int> winsBeforeKill(1, 2), linesAfter(0, 6);

  int kills = 0, wholeAfterKill = 0, cleanRestarts = 0, preferenceAhead = 0;
  std::set<int> everSaved;
  for (int i = 0; i < kKills; ++i) {
    const std::vector<std::string> args = {"--headless", "--autoplay", "--seed", std::to_string(i + 1), "--content",
                                           content, "--data-dir", data};
    std::set<int> atStart;
    if (fs::exists(record)) {
      ASSERT_TRUE(Completed(ReadText(record), atStart)) << "kill " << i;
    }
    const pid_t pid = Start(GameCommand(args), out, err);
    // Every third run dies once its first new level is on disk, right after a save; the others
    // once a win or two and a few lines more have reached the output file (which the game
    // writes in blocks), anywhere between and inside saves.
    bool reached = false;
    if (i % 3 == 2) {
      reached = WaitUntil(pid, [&] {
        std::set<int> now;
        return Completed(ReadText(record), now) && now.size() > atStart.size();
      });
    } else {
      const size_t wins = static_cast<size_t>(winsBeforeKill(rng)), more = static_cast<size_t>(linesAfter(rng));
      size_t mark = 0;
      reached = WaitUntil(pid, [&] {
        const std::string text = ReadText(out);
        if (mark == 0 && Count(text, "LevelCompleted : ") >= wins) mark = Lines(text);
        return mark > 0 && Lines(text) >= mark + more;
      });
    }
    if (!reached) {
      kill(pid, SIGKILL);
      GameRun run;
      Wait(pid, run);
      FAIL() << "kill " << i << ": the game ended or made no progress (status " << run.status << ", signal "
             << run.signal << "):\n" << ReadText(err);
    }
    std::set<int> before;
    const bool hadRecord = fs::exists(record);
    if (hadRecord) {
      ASSERT_TRUE(Completed(ReadText(record), before)) << "kill " << i << ": a torn record while running";
    }
    kill(pid, SIGKILL);
    GameRun run;
    Wait(pid, run);
    ASSERT_EQ(run.signal, SIGKILL) << "kill " << i << ": the game ended on its own (status " << run.status
                                   << "):\n" << ReadText(err);
    ++kills;
    // Every start but the first is the restart after a kill: it must have found a whole record.
    const std::string errText = ReadText(err);
    ASSERT_EQ(errText.find("damaged"), std::string::npos) << "kill " << i << ": " << errText;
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
  EXPECT_GE(final.size(), static_cast<size_t>(kKills / 3)) << "every third run saved a new level";
  std::cout << "crash-safety: kills=" << kills << " whole_records_after_kill=" << wholeAfterKill
            << " clean_restarts=" << cleanRestarts << " completed_levels=" << final.size()
            << " stored_level_ahead_of_record=" << preferenceAhead << "\n";
}

}  // namespace
}  // namespace fw::reliability
