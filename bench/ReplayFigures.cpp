// Figure 8: how much faster than the play itself a replay is checked headless. Twenty plays of
// the shipped levels by the autoplay player are recorded once; the game time they took is set
// against the wall time of `fizzwhirl --headless --replay`, the whole process.
#include <filesystem>
#include <string>
#include <vector>

#include "BenchGame.h"
#include "Figures.h"
#include "platform/Storage.h"
#include "platform/Time.h"
#include "replay/ReplayFile.h"

namespace fw::bench {
namespace {

namespace fs = std::filesystem;

void ReplaySpeed(FigureTable& table) {
  constexpr const char* kFigure = "8. headless replay: recorded game s / replay wall s";
  constexpr double kBudget = 100;
  const std::string dir = TempDir("fizz-bench-replay");
  struct Cleanup {
    std::string d;
    ~Cleanup() {
      std::error_code ec;
      fs::remove_all(d, ec);
    }
  } cleanup{dir};
  const std::string replay = dir + "/plays.json";
  const std::string game = SelfDir() + "/fizzwhirl";
  const double recordWall = RunProcess({game, "--headless", "--autoplay", "--plays", "20", "--seed", "1",
                                        "--data-dir", dir + "/data", "--record", replay});
  const auto text = Files::ReadAll(replay);
  const auto parsed = text ? ParseReplay(*text) : Result<ReplayData>(Fail("no replay"));
  if (recordWall < 0 || !parsed) {
    table.Add({kFigure, "n/a", ">= " + Fixed(kBudget, 0), false, "the recording failed"});
    return;
  }
  const double gameSeconds = static_cast<double>(parsed->check.frames) * Time::kStep;
  std::vector<double> walls;
  for (int run = 0; run < (Smoke() ? 1 : 5); ++run)
    if (const double s = RunProcess({game, "--headless", "--replay", replay}); s > 0) walls.push_back(s);
  if (walls.empty()) {
    table.Add({kFigure, "n/a", ">= " + Fixed(kBudget, 0), false, "the replay did not come out as recorded"});
    return;
  }
  const double wall = Median(walls), ratio = gameSeconds / wall;
  table.Add({kFigure, Fixed(ratio, 0), ">= " + Fixed(kBudget, 0), ratio >= kBudget,
             "`fizzwhirl --headless --autoplay --plays 20 --seed 1 --record` on the shipped content: " +
                 std::to_string(parsed->check.frames) + " frames, " + Fixed(gameSeconds, 1) + " game s, " +
                 std::to_string(parsed->events.size()) + " events, recorded in " + Fixed(recordWall, 2) +
                 " wall s; `--headless --replay` of it, median of " + std::to_string(walls.size()) +
                 " runs: " + Fixed(wall, 2) + " wall s, start-up and check included",
             true});  // game seconds per wall second: absolute, a guide
}

const int kFigure8 = RegisterFigure(8, "replay", ReplaySpeed);

}  // namespace
}  // namespace fw::bench
