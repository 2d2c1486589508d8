// What the game shows, as JSON, for tools that drive it from outside (the browser test reads
// it through the page): the scene, the open panel and its button, the bubbles on the board
// and the groups a tap would collect, all in screen pixels, and the counters of the run.
#pragma once

#include <string>

namespace fw {

std::string StateReport();

}  // namespace fw

// The same report for the page's script; the text stays valid until the next call.
extern "C" const char* fizz_state();
