// Every level proven winnable: a winning replay of each level kept with the content, as
// proofs/level-NNN.replay (NNN its position from 1, three digits or more). A proof is judged by
// whether its play still wins the level, so that it outlives changes elsewhere in the content.
#pragma once

#include <string>

#include "app/Options.h"
#include "levels/GameContent.h"

namespace fw {

std::string ProofPath(const std::string& contentDir, int level);

// --prove-levels: for each level without a proof, the autoplay player's plays on the playtest's
// seeds, in order, until one wins; its replay becomes the proof. 0 when every level has one,
// 1 naming the levels no play won, 2 when something cannot be written or run.
int ProveLevels(const Content& content, const std::string& contentDir, const std::string& contentDigest);

// --check-proofs: every level's proof played back headless, each in a process of its own.
// 0 when all win; 1 naming each level without a proof or whose proof no longer wins; 2 when a
// proof cannot be played at all.
int CheckProofs(const Content& content, const std::string& contentDir);

}  // namespace fw
