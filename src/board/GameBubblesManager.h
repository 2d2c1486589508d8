// The bubble catalogue: what each kind of bubble looks like and which template makes it.
// Made once, with the pools, and kept across scene loads; the pools hand it on.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "content/Vocabulary.h"
#include "platform/Math.h"
#include "platform/Scene.h"

namespace fw {

struct GameBubble {
  BubbleType type = BubbleType::Blue;
  int sprite = -1;           // sprite id in the sprite library
  std::string templateName;  // object template a pool instantiates for this kind
  std::string popParticleObject;
  Color color;
};

class GameBubblesManager : public Component {
 public:
  explicit GameBubblesManager(std::vector<GameBubble> entries) : bubbles(std::move(entries)) {}
  void Awake() override;

  // The entry for type; the Blue entry when the catalogue has none for it.
  const GameBubble& GetBubble(BubbleType type) const;
  // The catalogue of the content loaded again (--watch): bubbles take their looks from it as
  // they come to the board. Nothing keeps an entry past the call that asked for it.
  void Serve(std::vector<GameBubble> entries);

 private:
  void CreateBubbleDictionary();
  std::vector<GameBubble> bubbles;
  std::map<BubbleType, const GameBubble*> bubblesDictionary;
};

// Small helpers shared by the game's code.
class Extensions {
 public:
  static void SetTransparency(class SpriteRenderer& sp, float alpha);
  template <class T>
  static void Shuffle(std::vector<T>& list, int seed);
  static void ResetRng();

 private:
  static unsigned NextRng(unsigned bound);
  static void SeedRng(int seed);
};

template <class T>
void Extensions::Shuffle(std::vector<T>& list, int seed) {
  SeedRng(seed);
  size_t n = list.size();
  while (n > 1) {
    const size_t k = NextRng(static_cast<unsigned>(n));
    --n;
    std::swap(list[k], list[n]);
  }
}

}  // namespace fw
