// First-play tips and the idle hint. On a level that brings in an idea (tips.json), once the
// level is in play and the board has settled, a one-line card comes up and a hand points at
// what to tap; the player's first press takes it away and it never shows again for this player.
// That press is not swallowed: it reaches the board as any press does, so a tap on the group
// the hand shows collects it and a tap anywhere else only dismisses the tip.
// Later, after a while without a press, a group worth tapping pulses until the next press.
#pragma once

#include <optional>
#include <vector>

#include "content/Tip.h"
#include "platform/Math.h"
#include "platform/Render.h"
#include "platform/Scene.h"

namespace fw {

class Bubble;
class GameManager;
class PoolingManager;

class TipController : public Component {
 public:
  // The scene it reads, set up when it is built; the pools outlive it.
  GameManager* gameManager = nullptr;
  PoolingManager* pool = nullptr;
  static constexpr float kShowAfterSeconds = 1.0f;  // of play, and the board at rest
  static constexpr float kShowAtTheLatest = 3.0f;   // a board that keeps moving has it then
  static constexpr float kIdleSeconds = 6.0f;       // without a press before the hint
  static constexpr int kMergeGroup = 4;

  explicit TipController(std::vector<AuthoredTip> tips) : tips_(std::move(tips)) {}
  void Update() override;

  // What the hand points at for `target` on the board as it is, in world units; none when
  // the board holds nothing of the kind and no group either.
  std::optional<Vec2> FindTarget(TipTarget target) const;
  // The group the idle hint shows: the largest group of a colour a goal still asks for, else
  // the largest group; empty when no tap collects two.
  std::vector<Bubble*> HintGroup() const;

  bool Showing() const { return showing_; }
  const AuthoredTip* ShownTip() const { return showing_ ? tip_ : nullptr; }
  bool Hinting() const { return !hint_.empty(); }

  // Built with the scene.
  SceneObject* card = nullptr;
  UIText* cardText = nullptr;
  SceneObject* hand = nullptr;

 private:
  bool InPlay() const;
  void FindLevelTip();
  void Show();
  void Dismiss();
  void ClearHint();
  void UpdateHint();

  std::vector<AuthoredTip> tips_;
  const AuthoredTip* tip_ = nullptr;  // this level's tip, not seen yet
  bool showing_ = false;
  bool lookedUp_ = false;
  float playedFor_ = 0;
  float idleFor_ = 0;
  float targetCanvasY_ = 0;  // where the hand points, for its bob
  std::vector<Ref<Bubble>> hint_;
  std::vector<ObjRef> rings_;
};

// The card, the hand and the controller on a canvas of their own.
TipController& BuildTips(std::vector<AuthoredTip> tips);

}  // namespace fw
