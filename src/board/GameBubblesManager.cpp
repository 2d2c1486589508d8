/*
 * Serves catalogue entries through a map of pointers into the owned list, and holds the one
 * generator that Extensions::Shuffle reseeds, so equal seeds deal equal orders.
 */
#include "board/GameBubblesManager.h"

#include <random>

#include "platform/Render.h"

namespace fw {

void GameBubblesManager::Awake() {
  CreateBubbleDictionary();
  Object().KeepAcrossLoads();
}

void GameBubblesManager::CreateBubbleDictionary() {
  bubblesDictionary.clear();
  for (const GameBubble& b : bubbles) bubblesDictionary.emplace(b.type, &b);  // the first of a kind wins
}

void GameBubblesManager::Serve(std::vector<GameBubble> entries) {
  bubbles = std::move(entries);
  // The map still points into the replaced entries, so it must be rebuilt before the next lookup.
  CreateBubbleDictionary();
}

const GameBubble& GameBubblesManager::GetBubble(BubbleType type) const {
  auto it = bubblesDictionary.find(type);
  if (it != bubblesDictionary.end()) return *it->second;
  auto blue = bubblesDictionary.find(BubbleType::Blue);
  if (blue != bubblesDictionary.end()) return *blue->second;
  static const GameBubble kNone{};  // content checks forbid a catalogue without Blue
  return kNone;
}

void Extensions::SetTransparency(SpriteRenderer& sp, float alpha) { sp.color = sp.color.WithAlpha(alpha); }

namespace {
std::mt19937& Rng() {
  static std::mt19937 rng(5489u);
  return rng;
}
}  // namespace

void Extensions::SeedRng(int seed) { Rng().seed(static_cast<unsigned>(seed)); }
void Extensions::ResetRng() { Rng().seed(5489u); }
unsigned Extensions::NextRng(unsigned bound) {
  // The high half of the 64-bit product scales a 32-bit draw to 0 through bound - 1: a draw of
  // 2147483648 with bound 6 gives 3.
  return static_cast<unsigned>((static_cast<uint64_t>(Rng()()) * bound) >> 32);
}

}  // namespace fw
