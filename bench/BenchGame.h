// What the benchmarks share: a headless game scene on the shipped content at a chosen level,
// started past its start panel, with the engine reset between uses.
#pragma once

#include <string>

namespace fw {

struct Content;

namespace bench {

// The shipped content, loaded once.
const Content& ShippedContent();
int ShippedLevelCount();

// A fresh engine and data directory, the game registered, the "Game" scene on `level`.
// pressPlay: the start panel's button is pressed in the first frame.
void StartLevel(int level, bool pressPlay = true, unsigned seed = 3);
// Steps frames until the board is settled (or maxFrames have passed); the frames stepped.
int SettleBoard(int maxFrames = 1800);
// A fresh folder inside the run's own temporary folder, which goes with all it holds when the
// benchmarks end (normally or by exit), so a run leaves nothing behind.
std::string TempDir(const char* name = "data");

}  // namespace bench
}  // namespace fw
