// SIGTERM, SIGINT and SIGHUP (the terminal closed) in the middle of every kind of run, through
// the real binary: the run ends as it ends at its limit (a recording written and whole, a screenshot taken), a replay's data
// folder and a playtest's scratch folder are removed, and no play of a playtest is left running.
// Each run is signalled once it is under way by its own doing (a file it made), never after a
// span of wall time; the runs have no limit they could reach first.
#include <signal.h>
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <chrono>
#include <filesystem>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "reliability/GameProcess.h"
#include "support/TempDir.h"

namespace fw::reliability {
namespace {

namespace fs = std::filesystem;

// Only against a run that stopped making progress or ignored the signal.
constexpr double kStuckSeconds = 120;

bool WaitUntil(pid_t pid, const std::function<bool()>& done) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(kStuckSeconds);
  while (!done()) {
    if (waitpid(pid, nullptr, WNOHANG) != 0 || std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

// Waits for the child to end; false (and the child killed) when it does not.
bool WaitForEnd(pid_t pid, GameRun& run) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(kStuckSeconds);
  int raw = 0;
  while (waitpid(pid, &raw, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      kill(pid, SIGKILL);
      waitpid(pid, &raw, 0);
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  if (WIFEXITED(raw)) run.status = WEXITSTATUS(raw);
  if (WIFSIGNALED(raw)) run.signal = WTERMSIG(raw);
  return true;
}

// The processes `pid` has started and not yet reaped (Linux keeps the list per thread).
std::set<pid_t> Children(pid_t pid) {
  std::set<pid_t> out;
  std::istringstream in(
      ReadText("/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) + "/children"));
  for (pid_t c; in >> c;) out.insert(c);
  return out;
}

// Running, or stopped but not yet ended: a zombie waiting for its reaper counts as gone.
bool Alive(pid_t pid) {
  const std::string stat = ReadText("/proc/" + std::to_string(pid) + "/stat");
  const size_t close = stat.rfind(')');
  return close != std::string::npos && close + 2 < stat.size() && stat[close + 2] != 'Z';
}

// Whether a file named `name` lies anywhere under `dir`.
bool Holds(const fs::path& dir, const std::string& name) {
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(dir, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec))
    if (it->path().filename() == name) return true;
  return false;
}

std::vector<std::string> Entries(const fs::path& dir) {
  std::vector<std::string> out;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(dir, ec)) out.push_back(e.path().filename().string());
  return out;
}

const char* SignalName(int sig) { return sig == SIGTERM ? "SIGTERM" : sig == SIGINT ? "SIGINT" : "SIGHUP"; }

enum class Mode { Game, Record, Screenshot, Replay, Playtest, PlaytestShard };

struct Row {
  const char* name;
  Mode mode;
  int exit;  // the status the stopped run ends with
};

const Row kRows[] = {
    {"autoplay", Mode::Game, 0},         {"record", Mode::Record, 0},
    {"screenshot", Mode::Screenshot, 0}, {"replay", Mode::Replay, 1},  // stopped before its end: not checked
    {"playtest", Mode::Playtest, 1},     {"playtest shard", Mode::PlaytestShard, 1},
};

class StopSignals : public ::testing::TestWithParam<int> {};

TEST_P(StopSignals, EveryModeEndsAsAtItsLimit) {
  const int sig = GetParam();
  const TempDir folder("fizz-stop");
  const fs::path root = std::string(folder);
  const std::string content = FIZZ_TEST_CONTENT;
  // A long recording to replay: headless, the autoplay player, from an empty data folder.
  const fs::path longReplay = root / "long.json";
  {
    const GameRun made = RunToEnd(
        GameCommand({"--headless", "--autoplay", "--seconds", "1000", "--seed", "5", "--content", content,
                     "--data-dir", (root / "rec-data").string(), "--record", longReplay.string()}));
    ASSERT_EQ(made.status, 0) << made.err;
  }
  for (const Row& row : kRows) {
    SCOPED_TRACE(std::string(row.name) + ", signal " + std::to_string(sig));
    const fs::path run = root / (std::string(row.name) + "-" + std::to_string(sig));
    const fs::path tmp = run / "tmp", data = run / "data", replay = run / "play.json",
                   shot = run / "shot.png", out = run / "report";
    fs::create_directories(tmp);
    std::vector<std::string> args;
    const std::vector<std::string> endless = {"--headless", "--autoplay", "--seconds", "100000000",
                                              "--seed",     "3",          "--content", content,
                                              "--data-dir", data.string()};
    std::function<bool()> underWay = [&] { return fs::exists(data / "UserData.json"); };
    switch (row.mode) {
      case Mode::Game:
        args = endless;
        break;
      case Mode::Record:
        args = endless;
        args.insert(args.end(), {"--record", replay.string()});
        break;
      case Mode::Screenshot:
        args = endless;
        args.insert(args.end(), {"--screenshot", shot.string()});
        break;
      case Mode::Replay:
        args = {"--headless", "--replay", longReplay.string(), "--content", content};
        underWay = [&] { return Holds(tmp, "UserData.json"); };
        break;
      case Mode::Playtest:
      case Mode::PlaytestShard:
        args = {"--playtest", "50", "--content", content, "--playtest-out", out.string()};
        if (row.mode == Mode::PlaytestShard) args.insert(args.end(), {"--playtest-shard", "1/2"});
        underWay = [&] { return Holds(tmp, "stdout.txt"); };
        break;
    }
    const pid_t pid = Start(GameCommand(args, {"env", "TMPDIR=" + tmp.string()}), (run / "out").string(),
                            (run / "err").string());
    ASSERT_TRUE(WaitUntil(pid, underWay)) << "the run ended or made no progress:\n" << ReadText(run / "err");
    const std::set<pid_t> workers = Children(pid);
    if (row.mode == Mode::Playtest || row.mode == Mode::PlaytestShard) {
      ASSERT_FALSE(workers.empty()) << "no play running when the signal came";
    }
    kill(pid, sig);
    GameRun ended;
    ASSERT_TRUE(WaitForEnd(pid, ended)) << "still running after the signal:\n" << ReadText(run / "err");
    const std::string err = ReadText(run / "err");
    EXPECT_EQ(ended.signal, 0) << err;
    EXPECT_EQ(ended.status, row.exit) << err;
    EXPECT_EQ(Entries(tmp), std::vector<std::string>{}) << "left in its temporary folder";
    for (pid_t w : workers) EXPECT_FALSE(Alive(w)) << "play " << w << " still running";

    switch (row.mode) {
      case Mode::Record: {
        ASSERT_TRUE(fs::exists(replay)) << err;
        EXPECT_FALSE(fs::exists(replay.string() + ".events"));
        const GameRun check =
            RunToEnd(GameCommand({"--headless", "--replay", replay.string(), "--content", content}));
        EXPECT_EQ(check.status, 0) << check.err;
        EXPECT_NE(check.err.find("as recorded"), std::string::npos) << check.err;
        break;
      }
      case Mode::Screenshot:
        EXPECT_EQ(ReadText(shot).substr(0, 4), "\x89PNG") << err;
        break;
      case Mode::Replay:
        EXPECT_NE(err.find(std::string("stopped by ") + SignalName(sig)),
                  std::string::npos)
            << err;
        break;
      case Mode::Playtest:
      case Mode::PlaytestShard:
        EXPECT_NE(err.find("no report written"), std::string::npos) << err;
        EXPECT_FALSE(fs::exists(out / "playtest.md"));
        break;
      case Mode::Game:
        break;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Signals, StopSignals, ::testing::Values(SIGTERM, SIGINT, SIGHUP),
                         [](const auto& info) { return std::string(SignalName(info.param)); });

// A playtest killed outright (SIGKILL, no handler runs) leaves no play running: on content
// whose first level keeps a play going to the playtest's limit of game time, a play that
// outlived the playtest would reach that limit and write its summary; none may.
TEST(StopSignals, PlaysDieWithAKilledPlaytest) {
  const TempDir folder("fizz-stop");
  const fs::path root = std::string(folder), tmp = root / "tmp", content = root / "content";
  fs::create_directories(tmp);
  CopyTree(FIZZ_TEST_CONTENT, content.string());
  auto levels = nlohmann::json::parse(ReadText((content / "levels.json").string()));
  levels["levels"][0]["moves"] = 9999;
  levels["levels"][0]["goals"][0]["score"] = 5000;
  WriteText((content / "levels.json").string(), levels.dump());
  const pid_t pid = Start(GameCommand({"--playtest", "16", "--playtest-levels", "1", "--content",
                                       content.string(), "--playtest-out", (root / "report").string()},
                                      {"env", "TMPDIR=" + tmp.string()}),
                          (root / "out").string(), (root / "err").string());
  ASSERT_TRUE(WaitUntil(pid, [&] { return Holds(tmp, "stdout.txt"); })) << ReadText((root / "err").string());
  const std::set<pid_t> workers = Children(pid);
  ASSERT_FALSE(workers.empty());
  kill(pid, SIGKILL);
  GameRun ended;
  Wait(pid, ended);
  for (pid_t w : workers) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(kStuckSeconds);
    while (Alive(w) && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_FALSE(Alive(w)) << "play " << w << " still running";
  }
  EXPECT_FALSE(Holds(tmp, "play.json")) << "a play went on after the playtest was killed";
}

}  // namespace
}  // namespace fw::reliability
