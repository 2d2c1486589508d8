/*
 * Draws the map of levels as a winding path of stones, scrolls it, and starts the level that is
 * tapped. Open activates the object and has Build make all stones anew from the stored progress,
 * then ApplyScroll places them. From then on Update turns wheel and drag into scroll_, limited by
 * MaxScroll. A stone's tap reaches Pick, which relies on the drag flags that Update keeps and on
 * picked_, which Open clears. The confetti burst stands apart and needs only a place to start
 * from.
 */
#include "ui/LevelMap.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "core/GameManager.h"
#include "levels/LevelManager.h"
#include "platform/Audio.h"
#include "platform/Input.h"
#include "platform/Render.h"
#include "platform/Scheduler.h"
#include "platform/Time.h"
#include "platform/Tween.h"
#include "progress/BoosterStore.h"
#include "progress/LevelChoice.h"
#include "progress/Settings.h"
#include "progress/StarsStore.h"
#include "progress/UserDataController.h"
#include "ui/GameUIController.h"

namespace fw {

namespace {
// The stones' order, from which the rest is counted: trail dots at 218, the current level's glow
// at 219, lock and number at 222, stars at 223.
constexpr int kStoneOrder = 220;
constexpr float kStoneSize = 100;
constexpr float kBottomMargin = 150;  // level 1's stone above the bottom edge
constexpr float kTopMargin = 230;     // the last stone below the header
constexpr float kHeaderDrop = 74;
constexpr float kFooterLift =
    52;  // the boosters' footer's centre above the bottom edge     // the header's centre below the top edge, as the HUD's bar
constexpr Color kInk = Color::Rgb(255, 255, 255);
constexpr Color kInkShadow = Color::Rgb(20, 16, 60, 190);
constexpr Color kLockedInk = Color::Rgb(225, 222, 235);

// A sine wave around the middle: level 1 stands at 0, and a full swing left and right takes about
// 7.4 levels (2 pi / 0.85).
float PathX(int level) {
  return fm::Sin(static_cast<float>(level - 1) * 0.85f) * LevelMapController::kPathSwing;
}

UIImage& Image(SceneObject& obj, const char* sprite, Vec2 size, int order, Color color = {1, 1, 1, 1}) {
  UIImage& img = obj.Add<UIImage>();
  img.sprite = SpriteLibrary::Find(sprite);
  img.size = size;
  img.order = order;
  img.color = color;
  // A picture that isn't found becomes a rounded shape in the given colour, so stones and dots are
  // still there to see and tap.
  if (img.sprite < 0) img.cornerRadius = std::min(size.x, size.y) * 0.5f;
  return img;
}

UIText& Text(World& w, SceneObject& parent, const char* name, Vec2 at, const std::string& text, float size,
             Color color, int order) {
  SceneObject& obj = w.Create(name, &parent);
  obj.SetLocalPosition({at.x, at.y, 0});
  UIText& t = obj.Add<UIText>();
  t.text = text;
  t.fontSize = size;
  t.color = color;
  t.shadow = kInkShadow;
  t.order = order;
  return t;
}
}  // namespace

LevelState LevelStateOf(int level, int frontier) {
  // The stored state decides first, so a frontier level already completed shows as completed. The
  // frontier also counts as unlocked with no entry at all; any other level without one is locked.
  const UserLevelData* entry = UserDataController::GetUserLevelData(level);
  if (entry && entry->state >= UserDataController::kStateCompleted) return LevelState::Completed;
  if ((entry && entry->state == UserDataController::kStateUnlocked) || level == frontier)
    return LevelState::Unlocked;
  return LevelState::Locked;
}

bool LevelMapController::IsOpen() const { return Object().ActiveSelf(); }

namespace {
// The stones are laid out upwards from level 1 at 0; the path's root carries the canvas's
// bottom edge and the scroll, so a resize or a turn moves the whole path with the screen.
float PathY(int level) { return static_cast<float>(level - 1) * LevelMapController::kNodeSpacing; }
}  // namespace

float LevelMapController::StoneY(int level, float scroll) const {
  // The canvas has its origin in the middle, so the bottom edge is minus half the height. On a
  // canvas 960 high, level 1 rests at -480 + 150 = -330. ApplyScroll uses the same sum for the
  // root, and the two must stay equal.
  const float bottom = -Screen::CanvasSize().y * 0.5f + kBottomMargin;
  return bottom + PathY(level) - scroll;
}

// How far the path can move down until the last stone has its margin under the top edge. A path
// that fits the screen gives 0, never less, which also keeps the clamps on scroll_ valid. It reads
// levels_, so Build has to set that first.
float LevelMapController::MaxScroll() const {
  const float canvasH = Screen::CanvasSize().y;
  const float top = StoneY(levels_, 0) + kTopMargin;
  return std::max(0.f, top - canvasH * 0.5f);
}

void LevelMapController::Build(int levels, int frontier) {
  SceneObject* root = content.Get();
  if (!root) return;
  World& w = World::Get();
  // A copy of the child list, so that destroying a child can't disturb the list being walked.
  const std::vector<SceneObject*> old(root->Children().begin(), root->Children().end());
  for (SceneObject* child : old) w.Destroy(*child);
  levels_ = levels;
  // The level the next play starts: after a win, the one NEXT plays, not the one just won.
  const int current = LevelChoice::LevelToPlay();
  for (int level = 1; level <= levels; ++level) {
    // The trail to the next stone: a few dots, brighter where the player has been.
    if (level < levels) {
      for (int k = 1; k <= 3; ++k) {
        // Quarters of the way: dots at 0.25, 0.5 and 0.75, leaving the ends to the stones. The
        // last level has no trail, as nothing follows it.
        const float t = static_cast<float>(k) / 4.f;
        SceneObject& dot = w.Create("Trail", root);
        const float x = PathX(level) + (PathX(level + 1) - PathX(level)) * t;
        dot.SetLocalPosition({x, PathY(level) + kNodeSpacing * t, 0});
        const bool walked = level < frontier;
        Image(dot, "dot", {18, 18}, kStoneOrder - 2,
              walked ? Color::Rgb(255, 236, 150) : Color(1, 1, 1, 0.55f));
      }
    }
    const LevelState state = LevelStateOf(level, frontier);
    SceneObject& stone = w.Create("LevelNode" + std::to_string(level), root);
    stone.SetLocalPosition({PathX(level), PathY(level), 0});
    if (level == current) {
      SceneObject& ring = w.Create("Current", &stone);
      Image(ring, "glow", {kStoneSize * 1.9f, kStoneSize * 1.9f}, kStoneOrder - 1,
            Color::Rgb(255, 230, 120, 230));
      // The pulse runs on the real clock, so it doesn't depend on the speed of game time.
      Tweens::Scale(ring, 1.12f, 0.7f)
          .WithLoops(-1, LoopType::Yoyo)
          .WithEase(Ease::InOutSine)
          .WithClock(Clock::Real);
    }
    const char* sprite = state == LevelState::Completed  ? "node_done"
                         : state == LevelState::Unlocked ? "node_open"
                                                         : "node_locked";
    Image(stone, sprite, {kStoneSize, kStoneSize}, kStoneOrder);
    // Locked stones get a button as well, because a tap on one is answered by Pick with a shake
    // and a note.
    UIButton& button = stone.Add<UIButton>();
    button.size = {kStoneSize, kStoneSize};
    Ref<LevelMapController> self = this;
    button.AddListener([self, level] {
      if (LevelMapController* m = self.Get()) m->Pick(level);
    });
    if (state == LevelState::Locked) {
      SceneObject& lock = w.Create("Lock", &stone);
      lock.SetLocalPosition({0, 4, 0});
      Image(lock, "padlock", {40, 46}, kStoneOrder + 2);
      Text(w, stone, "Number", {0, -kStoneSize * 0.62f}, std::to_string(level), 24, kLockedInk,
           kStoneOrder + 2);
      // A locked stone ends here: its number is already set below the rim, since the padlock takes
      // the middle, and it has no stars.
      continue;
    }
    // Three digits at the size of two would reach over the stone's rim.
    Text(w, stone, "Number", {0, 2}, std::to_string(level), level >= 100 ? 32 : 40, kInk, kStoneOrder + 2);
    if (state != LevelState::Completed) continue;
    const int stars = StarsStore::Get(level);
    for (int s = 0; s < StarsStore::kMaxStars; ++s) {
      SceneObject& star = w.Create("Star", &stone);
      // Stars at -30, 0 and 30, the middle one 6 lower, so the row follows the stone's round edge.
      const float x = static_cast<float>(s - 1) * 30.f;
      star.SetLocalPosition({x, -kStoneSize * 0.52f - (s == 1 ? 6.f : 0.f), 0});
      Image(star, s < stars ? "star" : "star_empty", {34, 34}, kStoneOrder + 3);
    }
  }
  if (UIText* text = starsText.Get())
    text->text =
        std::to_string(StarsStore::Total(levels)) + " / " + std::to_string(levels * StarsStore::kMaxStars);
  // The stars pay out here, where the player counts them.
  const std::vector<Booster> earned = BoosterStore::EarnForStars(StarsStore::Total(levels));
  if (UIText* text = boosterText.Get()) text->text = BoosterLine();
  if (UIText* text = boosterNote.Get()) text->text = BoosterNote(earned);
  // The current level in view, a little below the middle.
  scroll_ =
      std::clamp(StoneY(std::min(current, levels), 0) + Screen::CanvasSize().y * 0.12f, 0.f, MaxScroll());
  ShowLockedNote(false);
}

void LevelMapController::ShowLockedNote(bool show) {
  noteFor_ = show ? kLockedNoteSeconds : 0;
  if (UIText* note = lockedNote.Get()) {
    if (show)
      note->text =
          "Win level " + std::to_string(UserDataController::GetRecentlyUnlockedLevel()) + " to open it";
    // The note's parent is its backing strip, and switching that hides both. A note without a
    // parent is switched by itself.
    SceneObject& strip = note->Object().Parent() ? *note->Object().Parent() : note->Object();
    strip.SetActive(show);
  }
}

std::string LevelMapController::BoosterLine() {
  const BoosterCounts& held = BoosterStore::Counts();
  std::string line = "Boosters: ";
  bool first = true;
  for (Booster b : kBoosters) {
    line += std::string(first ? "" : " · ") + BoosterCaption(b) + " " + std::to_string(held.Of(b));
    first = false;
  }
  return line;
}

std::string LevelMapController::BoosterNote(const std::vector<Booster>& earnedNow) {
  std::string note;
  if (!earnedNow.empty()) {
    // Counted by kind: a record whose boosters were lost pays many milestones at once, and a
    // list of each would run off the footer.
    note = "New: ";
    bool first = true;
    // Goes by kind and not by the order earned: two of one kind and one of another give "New: 2 X,
    // Y! Next at ...". With nothing earned only the last part remains.
    for (Booster b : kBoosters) {
      const auto n = std::count(earnedNow.begin(), earnedNow.end(), b);
      if (n == 0) continue;
      note += std::string(first ? "" : ", ") + (n > 1 ? std::to_string(n) + " " : "") + BoosterCaption(b);
      first = false;
    }
    note += "! ";
  }
  return note + "Next at " + std::to_string(BoosterStore::NextMilestoneStars()) + " stars";
}

// Without a level manager nothing happens and the map stays closed. The flags of the last visit
// are cleared before the stones exist, or an earlier pick would block every tap.
void LevelMapController::Open() {
  const LevelManager* lm = gameManager ? gameManager->levelManager : nullptr;
  if (!lm) return;
  SceneObject& obj = Object();
  obj.SetActive(true);
  picked_ = false;
  dragging_ = dragged_ = false;
  Build(lm->GetLevelsCount(), UserDataController::GetRecentlyUnlockedLevel());
  ApplyScroll();
  if (UIButton* b = closeButton.Get()) {
    Ref<LevelMapController> self = this;
    // The close button outlives each opening, so the old listener is removed first. Otherwise each
    // Open would add one more and a single tap would run Close several times.
    b->RemoveAllListeners();
    b->AddListener([self] {
      if (LevelMapController* m = self.Get()) m->Close();
    });
  }
  Audio::Play(Sound::Pause);
}

void LevelMapController::Close() {
  Audio::Play(Sound::Resume);
  Object().SetActive(false);
}

bool LevelMapController::Pick(int level) {
  // dragged_ keeps its value after the finger lifts, until the next press, so a tap reported on
  // release still sees it. picked_ lets only the first choice through until the map is opened
  // again.
  if (dragged_ || picked_) return false;  // the end of a drag is no tap
  const int frontier = UserDataController::GetRecentlyUnlockedLevel();
  SceneObject* root = content.Get();
  if (LevelStateOf(level, frontier) == LevelState::Locked) {
    Audio::Play(Sound::Lose, 0.4f);
    if (root && !Settings::ReducedMotion())
      for (SceneObject* child : root->Children())
        if (child->Name() == "LevelNode" + std::to_string(level))
          Tweens::ShakeRotation(*child, 0.3f, 14).WithClock(Clock::Real);
    ShowLockedNote(true);
    return false;
  }
  picked_ = true;
  Audio::Play(Sound::Click);
  LevelChoice::Choose(level);
  if (gameManager && gameManager->gameUIController) gameManager->gameUIController->Reload(false);
  return true;
}

// Reads the canvas size at every call, and Update calls it each frame, so header, footer and path
// follow a resize without an event.
void LevelMapController::ApplyScroll() {
  const float bottom = -Screen::CanvasSize().y * 0.5f + kBottomMargin;
  if (SceneObject* root = content.Get()) root->SetLocalPosition({0, bottom - scroll_, 0});
  if (SceneObject* top = header.Get())
    top->SetLocalPosition({0, Screen::CanvasSize().y * 0.5f - kHeaderDrop, 0});
  if (SceneObject* bottom = footer.Get())
    bottom->SetLocalPosition({0, -Screen::CanvasSize().y * 0.5f + kFooterLift, 0});
}

void LevelMapController::Update() {
  // Scrolling follows the pointer, so a drag moves the path under the finger.
  const float wheel = Pointer::Wheel();
  if (wheel != 0) scroll_ += wheel * kWheelStep;
  const float y = Screen::ScreenToCanvas(Pointer::ScreenPosition()).y;
  if (Pointer::WentDown()) {
    dragging_ = true;
    dragged_ = false;
    dragStartY_ = y;
    // The drag is measured from where it began and not from frame to frame, so rounding doesn't
    // add up. Within the slop the path stays still and the press may yet be a tap. Pulling down by
    // 50 makes y - dragStartY_ -50 and raises scroll_ by 50, which lowers the path by as much.
    dragStartScroll_ = scroll_;
  } else if (dragging_ && Pointer::Held()) {
    if (std::abs(y - dragStartY_) > kDragSlop) dragged_ = true;
    if (dragged_) scroll_ = dragStartScroll_ - (y - dragStartY_);
  } else if (!Pointer::Held()) {
    dragging_ = false;
  }
  scroll_ = std::clamp(scroll_, 0.f, MaxScroll());
  ApplyScroll();
  // The time is only counted down while a note is showing; ShowLockedNote sets it back to 0 as it
  // hides the strip.
  if (noteFor_ > 0 && (noteFor_ -= Time::unscaledDeltaTime) <= 0) ShowLockedNote(false);
}

void LevelMapController::BurstConfetti(const SceneObject* over) {
  if (!over || Settings::ReducedMotion()) return;
  World& w = World::Get();
  const Vec2 at = WorldPointOf(*over);
  static constexpr Color kColours[] = {Color::Rgb(255, 210, 30), Color::Rgb(232, 60, 70),
                                       Color::Rgb(50, 140, 250), Color::Rgb(70, 200, 80),
                                       Color::Rgb(245, 110, 215)};
  SceneObject& burst = w.Create("Confetti");
  burst.SetPosition({at.x, at.y + 2.5f, 0});
  // One emitter for each colour, as an effect has a single start colour: five times 30 makes 150
  // pieces.
  for (const Color& c : kColours) {
    SceneObject& one = w.Create("ConfettiColour", &burst);
    ParticleEffectDef ps;
    ps.burst = 30;
    ps.duration = 3.2f;
    ps.speedMin = 3;
    ps.speedMax = 9;
    ps.lifetimeMin = 2.2f;
    ps.lifetimeMax = 3.2f;
    ps.sizeStart = 0.5f;
    ps.sizeEnd = 0.42f;
    ps.gravity = {0, -2.5f};  // paper drifts down
    ps.startColor = c;
    // Fades to the same colour at zero alpha, so the paper doesn't change its tint on the way out.
    ps.endColor = c.WithAlpha(0);
    ps.sprite = SpriteLibrary::Find("confetti");
    ps.spin = true;
    ps.sortingLayer = SortingLayer::UI;
    ps.sortingOrder = 90;
    one.Add<ParticleEffect>(ps).Play();
  }
  Audio::Play(Sound::Confetti);
  const ObjRef ref = burst.Handle();
  // A piece lives at most 3.2 seconds, so at 3.4 the burst has faded. The handle is looked up
  // again then, in case the object went earlier.
  Scheduler::After(
      burst, 3.4f,
      [ref] {
        if (SceneObject* o = ref.Get()) World::Get().Destroy(*o);
      },
      Clock::Real);
}

}  // namespace fw
