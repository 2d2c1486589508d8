// First-play tips and the idle hint; what they point at is read off the board in ui/TipSight.h.
// On a level that brings in an idea (tips.json), once the level is in play and the board has
// settled, a one-line card comes up with a guided move: the board is dimmed but for one group,
// the one the idea is about, and a fingertip rests on it. Only that group can be tapped; a
// press anywhere else on the board lands on the dimmer and changes nothing, so a missed tap
// costs nothing and the tip stays. The pause button stays in reach above the dimmer, and a
// pause hides the guide until play resumes. The tip is seen, for good, once the taught move is
// made: a press that reaches the lit group, which then goes down the board's own tap path like
// any other. Later, after a while without a press, a group worth tapping pulses until the next
// press.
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
  // The card's centre below the top edge: under the bar and the pause button under it.
  static constexpr float kCardDrop = 262;

  explicit TipController(std::vector<AuthoredTip> tips) : tips_(std::move(tips)) {}
  void Update() override;

  // The group a guided move for `target` lights on the board as it is: a group of a colour
  // some goal asks for where there is one, or the explosive bubble alone. Empty when the board
  // holds nothing the tip can be about yet (an explosive tip before any explosive bubble).
  std::vector<Bubble*> TargetGroup(TipTarget target) const;
  // Where the fingertip rests for `target`, in world units: the lit group's highest bubble.
  std::optional<Vec2> FindTarget(TipTarget target) const;
  // The group the idle hint shows: the largest group of a colour a goal still asks for, else
  // the largest group; empty when no tap collects two.
  std::vector<Bubble*> HintGroup() const;

  bool Showing() const { return showing_; }
  const AuthoredTip* ShownTip() const { return showing_ ? tip_ : nullptr; }
  bool Hinting() const { return !hint_.empty(); }
  // The guide on screen now: the dimmer up, the group lit (not while paused).
  bool Guiding() const { return showing_ && !hidden_; }
  // The bubbles lit now, and where the fingertip is, in world units.
  std::vector<const Bubble*> LitBubbles() const;
  std::optional<Vec2> Fingertip() const;
  // Presses that landed on the dimmer while the guide was up.
  int MissedPresses() const { return missed_; }
  // Whether a press at this canvas point reaches the board through the dimmer: it would pick a
  // lit bubble.
  bool InHole(Vec2 canvasPoint) const;

  // Built with the scene.
  SceneObject* card = nullptr;
  UIText* cardText = nullptr;
  SceneObject* hand = nullptr;  // in the world, over the dimmer: it follows the camera
  SceneObject* dim = nullptr;   // canvas: the dimmer, a blocker with the lit group as its hole
  UIImage* dimShade = nullptr;  // the dimmer's own components, sized on every frame it is up
  UIButton* dimBlocker = nullptr;

 private:
  bool InPlay() const;
  bool Paused() const;
  void FindLevelTip();
  bool Show();
  void Hide();
  void Dismiss();
  void SetGuideVisible(bool visible);
  bool RefreshGroup();
  bool RefreshGroupNow();
  void PlaceGuide();
  void PlaceLitPadlock();
  void ClearHint();
  void UpdateHint();

  std::vector<AuthoredTip> tips_;
  const AuthoredTip* tip_ = nullptr;  // this level's tip, not seen yet
  bool showing_ = false;
  bool hidden_ = false;  // showing, but the guide is put away for the pause
  bool lookedUp_ = false;
  float playedFor_ = 0;
  float idleFor_ = 0;
  float nudge_ = 0;  // seconds left of the hand's nudge after a missed press
  int missed_ = 0;
  std::vector<Ref<Bubble>> lit_;
  // The lit group is read again when bubbles came, went or changed kind, and otherwise a few
  // times a second while the heap moves: a flood fill on every frame of a moving heap costs
  // more than the rest of the game's frame, and the guide follows the lit bubbles every frame.
  static constexpr float kRefreshSeconds = 0.2f;
  uint64_t litAt_ = ~uint64_t{0};
  float sinceLit_ = 0;
  Ref<Bubble> pointAt_;            // the bubble the fingertip must rest on, when it is not the highest
  std::vector<ObjRef> litCopies_;  // one per lit bubble, drawn over the dimmer
  std::vector<SpriteRenderer*> litRenderers_;  // each copy's renderer, alive while its copy is
  ObjRef litPadlock_;                          // the padlock a padlock tip is about, over the dimmer
  std::vector<Ref<Bubble>> hint_;
  std::vector<ObjRef> rings_;
};

// The card, the dimmer, the hand and the controller.
TipController& BuildTips(std::vector<AuthoredTip> tips);

}  // namespace fw
