/*
 * Draws how many plays are done as a text bar on standard error, deciding once, at construction,
 * between a terminal and a log file.
 */
#include "playtest/ProgressBar.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <string>

namespace fw::playtest {

ProgressBar::ProgressBar(size_t total) : total_(total), tty_(isatty(STDERR_FILENO) != 0) {}

void ProgressBar::Show(size_t done, int wins, int failing) {
  // Of 250 plays, 24 done give tenth 0 and 25 give 1; the max avoids dividing by zero for an empty
  // plan.
  const int tenth = static_cast<int>(done * 10 / std::max<size_t>(1, total_));
  if (!tty_ && tenth == lastTenth_ && done != total_) return;  // a log file gets a line per 10 %
  lastTenth_ = tenth;
  constexpr int kWidth = 30;
  const int filled = static_cast<int>(done * kWidth / std::max<size_t>(1, total_));
  std::string bar(static_cast<size_t>(filled), '#');
  bar.resize(kWidth, '.');
  std::fprintf(stderr, "%splaytest [%s] %zu/%zu plays, %d won%s%s", tty_ ? "\r" : "", bar.c_str(), done,
               total_, wins, failing ? (", " + std::to_string(failing) + " failed").c_str() : "",
               tty_ ? "" : "\n");
  // Ends the redrawn line, so that later output starts below it.
  if (tty_ && done == total_) std::fputc('\n', stderr);
  std::fflush(stderr);
}

}  // namespace fw::playtest
