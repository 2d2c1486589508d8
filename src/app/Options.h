// The command line of the game.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace fw {

struct Options {
  bool headless = false;
  std::string dataDir;
  std::string contentDir;
  std::optional<uint64_t> seed;
  bool autoplay = false;
  int plays = 0;       // 0: no limit
  double seconds = 0;  // 0: no limit
  std::string screenshot;
  int width = 540, height = 960;
  bool windowGiven = false;  // --window was on the command line
  bool stats = false;
  bool mute = false;
  bool traceState = false;  // a line on standard error at every change of screen, for window tests
  std::string showcase;     // map, pause, settings, win: get there, then quit (for --screenshot)
  int playtest = 0;         // plays per level for the playtest report
  std::string playtestOut = "docs";
  std::vector<int> playtestLevels;            // empty: every level
  std::string playtestSummary;                // hidden: where a playtest child writes how its play went
  long playtestParent = 0;                    // hidden: the playtest that started this play
  int playtestShard = 1, playtestShards = 1;  // --playtest-shard K/N
  bool playtestPart = false;                  // --playtest-shard given: write a part, even for 1/1
  std::vector<std::string> playtestMerge;     // the folders of the shards' parts
  bool playtestContract = false;              // the autoplay player alone, the bands held
  bool proveLevels = false;                   // make the missing winning replays of the content's levels
  bool checkProofs = false;                   // play every level's winning replay back, it must still win
  std::string proof;                          // hidden: play this winning replay back and judge it by its win
  bool watch = false;                         // reload the content when a file of it changes
  std::string record;                         // write a replay of this run there
  std::string replay;                         // play this replay back and check it
  std::string checkContent;   // check this content folder as strictly as an author should, then exit
  std::string verifyReplays;  // check every replay of this folder, headless
  std::string sharePage =
      "http://127.0.0.1:8000/";   // the page a challenge link made here opens (./play --web)
  int autoplayTaps = -1;          // hidden, for tools/screens.sh: the built-in player's last tap
  bool autoplayCareless = false;  // hidden, for the playtest: the built-in player taps at random
  bool autoplayShare = false;     // hidden, for the tests of links: the built-in player shares each win
  bool autoplayHold = false;      // hidden, for tools/screens.sh: leave the game-over panel open
  int bodyDigests = 0;            // every N frames, the bodies' digest on standard error
  int editor = 0;                 // open the level editor on this level (0: the game)
};

// Parses argv. Returns an exit status when the program should stop at once (0 after --help or
// --version, 2 after a usage error with the message printed), nullopt to go on.
std::optional<int> ParseOptions(int argc, char** argv, Options& out);

std::string DefaultDataDir();

}  // namespace fw
