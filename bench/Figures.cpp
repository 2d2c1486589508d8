// The table of figures, the paired measuring, and the choice of the levels measured.
#include "Figures.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "BenchGame.h"
#include "app/GameScene.h"
#include "board/Bubble.h"
#include "board/BubbleController.h"
#include "core/GameManager.h"
#include "levels/LevelManager.h"
#include "levels/Map.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/Physics.h"
#include "pool/PoolingManager.h"

namespace fw::bench {

// Benchmark functions register themselves in one shared list, and a run sorts that list, calls the
// functions whose names match, and lets each append rows to a table whose printing also decides
// pass or fail. The list is a function-local static, so registrations made during static
// initialisation of other source files find it constructed whatever the order. The timing helpers
// work on medians, and the smoke flag, which has to be set before a run, cuts rounds and relaxes
// the judging. The level pickers play every shipped level once and cache the outcome.
std::vector<FigureEntry>& Figures() {
  static std::vector<FigureEntry> figures;
  return figures;
}

// Returns the order only so that a namespace-scope constant can be initialised with the call,
// which makes the registration happen before main.
int RegisterFigure(int order, const char* name, FigureFn fn) {
  Figures().push_back({order, name, fn});
  return order;
}

namespace {
bool gSmoke = false;
}  // namespace

void SetSmoke(bool smoke) { gSmoke = smoke; }
bool Smoke() { return gSmoke; }

bool FigureTable::Print() const {
  bool ok = true;
  std::printf("\n| figure | measured | budget | within |\n|---|---|---|---|\n");
  bool guides = false;
  for (const FigureRow& r : rows_) {
    const char* within = !r.within ? "-"
                         : r.guide ? (*r.within ? "(yes)" : "(no)")
                                   : (*r.within ? "yes" : "NO");
    // A smoke run judges only exact rows and "n/a". A timing row at 1.70 against a budget of 1.50
    // still prints NO there, but leaves the result true.
    const bool judged = !gSmoke || r.exact || r.measured == "n/a";
    if (judged && ((r.within && !*r.within && !r.guide) || (gSmoke && r.measured == "n/a"))) ok = false;
    guides = guides || (r.within && r.guide);
    std::printf("| %s | %s | %s | %s |\n", r.figure.c_str(), r.measured.c_str(),
                r.budget.empty() ? "-" : r.budget.c_str(), within);
  }
  std::printf("\n");
  if (guides)
    std::printf("Within in parentheses: absolute units, a guide that fails nothing on a busy machine.\n\n");
  if (gSmoke)
    std::printf(
        "A smoke run: few rounds, and only the counts and checks (and a figure not computed) can fail "
        "it.\n\n");
  for (const FigureRow& r : rows_)
    if (!r.notes.empty()) std::printf("- %s: %s\n", r.figure.c_str(), r.notes.c_str());
  std::fflush(stdout);
  return ok;
}

bool RunFigures(const std::string& filter) {
  // Sorts a copy; the stable sort keeps registration order among figures that share a number.
  auto figures = Figures();
  std::stable_sort(figures.begin(), figures.end(),
                   [](const FigureEntry& a, const FigureEntry& b) { return a.order < b.order; });
  FigureTable table;
  for (const FigureEntry& f : figures) {
    // A substring match: "ra" would run both "frame" and "draw".
    if (!filter.empty() && std::string(f.name).find(filter) == std::string::npos) continue;
    std::fprintf(stderr, "figures: %s ...\n", f.name);
    const auto t0 = Clock::now();
    f.fn(table);
    std::fprintf(stderr, "figures: %s took %.1f s\n", f.name, SecondsSince(t0));
  }
  return table.Print();
}

double SecondsSince(Clock::time_point t0) { return std::chrono::duration<double>(Clock::now() - t0).count(); }

// Takes its values by copy because it sorts them. An even count averages the middle two, so 1, 2,
// 4, 10 gives 3; an empty list gives 0.
double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  return n % 2 ? v[n / 2] : 0.5 * (v[n / 2 - 1] + v[n / 2]);
}

