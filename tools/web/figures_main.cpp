// The performance figures of one frame, run in the page (tools/web/figures.mjs prints them):
// the game's frame against a bare Box2D step of the same bodies, both compiled for the browser.
#include <cstdio>
#include <string>

#include "Figures.h"

int main(int argc, char** argv) {
  const std::string filter = argc > 1 ? argv[1] : "frame";
  const bool within = fw::bench::RunFigures(filter);
  std::printf("figures done: %s\n", within ? "within budget" : "over budget");
  return within ? 0 : 1;
}
