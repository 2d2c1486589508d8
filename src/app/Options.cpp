#include "app/Options.h"

#include <CLI/CLI.hpp>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <regex>

namespace fw {

std::string DefaultDataDir() {
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return std::string(xdg) + "/fizzwhirl";
  if (const char* home = std::getenv("HOME"); home && *home) return std::string(home) + "/.local/share/fizzwhirl";
  return ".fizzwhirl";
}

std::optional<int> ParseOptions(int argc, char** argv, Options& out) {
  CLI::App app{"Fizzwhirl: pop and merge bubbles, open the padlocks, bring the treasure down."};
  app.name("fizzwhirl");
  std::string window;
  uint64_t seed = 0;
  bool version = false;
  app.add_flag("--headless", out.headless, "no window; simulated time as fast as possible");
  app.add_option("--data-dir", out.dataDir, "private storage (UserData.json, preferences.json, ...)");
  app.add_option("--content", out.contentDir, "authored content folder (levels.json, maps/, bubbles.json)");
  auto* seedOpt = app.add_option("--seed", seed, "seed of the shared random generator");
  app.add_flag("--autoplay", out.autoplay, "the built-in player plays");
  app.add_option("--plays", out.plays, "quit after N plays have ended")->check(CLI::PositiveNumber);
  app.add_option("--seconds", out.seconds, "quit after S seconds of game time")->check(CLI::PositiveNumber);
  app.add_option("--screenshot", out.screenshot, "write a PNG of the last frame");
  app.add_option("--window", window, "window or screenshot size WxH (default 540x960)");
  app.add_flag("--stats", out.stats, "print frame statistics on standard error at exit");
  app.add_flag("--mute", out.mute, "no sound");
  app.add_option("--playtest", out.playtest, "play every level N times headless and write a report")
      ->check(CLI::PositiveNumber);
  app.add_option("--playtest-out", out.playtestOut, "folder for playtest.md and playtest.png");
  app.add_option("--playtest-levels", out.playtestLevels, "playtest only these levels (e.g. 1,4,7)")
      ->delimiter(',')
      ->check(CLI::PositiveNumber);
  // Set by the playtest on the games it starts; not for people.
  app.add_option("--playtest-summary", out.playtestSummary)->group("");
  // Used by tools/screens.sh to stop the built-in player where a picture is taken; not for people.
  app.add_option("--autoplay-taps", out.autoplayTaps)->group("")->check(CLI::NonNegativeNumber);
  app.add_flag("--autoplay-hold", out.autoplayHold)->group("");
  app.add_flag("--version", version, "print the version and exit");
  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp&) {
    std::cout << app.help();
    return 0;
  } catch (const CLI::ParseError& e) {
    std::cerr << "fizzwhirl: " << e.what() << "\n\n" << app.help();
    return 2;
  }
  if (version) {
    std::cout << "Fizzwhirl " << FIZZ_VERSION << "\n";
    return 0;
  }
  if (*seedOpt) out.seed = seed;
  if (!window.empty()) {
    static const std::regex re("^([0-9]{2,5})x([0-9]{2,5})$");
    std::smatch m;
    if (!std::regex_match(window, m, re) || std::stoi(m[1]) < 64 || std::stoi(m[2]) < 64 ||
        std::stoi(m[1]) > 8192 || std::stoi(m[2]) > 8192) {
      std::cerr << "fizzwhirl: --window: expected WxH between 64x64 and 8192x8192, got '" << window << "'\n\n"
                << app.help();
      return 2;
    }
    out.width = std::stoi(m[1]);
    out.height = std::stoi(m[2]);
    out.windowGiven = true;
  }
  if (out.dataDir.empty()) out.dataDir = DefaultDataDir();
  return std::nullopt;
}

}  // namespace fw
