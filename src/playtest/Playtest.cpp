#include "playtest/Playtest.h"

#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#ifdef __linux__
#include <sys/prctl.h>
#endif
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <tuple>
#include <thread>

#include "core/GameManager.h"
#include "core/InputManager.h"
#include "core/SessionStats.h"
#include "levels/LevelManager.h"
#include "pool/PoolingManager.h"
#include "progress/UserDataController.h"
#include "obstacles/DropObject.h"
#include "platform/Engine.h"
#include "platform/Json.h"
#include "platform/OutputFile.h"
#include "platform/StrictJson.h"
#include "platform/Render.h"
#include "platform/StopSignals.h"
#include "platform/Storage.h"
#include "platform/Time.h"
#include "replay/ReplayFile.h"

namespace fw {
namespace fs = std::filesystem;
using Json = nlohmann::json;

// ---------------------------------------------------------------- the child's side

namespace {

PlaySummary recorded;

// Every goal of the play: the level goals, then each map's, bottom map first.
std::vector<const Goal*> AllGoals(const LevelData& level) {
  std::vector<const Goal*> out;
  for (const auto& g : level.GetGoals()) out.push_back(g.get());
  for (const LevelMapData& m : level.levelMaps)
    for (const auto& g : m.GetGoals()) out.push_back(g.get());
  return out;
}

}  // namespace

const PlaySummary& PlayRecorder::Summary() { return recorded; }

void PlayRecorder::Update() {
  GameManager* gm = GameManager::Instance;
  LevelManager* lm = LevelManager::Instance;
  if (!gm || !lm || !lm->currentLevel || !gm->inputManager) return;
  const std::vector<const Goal*> goals = AllGoals(*lm->currentLevel);
  if (gm->Object().InstanceId() != playObject) {
    // A new play: its goals still hold their authored scores.
    playObject = gm->Object().InstanceId();
    startTime = Time::time;
    targets.clear();
    for (const Goal* g : goals) targets.push_back(g->score);
    recorded = {};
  }
  if (recorded.finished) return;
  if (std::getenv("FIZZ_DEBUG_DROPS") && PoolingManager::Instance)
    for (const auto& d : PoolingManager::Instance->DropObjects())
      if (DropObject* o = d.Get(); o && (Time::frameCount % 30 == 0))
        std::fprintf(stderr, "t %.2f drop %d at %.2f %.2f\n", Time::time, o->Object().InstanceId(), o->Object().Position().x, o->Object().Position().y);
  double share = 0;
  for (size_t i = 0; i < goals.size() && i < targets.size(); ++i) {
    // A goal authored with 0 to count is met only once it has counted (it is then completed).
    const double target = targets[i];
    share += target > 0 ? std::clamp((target - goals[i]->score) / target, 0.0, 1.0) : (goals[i]->IsCompleted() ? 1 : 0);
  }
  recorded.goalProgress = goals.empty() ? 1 : share / static_cast<double>(goals.size());
  recorded.movesLeft = gm->inputManager->GetMovesLeft();
  recorded.seconds = Time::time - startTime;
  recorded.reshuffles = SessionStats::Get().reshuffles;
  recorded.won = gm->isGameCompleted;
  recorded.finished = gm->IsFinished();
  recorded.stars = recorded.won && recorded.finished ? gm->starsEarned : 0;
}

void Playtest::StartRecorder() {
  SceneObject& obj = World::Get().Create("PlayRecorder");
  obj.Add<PlayRecorder>();
  obj.KeepAcrossLoads();
}

Result<void> Playtest::WriteSummary(const std::string& path) {
  const PlaySummary& s = recorded;
  const Json j = {{"finished", s.finished},     {"won", s.won},         {"movesLeft", s.movesLeft},
                  {"goalProgress", s.goalProgress}, {"seconds", s.seconds}, {"reshuffles", s.reshuffles},
                  {"stars", s.stars}};
  return WriteOutputText(path, j.dump() + "\n");
}

// ---------------------------------------------------------------- the parent's side

namespace {

using SteadyClock = std::chrono::steady_clock;

enum class Outcome { Won, Lost, Stuck, Hung, Crashed };

struct Play {
  int level = 0;
  uint64_t seed = 0;
  bool careless = false;  // played by the careless player: a random legal tap
  fs::path dir;
  pid_t pid = -1;
  SteadyClock::time_point started;
  bool killed = false;
  Outcome outcome = Outcome::Crashed;
  PlaySummary summary;
  std::string note;  // why a play crashed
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
  bool Failing() const { return wins == 0 || stuck > 0 || hung > 0 || crashed > 0 || carelessFaults > 0; }
  double WinRate() const { return plays ? static_cast<double>(wins) / plays : 0; }
};

std::string ReadText(const fs::path& p) {
  return Files::ReadAll(p.string()).ValueOr(std::string());
}

std::string LastLine(const std::string& text) {
  std::istringstream in(text);
  std::string line, last;
  while (std::getline(in, line))
    if (!line.empty()) last = line;
  return last;
}

std::string Fixed(double v, int digits = 1) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.*f", digits, v);
  return buf;
}

std::string Percent(double share) { return std::to_string(static_cast<int>(std::lround(share * 100))) + " %"; }

// Starts one play: a fresh data folder that starts on its level, and the game itself on it.
Result<void> Start(Play& play, const std::string& exe, const std::string& contentDir) {
  std::error_code ec;
  fs::create_directories(play.Data(), ec);
  if (ec) return Fail(play.Data().string() + ": " + ec.message());
  const Json prefs = {{"Level", play.level}};
  if (Result<void> r = Files::WriteAtomic((play.Data() / "preferences.json").string(), prefs.dump()); !r) return r;
  std::vector<std::string> args = {exe,
                                   "--headless",
                                   "--autoplay",
                                   "--mute",
                                   "--plays",
                                   "1",
                                   "--seconds",
                                   Fixed(Playtest::kGameSecondsLimit, 0),
                                   "--seed",
                                   std::to_string(play.seed),
                                   "--data-dir",
                                   play.Data().string(),
                                   "--record",
                                   (play.dir / "replay.json").string(),
                                   "--content",
                                   contentDir,
                                   "--playtest-summary",
                                   (play.dir / "play.json").string()};
  if (play.careless) args.push_back("--autoplay-careless");
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  const std::string out = (play.dir / "stdout.txt").string(), err = (play.dir / "stderr.txt").string();
  std::fflush(nullptr);
  const pid_t parent = getpid();
  const pid_t pid = fork();
  if (pid < 0) return Fail(std::string("cannot start a play: ") + std::strerror(errno));
  if (pid == 0) {
    // A play never outlives the playtest, even one killed outright.
#ifdef __linux__
    prctl(PR_SET_PDEATHSIG, SIGKILL);
#endif
    if (getppid() != parent) _exit(126);
    // New names in the play's own folder of the scratch folder this run made: made afresh
    // (O_EXCL, no link followed), as every file the game writes.
    const int in = open("/dev/null", O_RDONLY);
    const int o = open(out.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    const int e = open(err.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (in < 0 || o < 0 || e < 0) _exit(126);
    dup2(in, 0);
    dup2(o, 1);
    dup2(e, 2);
    execv(argv[0], argv.data());
    _exit(127);
  }
  play.pid = pid;
  play.started = SteadyClock::now();
  return {};
}

// A whole number of a file, read only when it lies in [min, max]: a count read from a file is
// checked before anything is sized or summed by it.
bool ReadWhole(const Json& j, long long min, long long max, long long& out) {
  if (j.is_number_unsigned()) {
    if (j.get<uint64_t>() > static_cast<uint64_t>(max)) return false;
    out = static_cast<long long>(j.get<uint64_t>());
  } else if (j.is_number_integer()) {
    out = j.get<long long>();
  } else {
    return false;
  }
  return out >= min && out <= max;
}

bool ReadShare(const Json& j, double min, double max, double& out) {
  if (!j.is_number()) return false;
  out = j.get<double>();
  return std::isfinite(out) && out >= min && out <= max;
}

// The frames a child plays before its --seconds limit stops it, counted as the game's clock adds up.
uint64_t FramesWithin(double seconds) {
  double t = 0;
  uint64_t frames = 0;
  while (t < seconds) {
    t += Time::kStep;
    ++frames;
  }
  return frames;
}

// How one play went, as a child's summary or a part's entry holds it; every value within what a
// play can give. The message names the member.
Result<PlaySummary> ReadSummary(const Json& j) {
  if (!j.is_object()) return Fail("not an object");
  PlaySummary s;
  long long whole = 0;
  for (const char* key : {"finished", "won"}) {
    if (!j.contains(key) || !j[key].is_boolean()) return Fail(std::string("\"") + key + "\" is not true or false");
  }
  s.finished = j["finished"].get<bool>();
  s.won = j["won"].get<bool>();
  if (!j.contains("movesLeft") || !ReadWhole(j["movesLeft"], 0, 9999, whole))
    return Fail("\"movesLeft\" is not a whole number from 0 to 9999");
  s.movesLeft = static_cast<int>(whole);
  static const long long frames = static_cast<long long>(FramesWithin(Playtest::kGameSecondsLimit));
  if (!j.contains("reshuffles") || !ReadWhole(j["reshuffles"], 0, frames, whole))
    return Fail("\"reshuffles\" is not a whole number from 0 to " + std::to_string(frames));
  s.reshuffles = static_cast<int>(whole);
  if (!j.contains("stars") || !ReadWhole(j["stars"], 0, 3, whole)) return Fail("\"stars\" is not a whole number from 0 to 3");
  s.stars = static_cast<int>(whole);
  if (!j.contains("goalProgress") || !ReadShare(j["goalProgress"], 0, 1, s.goalProgress))
    return Fail("\"goalProgress\" is not a number from 0 to 1");
  const double maxSeconds = Playtest::kGameSecondsLimit + 1;
  if (!j.contains("seconds") || !ReadShare(j["seconds"], 0, maxSeconds, s.seconds))
    return Fail("\"seconds\" is not a number from 0 to " + Fixed(maxSeconds, 0));
  return s;
}

// A JSON file the playtest reads (a child's summary, a part), through the one reader: its size,
// its nesting and repeated members limited as for the player's files.
Result<Json> ReadJsonFile(const std::string& path) {
  const auto text = Files::ReadAll(path);
  if (!text) return Fail(text.Error());
  auto parsed = ParseStrictJson(*text);
  if (!parsed) return Fail(path + ": " + parsed.Error());
  return std::move(*parsed);
}

Result<PlaySummary> ReadSummaryFile(const std::string& path) {
  auto j = ReadJsonFile(path);
  if (!j) return Fail(j.Error());
  auto s = ReadSummary(*j);
  if (!s) return Fail(path + ": " + s.Error());
  return s;
}

// Reads what a finished child left: its log lines (the game's own LevelCompleted and
// LevelFailed) and its summary.
void Collect(Play& play, int status) {
  const std::string out = ReadText(play.dir / "stdout.txt");
  const bool wonLine = out.find("LevelCompleted : Level : ") != std::string::npos;
  const bool lostLine = out.find("LevelFailed : Level : ") != std::string::npos;
  bool haveSummary = false;
  std::string summaryFault;  // of a summary there that cannot be read
  const std::string summaryPath = (play.dir / "play.json").string();
  if (auto summary = ReadSummaryFile(summaryPath)) {
    play.summary = *summary;
    haveSummary = true;
  } else if (Files::Exists(summaryPath)) {
    summaryFault = summary.Error();
  }
  if (play.killed) {
    play.outcome = Outcome::Hung;
    play.note = "still running after " + Fixed(Playtest::kWallSecondsLimit, 0) + " s of wall time";
  } else if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    play.outcome = Outcome::Crashed;
    const std::string last = LastLine(ReadText(play.dir / "stderr.txt"));
    play.note = WIFSIGNALED(status) ? "killed by signal " + std::to_string(WTERMSIG(status))
                                    : "exit status " + std::to_string(WEXITSTATUS(status));
    if (!last.empty()) play.note += ": " + last;
  } else if (!haveSummary) {
    play.outcome = Outcome::Crashed;
    play.note = summaryFault.empty() ? "wrote no summary" : "wrote a summary that cannot be read: " + summaryFault;
  } else if (wonLine && play.summary.won) {
    play.outcome = Outcome::Won;
  } else if (lostLine && play.summary.finished && !play.summary.won) {
    play.outcome = Outcome::Lost;
  } else if (!play.summary.finished && !wonLine && !lostLine) {
    play.outcome = Outcome::Stuck;
  } else {
    play.outcome = Outcome::Crashed;
    play.note = "its log and its summary disagree on the outcome";
  }
}

class ProgressBar {
 public:
  explicit ProgressBar(size_t total) : total_(total), tty_(isatty(STDERR_FILENO) != 0) {}
  void Show(size_t done, int wins, int failing) {
    const int tenth = static_cast<int>(done * 10 / std::max<size_t>(1, total_));
    if (!tty_ && tenth == lastTenth_ && done != total_) return;  // a log file gets a line per 10 %
    lastTenth_ = tenth;
    constexpr int kWidth = 30;
    const int filled = static_cast<int>(done * kWidth / std::max<size_t>(1, total_));
    std::string bar(static_cast<size_t>(filled), '#');
    bar.resize(kWidth, '.');
    std::fprintf(stderr, "%splaytest [%s] %zu/%zu plays, %d won%s%s", tty_ ? "\r" : "", bar.c_str(), done, total_,
                 wins, failing ? (", " + std::to_string(failing) + " failed").c_str() : "", tty_ ? "" : "\n");
    if (tty_ && done == total_) std::fputc('\n', stderr);
    std::fflush(stderr);
  }

 private:
  size_t total_;
  bool tty_;
  int lastTenth_ = -1;
};

std::string GoalsText(const GoalList& goals) {
  std::string s;
  for (const auto& g : goals) {
    if (!s.empty()) s += ", ";
    s += std::string(GoalTypeName(g->type)) + " " + std::to_string(g->score);
  }
  return s;
}

// "shelf › basin" and "Blue 12 · shelf: Red 10": what the level asks, for the table.
std::string MapsText(const LevelData& level) {
  std::string s;
  for (size_t i = level.levelMaps.size(); i-- > 0;) s += level.levelMaps[i].map + (i ? " › " : "");
  return s;
}

std::string AllGoalsText(const LevelData& level) {
  std::string s = GoalsText(level.GetGoals());
  for (size_t i = level.levelMaps.size(); i-- > 0;) {
    const LevelMapData& m = level.levelMaps[i];
    if (m.GetGoals().empty()) continue;
    s += (s.empty() ? "" : " · ") + m.map + ": " + GoalsText(m.GetGoals());
  }
  return s;
}

std::string Report(const std::vector<LevelRow>& rows, const Content& content, int playsPerLevel) {
  std::ostringstream md;
  int failing = 0, totalPlays = 0, totalWins = 0, stuck = 0, lostPast10 = 0, past10 = 0;
  double minEarly = 1;
  for (const LevelRow& r : rows) {
    failing += r.Failing();
    totalPlays += r.plays;
    totalWins += r.wins;
    stuck += r.stuck + r.hung;
    if (r.level <= 5) minEarly = std::min(minEarly, r.WinRate());
    if (r.level > 10) {
      ++past10;
      lostPast10 += r.losses > 0;
    }
  }
  md << "# Playtest\n\n"
     << playsPerLevel << " plays of each of " << rows.size()
     << " levels by the autoplay player, each from a fresh player record and with its own seed "
        "(play i of level L has the seed "
     << Playtest::kSeedsPerLevel << " × L + i"
     << (playsPerLevel > static_cast<int>(Playtest::kSeedsPerLevel) ? ", past the thousandth 2^32 × L + i" : "")
     << "), so the report is the same every time for the same content. "
     << "The careless player (the autoplay player tapping any legal group or explosive bubble at random, "
        "from the same seed) plays each seed too; its plays are counted apart, in the careless columns. "
     << "A play still going after " << Fixed(Playtest::kGameSecondsLimit, 0)
     << " s of game time is a stuck board. Made with `fizzwhirl --playtest " << playsPerLevel << "`.\n\n"
     << "![Win rate and three stars per level](playtest.png)\n\n"
     << "- plays by the autoplay player: " << totalPlays << ", won: " << totalWins << " (" << Percent(totalPlays ? 1.0 * totalWins / totalPlays : 0)
     << ")\n"
     << "- levels never won, stuck or crashed: " << failing << "\n"
     << "- stuck boards: " << stuck << "\n";
  if (!rows.empty() && rows.front().level <= 5) md << "- lowest win rate of levels 1 to 5: " << Percent(minEarly) << "\n";
  if (past10) md << "- levels past 10 lost in some plays: " << lostPast10 << " of " << past10 << "\n";
  // Three stars should take care: the careless player (a random legal tap) rarely earns them.
  int good3 = 0, goodPlays = 0, careless3 = 0, carelessPlays = 0, carelessWins = 0, early3 = 0, earlyPlays = 0;
  for (const LevelRow& r : rows) {
    good3 += r.threeStars;
    goodPlays += r.plays;
    careless3 += r.carelessThreeStars;
    carelessWins += r.carelessWins;
    carelessPlays += r.carelessPlays;
    if (r.level <= 20) {
      early3 += r.carelessThreeStars;
      earlyPlays += r.carelessPlays;
    }
  }
  if (carelessPlays) {
    md << "- three stars: " << Percent(goodPlays ? 1.0 * good3 / goodPlays : 0) << " of the good plays, "
       << Percent(1.0 * careless3 / carelessPlays) << " of the careless plays";
    if (earlyPlays) md << " (" << Percent(1.0 * early3 / earlyPlays) << " on levels 1 to 20)";
    md << "\n- careless plays won: " << carelessWins << " of " << carelessPlays << " ("
       << Percent(1.0 * carelessWins / carelessPlays) << ")\n";
  }
  md << "\nMoves left are the mean over the plays that were won; goal progress, the mean share of "
        "every goal (level and padlocks) met, over the plays that were lost; game seconds, the mean "
        "length of a play; reshuffles, the boards without a move that the game reshuffled (counted, "
        "not faults). Three stars are the good player's three-star wins; the careless player (a random legal tap, "
        "on the same seeds) has its wins and its three-star wins.\n\n"
     << "| Level | Maps, top first | Goals | Moves | Wins | Moves left | Goal progress | Game s | Stuck | Reshuffles | "
        "Three stars | Careless wins | Careless three stars | Faults |\n"
     << "|---:|---|---|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---|\n";
  for (const LevelRow& r : rows) {
    const LevelData* level = content.levelDatabase.GetLevel(r.level);
    std::string status;
    if (r.wins == 0) status = "never won";
    auto add = [&](int n, const char* what) {
      if (n) status += (status.empty() ? "" : ", ") + std::to_string(n) + " " + what;
    };
    add(r.stuck, "stuck");
    add(r.hung, "hung");
    add(r.crashed, "crashed");
    add(r.carelessFaults, "careless plays stuck or crashed");
    if (!r.firstCrash.empty()) status += " (" + r.firstCrash + ")";
    md << "| " << r.level << " | " << (level ? MapsText(*level) : "") << " | " << (level ? AllGoalsText(*level) : "")
       << " | " << (level ? level->moves : 0) << " | " << r.wins << "/" << r.plays << " | "
       << (r.wins ? Fixed(r.movesLeftOnWins / r.wins) : "–") << " | "
       << (r.losses ? Percent(r.progressOnLosses / r.losses) : "–") << " | "
       << Fixed(r.plays ? r.seconds / r.plays : 0) << " | " << (r.stuck + r.hung) << " | " << r.reshuffles << " | "
       << r.threeStars << "/" << r.plays << " | " << r.carelessWins << "/" << r.carelessPlays << " | "
       << r.carelessThreeStars << "/" << r.carelessPlays << " | " << status << " |\n";
  }
  return md.str();
}

// The chart: one bar per level, drawn as a tiny canvas scene with the game's own renderer.
Result<void> DrawChart(const std::vector<LevelRow>& rows, int playsPerLevel, const std::string& assetsDir,
                       const std::string& path) {
  constexpr float kCanvasWidth = 540, kTop = 64, kRow = 18, kBottom = 56;
  constexpr float kLabelX = 34, kBarX = 44, kBarWidth = 420;
  constexpr int kPixelsPerUnit = 2;
  const float canvasHeight = kTop + kRow * static_cast<float>(rows.size()) + kBottom;
  EngineConfig config;
  config.headless = true;
  config.width = static_cast<int>(kCanvasWidth) * kPixelsPerUnit;
  config.height = static_cast<int>(std::ceil(canvasHeight)) * kPixelsPerUnit;
  config.assetsDir = assetsDir;
  if (Result<void> opened = Engine::Init(config); !opened) return opened;
  World& w = World::Get();
  SceneObject& cameraNode = w.Create("Camera");
  cameraNode.Add<Camera>().background = Color::Rgb(30, 36, 64);
  SceneObject& canvas = w.Create("Chart");
  canvas.SetCanvasRoot(true);
  // Positions from the top left corner, y growing downwards, as one reads the chart.
  auto node = [&](const std::string& name, float x, float y) -> SceneObject& {
    SceneObject& n = w.Create(name, &canvas);
    n.anchor = {0, 1};
    n.SetLocalPosition({x, -y, 0});
    return n;
  };
  auto box = [&](const std::string& name, float x0, float y0, float width, float height, Color color, int order) {
    UIImage& img = node(name, x0 + width * 0.5f, y0 + height * 0.5f).Add<UIImage>();
    img.size = {width, height};
    img.color = color;
    img.order = order;
    return &img;
  };
  auto text = [&](const std::string& s, float x, float y, float size, TextAlign align, Color color, bool bold) {
    UIText& t = node("Text", x, y).Add<UIText>();
    t.text = s;
    t.fontSize = size;
    t.align = align;
    t.color = color;
    t.bold = bold;
    t.order = 20;
  };
  const Color ink = Color::Rgb(235, 238, 250), faint = Color::Rgb(150, 160, 200);
  text("Win rate and three stars per level", kBarX, 20, 20, TextAlign::Left, ink, true);
  text(std::to_string(playsPerLevel) + " plays each by the autoplay player, and as many by the careless one", kBarX, 42, 11, TextAlign::Left, faint,
       false);
  const float chartTop = kTop, chartHeight = kRow * static_cast<float>(rows.size());
  // Levels 15 to 29 come round again past the end, so they carry the game longest.
  for (size_t i = 0; i < rows.size(); ++i) {
    if (rows[i].level < 15 || rows[i].level > 29) continue;
    box("Replayed", 4, chartTop + kRow * static_cast<float>(i), kCanvasWidth - 8, kRow, Color(1, 1, 1, 0.06f), 0);
  }
  for (double share : {0.5, 0.9, 1.0}) {
    const float x = kBarX + kBarWidth * static_cast<float>(share);
    box("Grid", x - 0.5f, chartTop - 4, 1, chartHeight + 8, Color(1, 1, 1, 0.22f), 1);
    text(Percent(share), x, chartTop + chartHeight + 14, 9, TextAlign::Center, faint, false);
  }
  for (size_t i = 0; i < rows.size(); ++i) {
    const LevelRow& r = rows[i];
    const float y = chartTop + kRow * static_cast<float>(i);
    const double rate = r.WinRate();
    const Color bar = r.Failing() ? Color::Rgb(230, 80, 80)
                      : rate >= 0.9 ? Color::Rgb(110, 210, 130)
                      : rate >= 0.5 ? Color::Rgb(240, 200, 90)
                                    : Color::Rgb(245, 140, 70);
    text(std::to_string(r.level), kLabelX, y + kRow * 0.5f, 10, TextAlign::Right, r.Failing() ? bar : ink, true);
    box("Track", kBarX, y + 2, kBarWidth, kRow - 4, Color(1, 1, 1, 0.08f), 2);
    const float width = std::max(1.5f, kBarWidth * static_cast<float>(rate));
    box("Bar", kBarX, y + 2, width, 7, bar, 3);
    // Under the win bar: the good player's three-star share, then the careless player's.
    auto share = [](int n, int of) { return of ? static_cast<float>(n) / static_cast<float>(of) : 0.f; };
    box("Three", kBarX, y + 10, std::max(1.f, kBarWidth * share(r.threeStars, r.plays)), 2.5f,
        Color::Rgb(235, 238, 250), 3);
    if (r.carelessPlays)
      box("Careless", kBarX, y + 13, std::max(1.f, kBarWidth * share(r.carelessThreeStars, r.carelessPlays)), 2.5f,
          Color::Rgb(240, 110, 200), 3);
    text(std::to_string(r.wins), kBarX + width + 4, y + kRow * 0.5f, 9, TextAlign::Left, faint, false);
  }
  text("shaded: levels 15 to 29, replayed past the last level", kBarX, chartTop + chartHeight + 30, 9,
       TextAlign::Left, faint, false);
  text("thin bars: three stars, autoplay player (white) and careless player (pink)", kBarX, chartTop + chartHeight + 44,
       9, TextAlign::Left, faint, false);
  Result<void> shot = Engine::Screenshot(path);
  Engine::Shutdown();
  World::Get().Reset();
  return shot;
}


const char* OutcomeName(Outcome o) {
  switch (o) {
    case Outcome::Won: return "won";
    case Outcome::Lost: return "lost";
    case Outcome::Stuck: return "stuck";
    case Outcome::Hung: return "hung";
    case Outcome::Crashed: return "crashed";
  }
  return "";
}

bool OutcomeByName(const std::string& name, Outcome& out) {
  for (Outcome o : {Outcome::Won, Outcome::Lost, Outcome::Stuck, Outcome::Hung, Outcome::Crashed})
    if (name == OutcomeName(o)) {
      out = o;
      return true;
    }
  return false;
}

// The replay of a play: the child's own, or, for a child that crashed or hung before it could
// write one, made here from the events it left beside it, what it logged and the files it left.
// Replaying that one plays up to the crash, or to the play's time limit.
void FindReplay(Play& play, const std::string& contentDigest) {
  const fs::path file = play.dir / "replay.json";
  if (Files::Exists(file.string())) {
    play.replay = true;
    return;
  }
  const auto events = Files::ReadAll((play.dir / "replay.json.events").string());
  if (!events) return;
  ReplayData r;
  r.game = FIZZ_VERSION;
  r.content = contentDigest;
  r.seed = play.seed;
  r.files = {{"preferences.json", Json{{"Level", play.level}}.dump()}};
  r.events = ReadEventLines(*events);
  r.check.frames = FramesWithin(Playtest::kGameSecondsLimit);
  while (!r.events.empty() && r.events.back().frame > r.check.frames) r.events.pop_back();
  std::istringstream out(ReadText(play.dir / "stdout.txt"));
  for (std::string line; std::getline(out, line);) r.check.log.push_back(Fnv1a64(line));
  if (auto files = DigestRunFiles(play.Data().string(), {})) r.check.files = std::move(*files);
  play.replay = static_cast<bool>(WriteOutputText(file.string(), WriteReplay(r)));
}

std::string ReplayName(const Play& p) {
  return "level-" + std::to_string(p.level) + "-seed-" + std::to_string(p.seed) + (p.careless ? "-careless" : "") +
         ".json";
}

constexpr const char* kReplayFolder = "playtest-replays";

// The plays whose replays the report keeps: every play of a failing level that was not won.
bool Kept(const Play& p, const std::vector<LevelRow>& rows) {
  if (p.outcome == Outcome::Won) return false;
  for (const LevelRow& r : rows)
    if (r.level == p.level) return r.Failing();
  return false;
}

std::string ReplaysSection(const std::vector<Play>& plays, const std::vector<LevelRow>& rows) {
  std::string md;
  for (const Play& p : plays) {
    if (!Kept(p, rows)) continue;
    md += "- level " + std::to_string(p.level) + ", seed " + std::to_string(p.seed) + (p.careless ? " (careless)" : "") +
          ", " + OutcomeName(p.outcome) +
          ": " + (p.replay ? "[replay](" + std::string(kReplayFolder) + "/" + ReplayName(p) + ")" : "no replay (the play left none)") +
          "\n";
  }
  if (md.empty()) return md;
  return "\n## Replays of the failing plays\n\nThe plays not won of the levels never won, stuck or crashed. Watch "
         "one with `fizzwhirl --replay FILE`; check it with `fizzwhirl --headless --replay FILE` (docs/replays.md).\n\n" +
         md;
}

std::vector<LevelRow> Rows(const std::vector<int>& levels, const std::vector<Play>& plays) {
  std::vector<LevelRow> rows;
  for (int l : levels) {
    LevelRow r;
    r.level = l;
    for (const Play& p : plays) {
      if (p.level != l) continue;
      if (p.careless) {
        // Beside the good player's figures, which stay as they were.
        ++r.carelessPlays;
        r.carelessWins += p.outcome == Outcome::Won;
        r.carelessThreeStars += p.outcome == Outcome::Won && p.summary.stars == 3;
        if (p.outcome != Outcome::Won && p.outcome != Outcome::Lost) {
          ++r.carelessFaults;
          if (r.firstCrash.empty())
            r.firstCrash = "careless seed " + std::to_string(p.seed) + ": " + OutcomeName(p.outcome) +
                           (p.note.empty() ? "" : ": " + p.note);
        }
        continue;
      }
      ++r.plays;
      r.threeStars += p.outcome == Outcome::Won && p.summary.stars == 3;
      r.seconds += p.summary.seconds;
      r.reshuffles += p.summary.reshuffles;
      switch (p.outcome) {
        case Outcome::Won:
          ++r.wins;
          r.movesLeftOnWins += p.summary.movesLeft;
          break;
        case Outcome::Lost:
          ++r.losses;
          r.progressOnLosses += p.summary.goalProgress;
          break;
        case Outcome::Stuck: ++r.stuck; break;
        case Outcome::Hung: ++r.hung; break;
        case Outcome::Crashed: ++r.crashed; break;
      }
      if (!p.note.empty() && r.firstCrash.empty()) r.firstCrash = "seed " + std::to_string(p.seed) + ": " + p.note;
    }
    rows.push_back(r);
  }
  return rows;
}

// Copies the replays in `names` (file name -> text) into out/playtest-replays, after taking away
// the ones an earlier report left there.
// The folder of the replays is a folder of the report's own, or a new name: old replays are
// taken out of it, so a link would have them taken from wherever it leads.
Result<void> CheckReplayFolder(const fs::path& out) {
  const std::string dir = (out / kReplayFolder).string();
  struct stat st {};
  if (::lstat(dir.c_str(), &st) != 0) return errno == ENOENT ? Result<void>() : Fail(dir + ": " + std::strerror(errno));
  if (S_ISDIR(st.st_mode)) return {};
  return Fail(dir + ": is " + (S_ISLNK(st.st_mode) ? "a symbolic link" : "not a folder") +
              "; only a folder or a new name is written");
}

Result<void> WriteReplays(const fs::path& out, const std::map<std::string, std::string>& texts) {
  const fs::path dir = out / kReplayFolder;
  if (Result<void> r = CheckReplayFolder(out); !r) return r;
  std::error_code ec;
  if (fs::is_directory(dir, ec))
    for (const auto& e : fs::directory_iterator(dir, ec)) {
      const std::string name = e.path().filename().string();
      if (name.rfind("level-", 0) == 0 && name.find("-seed-") != std::string::npos) fs::remove(e.path(), ec);
    }
  if (texts.empty()) return {};
  if (Result<void> r = Files::EnsureWritableDirectory(dir.string()); !r) return r;
  for (const auto& [name, text] : texts)
    if (Result<void> r = WriteOutputText((dir / name).string(), text); !r) return r;
  return {};
}

// The report, the chart and the replays of the failing plays, from plays that have all ended.
int WriteReport(const PlaytestRequest& request, const std::vector<int>& levels, const std::vector<Play>& plays,
                const std::map<std::string, std::string>& replays, const Content& content, const std::string& assetsDir) {
  const std::vector<LevelRow> rows = Rows(levels, plays);
  const fs::path out = request.outDir;
  std::map<std::string, std::string> kept;
  for (const Play& p : plays)
    if (p.replay && Kept(p, rows))
      if (auto it = replays.find(ReplayName(p)); it != replays.end()) kept.insert(*it);
  const std::string md = Report(rows, content, request.playsPerLevel) + ReplaysSection(plays, rows);
  int status = 0;
  const std::string reportPath = (out / "playtest.md").string();
  const Result<void> report = WriteOutputFile(reportPath, [&](std::FILE* f) -> Result<void> {
    if (std::fwrite(md.data(), 1, md.size(), f) != md.size()) return Fail(reportPath + ": " + std::strerror(errno));
    return {};
  });
  if (!report) {
    std::cerr << "fizzwhirl: --playtest-out: " << report.Error() << "\n";
    status = 2;
  }
  if (const Result<void> chart = DrawChart(rows, request.playsPerLevel, assetsDir, (out / "playtest.png").string());
      !chart) {
    std::cerr << "fizzwhirl: --playtest-out: " << chart.Error() << "\n";
    status = 2;
  }
  if (const Result<void> written = WriteReplays(out, kept); !written) {
    std::cerr << "fizzwhirl: --playtest-out: " << written.Error() << "\n";
    status = 2;
  }
  int failing = 0, wins = 0;
  for (const Play& p : plays) wins += p.outcome == Outcome::Won;
  for (const LevelRow& r : rows) {
    if (!r.Failing()) continue;
    ++failing;
    std::cerr << "playtest: level " << r.level << ": " << r.wins << " of " << r.plays << " won";
    if (r.stuck + r.hung) std::cerr << ", " << (r.stuck + r.hung) << " stuck";
    if (r.crashed) std::cerr << ", " << r.crashed << " crashed";
    if (!r.firstCrash.empty()) std::cerr << " (" << r.firstCrash << ")";
    std::cerr << "\n";
  }
  std::cerr << "playtest: " << wins << " of " << plays.size() << " plays won; " << failing << " of " << rows.size()
            << " levels failing; report in " << (out / "playtest.md").string() << "\n";
  if (status) return status;
  return failing ? 1 : 0;
}

// Every play of the plan, in the one order all machines agree on: level by level, then play by play.
std::vector<Play> Plan(const std::vector<int>& levels, int playsPerLevel) {
  std::vector<Play> plays;
  for (int l : levels)
    for (int i = 1; i <= playsPerLevel; ++i) {
      Play p;
      p.level = l;
      p.seed = Playtest::SeedOf(l, i);
      plays.push_back(p);
      // The careless player plays the same seeds right after: what a level gives to random taps.
      p.careless = true;
      plays.push_back(std::move(p));
    }
  return plays;
}

std::string PartName(int shard, int shards) {
  return "playtest-part-" + std::to_string(shard) + "-of-" + std::to_string(shards) + ".json";
}

constexpr int kPartFormat = 1;

// A shard's result: the plan it belongs to and how each of its plays went.
std::string PartText(const PlaytestRequest& request, const std::vector<int>& levels, const std::vector<Play>& plays) {
  Json list = Json::array();
  for (const Play& p : plays)
    list.push_back({{"level", p.level},
                    {"seed", p.seed},
                    {"careless", p.careless},
                    {"outcome", OutcomeName(p.outcome)},
                    {"note", p.note},
                    {"replay", p.replay},
                    {"finished", p.summary.finished},
                    {"won", p.summary.won},
                    {"movesLeft", p.summary.movesLeft},
                    {"goalProgress", p.summary.goalProgress},
                    {"seconds", p.summary.seconds},
                    {"reshuffles", p.summary.reshuffles},
                    {"stars", p.summary.stars}});
  const Json j = {{"format", kPartFormat},   {"game", FIZZ_VERSION},
                  {"content", request.contentDigest}, {"shard", {request.shard, request.shards}},
                  {"playsPerLevel", request.playsPerLevel}, {"levels", levels},
                  {"plays", std::move(list)}};
  return j.dump(1) + "\n";
}

struct Part {
  std::string path;
  int shard = 0, shards = 0, playsPerLevel = 0;
  std::vector<int> levels;
  std::vector<Play> plays;
  std::map<std::tuple<int, uint64_t, bool>, size_t> byPlay;  // (level, seed, careless) -> index in plays
  fs::path replays;  // the part's playtest-replays folder
};

// The plays of the plan that shard k of n plays: every n-th from the k-th on.
uint64_t SharePlays(uint64_t total, int shard, int shards) {
  const auto before = static_cast<uint64_t>(shard - 1);
  return total > before ? (total - before - 1) / static_cast<uint64_t>(shards) + 1 : 0;
}

// A part as --playtest-shard writes it, read through the one reader, each count checked against
// what a playtest can ask for before anything is sized by it, and each play one of the shard's
// share of the plan, once.
Result<Part> ReadPart(const fs::path& path, const std::string& contentDigest) {
  const std::string name = path.string();
  auto bad = [&](const std::string& why) { return Fail(name + ": not a playtest part (" + why + ")"); };
  const auto text = Files::ReadAll(name);
  if (!text) return Fail(text.Error());
  auto parsed = ParseStrictJson(*text);
  if (!parsed) return bad(parsed.Error());
  const Json& j = *parsed;
  if (!j.is_object()) return bad("not a JSON object");
  for (const char* key : {"format", "game", "content", "shard", "playsPerLevel", "levels", "plays"})
    if (!j.contains(key)) return bad(std::string("the member \"") + key + "\" is missing");
  long long whole = 0;
  if (!ReadWhole(j["format"], kPartFormat, kPartFormat, whole)) return Fail(name + ": a part of another format");
  if (!j["game"].is_string() || !j["content"].is_string()) return bad("\"game\" or \"content\" is not a string");
  const std::string game = ClipText(j["game"].get<std::string>()), content = ClipText(j["content"].get<std::string>());
  if (game != FIZZ_VERSION)
    return Fail(name + ": played by Fizzwhirl " + game + ", and this is Fizzwhirl " + FIZZ_VERSION);
  if (content != contentDigest)
    return Fail(name + ": played on other content (digest " + content + ", this content " + contentDigest + ")");
  Part part;
  part.path = name;
  part.replays = path.parent_path() / kReplayFolder;
  const Json& shard = j["shard"];
  long long k = 0, n = 0, perLevel = 0;
  if (!shard.is_array() || shard.size() != 2 || !ReadWhole(shard[1], 1, Playtest::kMaxShards, n) ||
      !ReadWhole(shard[0], 1, n, k))
    return bad("\"shard\" is not [K, N] with 1 <= K <= N <= " + std::to_string(Playtest::kMaxShards));
  if (!ReadWhole(j["playsPerLevel"], 1, Playtest::kMaxPlaysPerLevel, perLevel))
    return bad("\"playsPerLevel\" is not a whole number from 1 to " + std::to_string(Playtest::kMaxPlaysPerLevel));
  part.shard = static_cast<int>(k);
  part.shards = static_cast<int>(n);
  part.playsPerLevel = static_cast<int>(perLevel);
  const Json& levels = j["levels"];
  if (!levels.is_array()) return bad("\"levels\" is not an array");
  // A playtest plays at least one level, each once, in order.
  if (levels.empty()) return bad("it lists no levels");
  for (size_t i = 0; i < levels.size(); ++i) {
    const long long previous = part.levels.empty() ? 0 : part.levels.back();
    if (!ReadWhole(levels[i], 1, UserDataController::kMaxLevel, whole))
      return bad("levels[" + std::to_string(i) + "] is not a level number from 1 to " +
                 std::to_string(UserDataController::kMaxLevel));
    if (whole <= previous)
      return bad("levels[" + std::to_string(i) + "] is " + std::to_string(whole) + ", not above the level before it");
    part.levels.push_back(static_cast<int>(whole));
  }
  const Json& plays = j["plays"];
  if (!plays.is_array()) return bad("\"plays\" is not an array");
  const uint64_t total = 2 * static_cast<uint64_t>(part.levels.size()) * static_cast<uint64_t>(part.playsPerLevel);
  const uint64_t share = SharePlays(total, part.shard, part.shards);
  if (plays.size() != share)
    return bad("it holds " + std::to_string(plays.size()) + " plays, and shard " + std::to_string(k) + " of " +
               std::to_string(n) + " of " + std::to_string(part.levels.size()) + " levels played " +
               std::to_string(perLevel) + " times by each player plays " + std::to_string(share));
  part.plays.reserve(plays.size());
  for (size_t i = 0; i < plays.size(); ++i) {
    const Json& e = plays[i];
    const std::string where = "plays[" + std::to_string(i) + "]";
    if (!e.is_object()) return bad(where + " is not an object");
    Play p;
    if (!e.contains("level") || !ReadWhole(e["level"], 1, UserDataController::kMaxLevel, whole) ||
        !std::binary_search(part.levels.begin(), part.levels.end(), static_cast<int>(whole)))
      return bad(where + ".level is not one of the part's levels");
    p.level = static_cast<int>(whole);
    // One of the level's seeds (SeedOf): its first thousand plays after 1000 L, the rest after
    // 2^32 L.
    const auto plays = static_cast<uint64_t>(part.playsPerLevel);
    const auto l = static_cast<uint64_t>(p.level);
    const auto seed = e.contains("seed") && e["seed"].is_number_unsigned() ? e["seed"].get<uint64_t>() : 0;
    const bool early = seed > Playtest::kSeedsPerLevel * l &&
                       seed <= Playtest::kSeedsPerLevel * l + std::min(plays, Playtest::kSeedsPerLevel);
    const bool late = plays > Playtest::kSeedsPerLevel && seed > (l << 32) + Playtest::kSeedsPerLevel &&
                      seed <= (l << 32) + plays;
    if (!early && !late) return bad(where + ".seed is not the seed of a play of level " + std::to_string(p.level));
    p.seed = e["seed"].get<uint64_t>();
    if (!e.contains("careless") || !e["careless"].is_boolean()) return bad(where + ".careless is not true or false");
    p.careless = e["careless"].get<bool>();
    // Both players play every seed, so a play is its level, its seed and its player.
    if (!part.byPlay.emplace(std::make_tuple(p.level, p.seed, p.careless), part.plays.size()).second)
      return bad(where + " repeats the play of level " + std::to_string(p.level) + " with the seed " +
                 std::to_string(p.seed) + (p.careless ? " by the careless player" : ""));
    if (!e.contains("outcome") || !e["outcome"].is_string() || !OutcomeByName(e["outcome"].get<std::string>(), p.outcome))
      return Fail(name + ": a play of no known outcome");
    if (!e.contains("note") || !e["note"].is_string()) return bad(where + ".note is not a string");
    p.note = ClipText(e["note"].get<std::string>(), 400);
    if (!e.contains("replay") || !e["replay"].is_boolean()) return bad(where + ".replay is not true or false");
    p.replay = e["replay"].get<bool>();
    auto summary = ReadSummary(e);
    if (!summary) return bad(where + ": " + summary.Error());
    p.summary = *summary;
    part.plays.push_back(std::move(p));
  }
  return part;
}

// --playtest-merge: the parts of every shard of one plan, put back in the plan's order.
int Merge(const PlaytestRequest& request, const Content& content, const std::string& assetsDir) {
  auto fail = [](const std::string& why) {
    std::cerr << "fizzwhirl: --playtest-merge: " << why << "\n";
    return 2;
  };
  std::vector<Part> parts;
  for (const std::string& dir : request.mergeDirs) {
    std::error_code ec;
    std::vector<fs::path> found;
    for (const auto& e : fs::directory_iterator(dir, ec)) {
      const std::string name = e.path().filename().string();
      if (name.rfind("playtest-part-", 0) == 0 && e.path().extension() == ".json") found.push_back(e.path());
    }
    if (ec) return fail(dir + ": " + ec.message());
    if (found.empty()) return fail(dir + ": holds no playtest-part-*.json (made by --playtest-shard)");
    std::sort(found.begin(), found.end());
    for (const fs::path& f : found) {
      auto part = ReadPart(f, request.contentDigest);
      if (!part) return fail(part.Error());
      parts.push_back(std::move(*part));
    }
  }
  const Part& first = parts.front();
  // Kept by shard number: the parts say how many shards there are, and nothing is sized by that.
  std::map<int, const Part*> byShard;
  for (const Part& p : parts) {
    if (p.shards != first.shards || p.playsPerLevel != first.playsPerLevel || p.levels != first.levels)
      return fail(p.path + ": a shard of another playtest than " + first.path);
    if (const auto other = byShard.find(p.shard); other != byShard.end())
      return fail(p.path + " and " + other->second->path + " are both shard " + std::to_string(p.shard));
    byShard[p.shard] = &p;
  }
  if (static_cast<int>(byShard.size()) != first.shards) {
    int missing = 1;
    for (const auto& [k, part] : byShard) {
      if (k != missing) break;
      ++missing;
    }
    return fail("shard " + std::to_string(missing) + " of " + std::to_string(first.shards) + " is missing");
  }
  const int count = content.levelDatabase.LevelsCount();
  for (int l : first.levels)
    if (l < 1 || l > count) return fail(first.path + ": level " + std::to_string(l) + " is not in this content");

  std::vector<Play> plays = Plan(first.levels, first.playsPerLevel);
  std::map<std::string, std::string> replays;
  for (size_t i = 0; i < plays.size(); ++i) {
    const Part& part = *byShard.at(static_cast<int>(i % static_cast<size_t>(first.shards)) + 1);
    const auto found = part.byPlay.find({plays[i].level, plays[i].seed, plays[i].careless});
    if (found == part.byPlay.end())
      return fail(part.path + ": holds no play of level " + std::to_string(plays[i].level) + " with the seed " +
                  std::to_string(plays[i].seed));
    plays[i] = part.plays[found->second];
    if (plays[i].replay)
      if (auto text = Files::ReadAll((part.replays / ReplayName(plays[i])).string())) replays[ReplayName(plays[i])] = *text;
  }
  size_t held = 0;
  for (const Part& p : parts) held += p.plays.size();
  if (held != plays.size()) return fail("the parts hold " + std::to_string(held) + " plays, and the playtest has " + std::to_string(plays.size()));
  PlaytestRequest merged = request;
  merged.playsPerLevel = first.playsPerLevel;
  if (const Result<void> r = MakeFolder(merged.outDir); !r) return fail(r.Error());
  for (const char* name : {"playtest.md", "playtest.png"})
    if (const Result<void> r = CheckOutputFile((fs::path(merged.outDir) / name).string()); !r) return fail(r.Error());
  if (const Result<void> r = CheckReplayFolder(merged.outDir); !r) return fail(r.Error());
  return WriteReport(merged, first.levels, plays, replays, content, assetsDir);
}

}  // namespace

uint64_t Playtest::SeedOf(int level, int play) {
  const auto l = static_cast<uint64_t>(level), i = static_cast<uint64_t>(play);
  return i <= kSeedsPerLevel ? kSeedsPerLevel * l + i : (l << 32) + i;
}

unsigned Playtest::CpusUnderQuota(const std::string& cpuMax, unsigned cpus) {
  std::istringstream in(cpuMax);
  std::string quota;
  long long period = 0;
  if (!(in >> quota >> period) || period <= 0 || quota == "max") return cpus;
  char* end = nullptr;
  const long long q = std::strtoll(quota.c_str(), &end, 10);
  if (end == quota.c_str() || *end != '\0' || q <= 0) return cpus;  // v1's -1: no quota
  const long long allowed = (q + period - 1) / period;
  return static_cast<unsigned>(std::clamp<long long>(allowed, 1, cpus));
}

unsigned Playtest::UsableCpus() {
  unsigned cpus = std::max(1u, std::thread::hardware_concurrency());
  cpu_set_t set;
  if (sched_getaffinity(0, sizeof set, &set) == 0) cpus = std::max(1, CPU_COUNT(&set));
  auto read = [](const std::string& path) {
    std::ifstream f(path);
    std::string text;
    std::getline(f, text);
    return text;
  };
  // cgroup v2: the process's own group and every group above it may each set a quota.
  std::ifstream groups("/proc/self/cgroup");
  for (std::string line; std::getline(groups, line);) {
    if (line.rfind("0::", 0) == 0) {
      for (fs::path at = fs::path("/sys/fs/cgroup") / fs::path(line.substr(3)).relative_path();; at = at.parent_path()) {
        if (const std::string max = read((at / "cpu.max").string()); !max.empty()) cpus = CpusUnderQuota(max, cpus);
        if (at == "/sys/fs/cgroup" || !at.has_relative_path()) break;
      }
    }
  }
  // cgroup v1, as a container sees its own group.
  const std::string quota = read("/sys/fs/cgroup/cpu/cpu.cfs_quota_us"), period = read("/sys/fs/cgroup/cpu/cpu.cfs_period_us");
  if (!quota.empty() && !period.empty()) cpus = CpusUnderQuota(quota + " " + period, cpus);
  return cpus;
}

int Playtest::Run(const PlaytestRequest& request, const Content& content, const std::string& contentDir,
                  const std::string& assetsDir) {
  if (!request.mergeDirs.empty()) return Merge(request, content, assetsDir);
  const int count = content.levelDatabase.LevelsCount();
  std::vector<int> levels = request.levels;
  for (int l : levels)
    if (l > count) {
      std::cerr << "fizzwhirl: --playtest-levels: there is no level " << l << " (the content has " << count << ")\n";
      return 2;
    }
  if (levels.empty())
    for (int l = 1; l <= count; ++l) levels.push_back(l);
  std::sort(levels.begin(), levels.end());
  levels.erase(std::unique(levels.begin(), levels.end()), levels.end());
  if (const Result<void> r = MakeFolder(request.outDir); !r) {
    std::cerr << "fizzwhirl: --playtest-out: " << r.Error() << "\n";
    return 2;
  }
  if (Result<void> r = Files::EnsureWritableDirectory(request.outDir); !r) {
    std::cerr << "fizzwhirl: --playtest-out: " << r.Error() << "\n";
    return 2;
  }
  const fs::path out = request.outDir;
  // Refused before the plays, which take minutes, rather than after them.
  std::vector<std::string> outputs = {"playtest.md", "playtest.png"};
  if (request.shards > 1) outputs = {PartName(request.shard, request.shards)};
  for (const std::string& name : outputs)
    if (const Result<void> r = CheckOutputFile((out / name).string()); !r) {
      std::cerr << "fizzwhirl: --playtest-out: " << r.Error() << "\n";
      return 2;
    }
  if (const Result<void> r = CheckReplayFolder(out); !r) {
    std::cerr << "fizzwhirl: --playtest-out: " << r.Error() << "\n";
    return 2;
  }
  std::error_code ec;
  const std::string exe = fs::read_symlink("/proc/self/exe", ec).string();
  if (ec) {
    std::cerr << "fizzwhirl: --playtest: cannot find the game's own binary: " << ec.message() << "\n";
    return 2;
  }
  const fs::path temp = fs::temp_directory_path(ec);
  if (ec) {
    std::cerr << "fizzwhirl: --playtest: no folder for temporary files: " << ec.message() << "\n";
    return 2;
  }
  const std::string absoluteContent = fs::absolute(contentDir, ec).string();
  if (ec) {
    std::cerr << "fizzwhirl: --playtest: " << contentDir << ": " << ec.message() << "\n";
    return 2;
  }
  std::string scratchTemplate = (temp / "fizzwhirl-playtest-XXXXXX").string();
  if (!mkdtemp(scratchTemplate.data())) {
    std::cerr << "fizzwhirl: --playtest: cannot make a scratch folder in " << temp.string() << ": "
              << std::strerror(errno) << "\n";
    return 2;
  }
  const fs::path scratch = scratchTemplate;

  // A shard plays every shards-th play of the whole plan, so the shards share the levels evenly.
  std::vector<Play> plays;
  {
    std::vector<Play> all = Plan(levels, request.playsPerLevel);
    for (size_t i = 0; i < all.size(); ++i)
      if (static_cast<int>(i % static_cast<size_t>(request.shards)) == request.shard - 1) plays.push_back(all[i]);
  }
  for (Play& p : plays)
    p.dir = scratch / (std::to_string(p.level) + "-" + std::to_string(p.seed) + (p.careless ? "-careless" : ""));
  const size_t jobs = UsableCpus();

  ProgressBar progress(plays.size());
  size_t next = 0, done = 0;
  int wins = 0, failed = 0;
  std::vector<Play*> running;
  progress.Show(0, 0, 0);
  while (done < plays.size()) {
    // A stop signal: the plays still running are ended and waited for, and nothing is left in
    // the temporary folder; the report would be of part of the plan, so none is written.
    if (StopSignals::Requested()) {
      for (Play* r : running) {
        kill(r->pid, SIGKILL);
        waitpid(r->pid, nullptr, 0);
      }
      fs::remove_all(scratch, ec);
      std::cerr << "\nfizzwhirl: --playtest: stopped by " << StopSignals::Name() << " after " << done << " of "
                << plays.size() << " plays; no report written\n";
      return 1;
    }
    while (running.size() < jobs && next < plays.size()) {
      Play& p = plays[next++];
      if (const Result<void> started = Start(p, exe, absoluteContent); !started) {
        std::cerr << "\nfizzwhirl: --playtest: " << started.Error() << "\n";
        for (Play* r : running) {
          kill(r->pid, SIGKILL);
          waitpid(r->pid, nullptr, 0);
        }
        fs::remove_all(scratch, ec);
        return 2;
      }
      running.push_back(&p);
    }
    bool any = false;
    for (size_t k = 0; k < running.size();) {
      Play& p = *running[k];
      int status = 0;
      pid_t got = waitpid(p.pid, &status, WNOHANG);
      if (got == 0 && std::chrono::duration<double>(SteadyClock::now() - p.started).count() > kWallSecondsLimit) {
        kill(p.pid, SIGKILL);
        p.killed = true;
        got = waitpid(p.pid, &status, 0);
      }
      if (got == 0) {
        ++k;
        continue;
      }
      Collect(p, status);
      if (p.outcome != Outcome::Won) FindReplay(p, request.contentDigest);
      wins += p.outcome == Outcome::Won;
      failed += p.outcome != Outcome::Won && p.outcome != Outcome::Lost;
      ++done;
      any = true;
      running.erase(running.begin() + static_cast<long>(k));
    }
    if (any) progress.Show(done, wins, failed);
    else std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }

  std::map<std::string, std::string> replays;
  for (const Play& p : plays)
    if (p.replay)
      if (auto text = Files::ReadAll((p.dir / "replay.json").string())) replays[ReplayName(p)] = *text;
  fs::remove_all(scratch, ec);

  if (!request.part && request.shards == 1) return WriteReport(request, levels, plays, replays, content, assetsDir);
  // A shard keeps every replay of a play not won: whether its level fails is known only once
  // the shards are merged.
  const std::string part = (out / PartName(request.shard, request.shards)).string();
  if (Result<void> r = WriteOutputText(part, PartText(request, levels, plays)); !r) {
    std::cerr << "fizzwhirl: --playtest-out: " << r.Error() << "\n";
    return 2;
  }
  if (const Result<void> written = WriteReplays(out, replays); !written) {
    std::cerr << "fizzwhirl: --playtest-out: " << written.Error() << "\n";
    return 2;
  }
  std::cerr << "playtest: shard " << request.shard << " of " << request.shards << ": " << wins << " of "
            << plays.size() << " plays won; part in " << part << "\n";
  return 0;
}

}  // namespace fw
