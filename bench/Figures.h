// The performance figures, printed as a table against their budgets. A budget that fails the
// run is on a ratio measured within one run, or on a count: the machines are shared and noisy,
// so a row in absolute units (game seconds per wall second, milliseconds) is printed against
// a guide and never fails the run.
#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace fw::bench {

struct FigureRow {
  std::string figure;
  std::string measured;
  std::string budget;          // empty: reported, no budget
  std::optional<bool> within;  // empty when there is no budget
  std::string notes;           // what the ratio was made of
  bool guide = false;          // absolute units: the budget is a guide, missing it fails nothing
  bool exact = false;          // a count or a check, the same on every machine: fails even a smoke run
};

class FigureTable {
 public:
  void Add(FigureRow row) { rows_.push_back(std::move(row)); }
  const std::vector<FigureRow>& Rows() const { return rows_; }
  // A Markdown table, then one note per row; false when a figure misses a budget that is not
  // a guide.
  bool Print() const;

 private:
  std::vector<FigureRow> rows_;
};

// A figure: fills one or more rows of the table.
using FigureFn = void (*)(FigureTable&);
struct FigureEntry {
  int order;
  const char* name;
  FigureFn fn;
};
std::vector<FigureEntry>& Figures();
// Adds a figure at static initialisation; runs in `order`.
int RegisterFigure(int order, const char* name, FigureFn fn);

// Runs every registered figure whose name contains `filter` (all when empty).
bool RunFigures(const std::string& filter);

// A smoke run (--smoke): every figure computed once, with few rounds, and only what is the same
// on every machine judged: an exact row off its budget, or a figure that could not be computed
// ("n/a"), fails it; no timing budget does, as a test on a busy machine must not.
void SetSmoke(bool smoke);
bool Smoke();

// ---- measuring ----

using Clock = std::chrono::steady_clock;
double SecondsSince(Clock::time_point t0);

// Runs a and b in turns, `rounds` times, `batch` calls each: the median seconds per call of
// each, and the median over the rounds of a's time over b's. Taking turns puts both under the
// same load; the median of the rounds drops the ones another process disturbed.
struct Paired {
  double a = 0, b = 0, ratio = 0;
};
Paired Interleave(int rounds, int batch, const std::function<void()>& a, const std::function<void()>& b);

double Median(std::vector<double> v);
std::string Fixed(double v, int digits = 2);
std::string Micros(double seconds);  // "12.3 us"

// ---- processes ----

// The folder of this benchmark binary, where the game binary is built beside it.
std::string SelfDir();
// Wall seconds from fork to the child's exit; negative when it failed. Standard output is
// dropped; standard error goes to errorFile, when given, else it is dropped too.
double RunProcess(const std::vector<std::string>& args, const std::string& errorFile = "");

// ---- levels ----

// The shipped level with the most bubbles on the board at its start (then the most bodies,
// then the lowest number).
int FullestLevel();
// The fullest level whose current map hangs a chain (a padlock to burst), whose pour spreads.
int FullestLevelWithChain();

}  // namespace fw::bench
