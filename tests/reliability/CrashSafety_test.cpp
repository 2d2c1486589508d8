// Killing the game at many moments around its saves: on levels that the autoplay player wins
// with its first tap, a win is saved every few seconds of game time; each run is killed with
// SIGKILL on an event of the game (a number of wins logged, then a few more lines of output, or
// the record on disk growing), then started again. The record must always parse and must still
// hold every completed level that the file held just before the kill, each with its stars. The
// kills follow the game's own progress, not the clock, so a slow or busy machine only makes the
// test take longer.
#include <signal.h>
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <iostream>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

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
                       {{{"map", "basin"},
                         {"goals", nlohmann::ordered_json::array()},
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

// The best of every level in a stars or scores file's text (none when there is no file); `what`
// is the entry's member, "stars" or "score".
std::map<int, int> Best(const std::string& text, const char* what) {
  std::map<int, int> out;
  const auto j = nlohmann::json::parse(text, nullptr, false);
  if (!j.is_object() || !j.contains("levels")) return out;
  for (const auto& e : j["levels"]) out[e["level"].get<int>()] = e[what].get<int>();
  return out;
}
std::map<int, int> Stars(const std::string& text) { return Best(text, "stars"); }
std::map<int, int> Scores(const std::string& text) { return Best(text, "score"); }

// The stored level ("Level" of the preferences); none when there is none (the game then goes on
// from the record).
std::optional<int> StoredLevel(const std::string& data) {
  const auto prefs = nlohmann::json::parse(ReadText(data + "/preferences.json"), nullptr, false);
  if (prefs.is_object() && prefs.contains("Level")) return prefs["Level"].get<int>();
  return std::nullopt;
}

// What a kill may never leave: a completed level without its stars (the next start moves on,
// so they could never be earned again), or a stored level past a win the record lacks.
void ExpectNothingEarnedLost(const std::string& data, const std::string& when) {
  std::set<int> completed;
  if (fs::exists(data + "/UserData.json")) {
    ASSERT_TRUE(Completed(ReadText(data + "/UserData.json"), completed))
        << when << ": the record does not parse";
  }
  const std::map<int, int> stars = Stars(ReadText(data + "/stars.json"));
  for (int level : completed)
    EXPECT_TRUE(stars.count(level)) << when << ": level " << level << " won without its stars";
  const int stored = StoredLevel(data).value_or(1);
  for (int level = 1; level < stored; ++level)
    EXPECT_TRUE(completed.count(level)) << when << ": stored level " << stored << " is past level " << level
                                        << ", which the record does not hold as won";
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
    const std::vector<std::string> args = {"--headless", "--autoplay", "--seed",     std::to_string(i + 1),
                                           "--content",  content,      "--data-dir", data};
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
      const size_t wins = static_cast<size_t>(winsBeforeKill(rng)),
                   more = static_cast<size_t>(linesAfter(rng));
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
             << run.signal << "):\n"
             << ReadText(err);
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
                                   << "):\n"
                                   << ReadText(err);
    ++kills;
    // Every start but the first is the restart after a kill: it must have found a whole record.
    const std::string errText = ReadText(err);
    ASSERT_EQ(errText.find("damaged"), std::string::npos) << "kill " << i << ": " << errText;
    if (i > 0) ++cleanRestarts;

    std::set<int> after;
    if (!hadRecord && !fs::exists(record)) continue;  // killed before the first save
    ASSERT_TRUE(Completed(ReadText(record), after)) << "kill " << i << ": the record does not parse";
    for (int level : before)
      ASSERT_TRUE(after.count(level)) << "kill " << i << ": lost completed level " << level;
    ExpectNothingEarnedLost(data, "kill " + std::to_string(i));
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
  const GameRun last =
      RunToEnd(GameCommand({"--headless", "--seconds", "5", "--content", content, "--data-dir", data}));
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

// A kill right after each save of two wins (the hook FIZZ_KILL_AFTER_SAVE=K kills the game with
// SIGKILL after its K-th save, so every point between two saves is reached, none by luck), then
// a start to the end of one play: no won level and no star is ever lost, and the start plays the
// stored level, which is never past the first level the record does not hold as won.
TEST(CrashSafety, AKillAfterAnySaveOfAWinLosesNothingEarned) {
  const TempDir folder("fizz-kill-step");
  const std::string root = folder, content = root + "/content";
  WriteFastWins(content);
  const std::vector<std::string> twoWins = {"--headless", "--autoplay", "--plays",   "2",
                                            "--seed",     "1",          "--content", content};
  auto withData = [](std::vector<std::string> args, const std::string& data) {
    args.insert(args.end(), {"--data-dir", data});
    return args;
  };
  // The saves of the whole run, as the hook names them.
  const GameRun traced =
      RunToEnd(GameCommand(withData(twoWins, root + "/traced"), {"env", "FIZZ_KILL_AFTER_SAVE=0"}));
  ASSERT_EQ(traced.status, 0) << traced.err;
  const size_t saves = Count(traced.err, "save ");
  ASSERT_GE(Count(traced.err, "/stars.json\n"), 2u) << traced.err;
  ASSERT_GE(Count(traced.err, "/UserData.json\n"), 3u) << traced.err;
  // Each win saves its score right after its stars, before the record, as the stars are.
  {
    std::istringstream lines(traced.err);
    std::vector<std::string> files;
    for (std::string line; std::getline(lines, line);)
      if (line.rfind("save ", 0) == 0) files.push_back(line.substr(line.rfind('/') + 1));
    size_t wins = 0;
    for (size_t i = 0; i < files.size(); ++i) {
      if (files[i] != "stars.json") continue;
      ++wins;
      ASSERT_LT(i + 2, files.size()) << traced.err;
      EXPECT_EQ(files[i + 1], "scores.json") << traced.err;
      EXPECT_EQ(files[i + 2], "UserData.json") << traced.err;
    }
    EXPECT_EQ(wins, 2u) << traced.err;
  }

  for (size_t k = 1; k <= saves; ++k) {
    const std::string data = root + "/kill-" + std::to_string(k),
                      when = "killed after save " + std::to_string(k);
    const GameRun killed =
        RunToEnd(GameCommand(withData(twoWins, data), {"env", "FIZZ_KILL_AFTER_SAVE=" + std::to_string(k)}));
    ASSERT_EQ(killed.signal, SIGKILL) << when << ": " << killed.err;
    ExpectNothingEarnedLost(data, when);
    std::set<int> wonBefore;
    if (fs::exists(data + "/UserData.json")) Completed(ReadText(data + "/UserData.json"), wonBefore);
    const std::map<int, int> starsBefore = Stars(ReadText(data + "/stars.json"));
    const std::map<int, int> scoresBefore = Scores(ReadText(data + "/scores.json"));
    // The stored level, never past the first level not won (checked above): a kill between the
    // record and the stored level leaves it one behind, and the won level is played again.
    // Without one, the first level the record does not hold as won.
    int next = 1;
    while (wonBefore.count(next)) ++next;
    next = StoredLevel(data).value_or(next);

    const GameRun again = RunToEnd(GameCommand(
        withData({"--headless", "--autoplay", "--plays", "1", "--seed", "2", "--content", content}, data)));
    ASSERT_EQ(again.status, 0) << when << ": " << again.err;
    EXPECT_EQ(again.err.find("damaged"), std::string::npos) << when << ": " << again.err;
    EXPECT_NE(again.out.find("LevelStarted : Level : Level" + std::to_string(next) + "\n"), std::string::npos)
        << when << ": the next start did not play level " << next << ":\n"
        << again.out;
    ExpectNothingEarnedLost(data, when + ", then a play");
    std::set<int> wonAfter;
    ASSERT_TRUE(Completed(ReadText(data + "/UserData.json"), wonAfter));
    for (int level : wonBefore) EXPECT_TRUE(wonAfter.count(level)) << when << ": lost won level " << level;
    const std::map<int, int> starsAfter = Stars(ReadText(data + "/stars.json"));
    for (const auto& [level, n] : starsBefore)
      EXPECT_GE(starsAfter.count(level) ? starsAfter.at(level) : 0, n)
          << when << ": lost stars of level " << level;
    const std::map<int, int> scoresAfter = Scores(ReadText(data + "/scores.json"));
    for (const auto& [level, n] : scoresBefore)
      EXPECT_GE(scoresAfter.count(level) ? scoresAfter.at(level) : 0, n)
          << when << ": lost the score of level " << level;
  }
}

}  // namespace
}  // namespace fw::reliability
