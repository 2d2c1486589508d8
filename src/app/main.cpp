// Fizzwhirl: a casual physics puzzle game. See README.md for the command line.
#include <exception>
#include <iostream>

#include "app/App.h"
#include "app/Options.h"

int main(int argc, char** argv) {
  // The edges report their faults as results; this is the last net for one that slipped
  // through (a file-system or allocation failure in a library call), so that it ends the run
  // with a message and the status of a bad argument instead of an abort. What was saved before
  // stays saved: every write is a whole file renamed into place.
  try {
    fw::Options options;
    if (auto status = fw::ParseOptions(argc, argv, options)) return *status;
    return fw::RunGame(options);
  } catch (const std::exception& e) {
    std::cerr << "fizzwhirl: stopped on an unexpected error: " << e.what() << "\n";
  } catch (...) {
    std::cerr << "fizzwhirl: stopped on an unexpected error\n";
  }
  return 2;
}
