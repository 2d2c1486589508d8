// The playtest's progress on standard error: a bar redrawn in place on a terminal, a line
// every tenth of the plays in a log file.
#pragma once

#include <cstddef>

namespace fw::playtest {

class ProgressBar {
 public:
  explicit ProgressBar(size_t total);
  void Show(size_t done, int wins, int failing);

 private:
  size_t total_;
  bool tty_;
  int lastTenth_ = -1;
};

}  // namespace fw::playtest
