// Fizzwhirl: a casual physics puzzle game. See README.md for the command line.
#include "app/App.h"
#include "app/Options.h"

int main(int argc, char** argv) {
  fw::Options options;
  if (auto status = fw::ParseOptions(argc, argv, options)) return *status;
  return fw::RunGame(options);
}