Paired Interleave(int rounds, int batch, const std::function<void()>& a, const std::function<void()>& b) {
  if (gSmoke) rounds = std::min(rounds, 3);
  std::vector<double> as, bs, ratios;
  for (int r = 0; r < rounds; ++r) {
    // Alternate which goes first, so that neither always runs on a warmer cache.
    double ta = 0, tb = 0;
    for (int k = 0; k < 2; ++k) {
      const bool aFirst = (r + k) % 2 == 0;
      const auto t0 = Clock::now();
      for (int i = 0; i < batch; ++i) aFirst ? a() : b();
      const double t1 = SecondsSince(t0);
      (aFirst ? ta : tb) = t1;
    }
    as.push_back(ta / batch);
    bs.push_back(tb / batch);
    ratios.push_back(tb > 0 ? ta / tb : 0);
  }
  // The ratio is the median of each round's own ratio, not the quotient of the two medians. Rounds
  // of 2/1, 3/3 and 8/2 give 2, while the medians 3 and 2 would give 1.5.
  return {Median(as), Median(bs), Median(ratios)};
}

std::string Fixed(double v, int digits) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*f", digits, v);
  return buf;
}

std::string Micros(double seconds) {
  const double us = seconds * 1e6;
  return Fixed(us, us < 10 ? 2 : 1) + " us";
}

namespace {

struct LevelSize {
  int level = 0, bubbles = 0, bodies = 0;
  bool chain = false, spreads = true;
};

// The pour has spread when no two bubbles share a centre: Box2D never separates circles that
// lie exactly on top of each other.
bool PourSpreads() {
  std::vector<Vec2> at;
  for (const Ref<Bubble>& ref : BuiltScene().pool->Bubbles())
    if (Bubble* b = ref.Get()) at.push_back(b->Object().Position().xy());
  // Sorting by x, then y, puts equal centres side by side, so comparing neighbours is enough.
  std::sort(at.begin(), at.end(), [](Vec2 p, Vec2 q) { return p.x != q.x ? p.x < q.x : p.y < q.y; });
  return std::adjacent_find(at.begin(), at.end()) == at.end();
}

// The first call starts level after level and so replaces the current scene; a caller must ask for
// its level before setting up the board it measures.
const std::vector<LevelSize>& LevelSizes() {
  static std::vector<LevelSize> sizes;
  if (!sizes.empty()) return sizes;
  for (int level = 1; level <= ShippedLevelCount(); ++level) {
    StartLevel(level);
    LevelSize s;
    s.level = level;
    // Sizes are read before the 600 frames below, so they describe the level at its start.
    s.bubbles = BuiltScene().game->bubbleController->BubblesOnBoard();
    s.bodies = Physics::BodyCount();
    LevelManager* lm = BuiltScene().levels;
    if (Map* map = lm->GetMap(lm->CurrentMapIndex())) s.chain = !map->GetChains().empty();
    for (int i = 0; i < 600; ++i) Engine::StepFrame();
    s.spreads = PourSpreads();
    if (!s.spreads)
      std::fprintf(stderr, "figures: level %d: its bubbles stay piled on one point where they are poured\n",
                   level);
    sizes.push_back(s);
  }
  return sizes;
}

int Pick(bool needChain) {
  const LevelSize* best = nullptr;
  for (const LevelSize& s : LevelSizes()) {
    if (needChain && (!s.chain || !s.spreads)) continue;
    // Strict comparisons leave the earlier, lower-numbered level in place on a full tie.
    if (!best || s.bubbles > best->bubbles || (s.bubbles == best->bubbles && s.bodies > best->bodies))
      best = &s;
  }
  return best ? best->level : 1;
}

}  // namespace

int FullestLevel() {
  static const int level = Pick(false);
  return level;
}

int FullestLevelWithChain() {
  static const int level = Pick(true);
  return level;
}

std::string SelfDir() {
  std::error_code ec;
  return std::filesystem::read_symlink("/proc/self/exe", ec).parent_path().string();
}

// The first argument must be a path to the binary, as execv does not search PATH.
double RunProcess(const std::vector<std::string>& args, const std::string& errorFile) {
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  const auto t0 = Clock::now();
  const pid_t pid = fork();
  if (pid == 0) {
    const int null = open("/dev/null", O_WRONLY);
    const int err = errorFile.empty() ? null : open(errorFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (null >= 0) dup2(null, 1);
    if (err >= 0) dup2(err, 2);
    execv(argv[0], argv.data());
    // Reached only when execv fails. _exit skips the static destructors inherited from the parent,
    // which would remove the run's temporary folder, and 127 makes the parent return -1.
    _exit(127);
  }
  int status = 0;
  if (pid < 0 || waitpid(pid, &status, 0) < 0) return -1;
  const double s = SecondsSince(t0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? s : -1;
}

}  // namespace fw::bench
