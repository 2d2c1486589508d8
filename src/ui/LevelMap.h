// The level map: a winding path of level stones from level 1 at the bottom upwards, each in
// the state the player record gives it (locked, unlocked, completed with its best stars), the
// level the next play starts ringed, and the stars collected at the top. It scrolls by drag or wheel; a tap
// on a level that can be played starts it behind the loading curtain.
#pragma once

#include <string>
#include <vector>

#include "platform/Scene.h"
#include "progress/BoosterStore.h"

namespace fw {

class GameManager;
class UIButton;
class UIImage;
class UIText;

enum class LevelState { Locked, Unlocked, Completed };

// The state a level is shown in: completed or unlocked as the record says; the frontier is
// always playable, whatever the record lost.
LevelState LevelStateOf(int level, int frontier);

class LevelMapController : public Component {
 public:
  GameManager* gameManager = nullptr;         // wired with the scene
  static constexpr float kNodeSpacing = 128;  // canvas pixels between two levels, upwards
  static constexpr float kPathSwing = 150;    // how far the path winds from the middle
  static constexpr float kDragSlop = 14;      // a press that moves further is a drag, not a tap
  static constexpr float kWheelStep = 90;

  ObjRef content;  // the scrolled path; its children are the stones
  ObjRef header;   // kept at the top edge, whatever the window's height
  Ref<UIText> starsText;
  Ref<UIButton> closeButton;
  Ref<UIButton> backdrop;
  Ref<UIText> lockedNote;  // under the header, for a moment after a tap on a locked level
  static constexpr float kLockedNoteSeconds = 1.8f;
  ObjRef footer;  // kept at the bottom edge: the boosters held, and the stars of the next
  Ref<UIText> boosterText;
  Ref<UIText> boosterNote;

  void Update() override;

  void Open();
  void Close();
  bool IsOpen() const;
  // Starts `level` behind the curtain, when it can be played; false for a locked one.
  bool Pick(int level);
  float Scroll() const { return scroll_; }
  // The canvas y of a level's stone with the path scrolled to `scroll`.
  float StoneY(int level, float scroll) const;

  // "Boosters: BLAST 1 · SHUFFLE 0", and "New: BLAST! Next at 12 stars".
  static std::string BoosterLine();
  static std::string BoosterNote(const std::vector<Booster>& earnedNow);
  // A burst of confetti over a canvas node (the win panel, the last level's card).
  static void BurstConfetti(const SceneObject* over);

 private:
  void Build(int levels, int frontier);
  void ApplyScroll();
  void ShowLockedNote(bool show);
  float MaxScroll() const;

  int levels_ = 0;
  float scroll_ = 0;
  bool dragging_ = false, dragged_ = false;
  float dragStartY_ = 0, dragStartScroll_ = 0;
  bool picked_ = false;
  float noteFor_ = 0;  // real seconds the locked note still shows
};

}  // namespace fw
