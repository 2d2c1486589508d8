// One play of a playtest as the parent sees it (its level, seed, folder, child and outcome),
// the plan of every play, and the tally of a level's plays that the report and the chart show.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "content/Difficulty.h"
#include "platform/Result.h"
#include "playtest/PlayRecorder.h"

namespace fw::playtest {
namespace fs = std::filesystem;
using Json = nlohmann::json;
using SteadyClock = std::chrono::steady_clock;

enum class Outcome { Won, Lost, Stuck, Hung, Crashed };

struct Play {
  int level = 0;
  uint64_t seed = 0;
  bool careless = false;  // played by the careless player: a random legal tap
  int moves = 0;          // its level's moves: the longer plays start first
  fs::path dir;
  pid_t pid = -1;
  SteadyClock::time_point started;
  bool killed = false;
  Outcome outcome = Outcome::Crashed;
  PlaySummary summary;
  std::string note;     // why a play crashed
  bool replay = false;  // dir/replay.json holds the play's replay
  fs::path Data() const { return dir / "data"; }
};

struct LevelRow {
  int level = 0;
  int plays = 0, wins = 0, losses = 0, stuck = 0, hung = 0, crashed = 0, reshuffles = 0;
  double movesLeftOnWins = 0, progressOnLosses = 0, seconds = 0;
  // The good player's three-star wins; the careless player's plays, wins and three-star wins.
  int threeStars = 0, carelessPlays = 0, carelessWins = 0, carelessThreeStars = 0, carelessFaults = 0;
  std::string firstCrash;  // the first play that hung or crashed, and why
  DifficultyBand band;     // the band its win rate is held to
  bool Failing() const { return wins == 0 || stuck > 0 || hung > 0 || crashed > 0 || carelessFaults > 0; }
  double WinRate() const { return plays ? static_cast<double>(wins) / plays : 0; }
  bool InBand() const { return band.Holds(WinRate()); }
};

const char* OutcomeName(Outcome o);
bool OutcomeByName(const std::string& name, Outcome& out);

// A number with `digits` after the point, and a share as a whole percentage ("87 %").
std::string Fixed(double v, int digits = 1);
std::string Percent(double share);

// A whole number of a file, read only when it lies in [min, max]: a count read from a file is
// checked before anything is sized or summed by it.
bool ReadWhole(const Json& j, long long min, long long max, long long& out);
bool ReadShare(const Json& j, double min, double max, double& out);
// The frames a child plays before its --seconds limit stops it, counted as the game's clock adds up.
uint64_t FramesWithin(double seconds);
// How one play went, as a child's summary or a part's entry holds it; every value within what a
// play can give. The message names the member.
Result<PlaySummary> ReadSummary(const Json& j);

// Every play of the plan, in the one order all machines agree on: level by level, then play by play.
// Without `careless`, the autoplay player's plays alone.
std::vector<Play> Plan(const std::vector<int>& levels, int playsPerLevel, bool careless = true);
std::vector<LevelRow> Rows(const std::vector<int>& levels, const std::vector<Play>& plays);

// The name of a play's replay in the report's replay folder.
std::string ReplayName(const Play& p);
inline constexpr const char* kReplayFolder = "playtest-replays";

}  // namespace fw::playtest
