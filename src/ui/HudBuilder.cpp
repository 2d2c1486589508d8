// The HUD's look. Reference canvas 540 wide; the top bar hangs from the top edge and the panel
// sits in the middle, so both fit any portrait height.
#include "ui/HudBuilder.h"

#include <string>
#include <vector>

#include "platform/Render.h"
#include "ui/GoalUI.h"
#include "ui/TargetTransform.h"

namespace fw {
namespace {

// Draw order: the bar, then the dimming image, then the panel over it.
constexpr int kBarOrder = 20;
constexpr int kDisablerOrder = 100;
constexpr int kPanelOrder = 110;

constexpr Color kBarColor = Color::Rgb(34, 40, 84, 235);
constexpr Color kCaption = Color::Rgb(176, 196, 255);
constexpr Color kHudNumber = Color::Rgb(255, 255, 255);
constexpr Color kTextShadow = Color::Rgb(10, 12, 30, 170);
constexpr Color kPanelColor = Color::Rgb(255, 247, 232);
constexpr Color kPanelInk = Color::Rgb(74, 52, 132);
constexpr Color kSlotInk = Color::Rgb(60, 48, 100);
constexpr Color kButtonColor = Color::Rgb(86, 196, 100);
constexpr Color kButtonInk = Color::Rgb(255, 255, 255);
constexpr Color kButtonShadow = Color::Rgb(30, 90, 40, 180);
constexpr Color kTickColor = Color::Rgb(80, 200, 96);

constexpr Vec2 kBarSize{524, 128};
constexpr float kBarDrop = 74;  // the bar's centre below the top edge
constexpr float kSideBlockX = 204;
constexpr float kHudSlotSpacing = 74;
constexpr Vec2 kPanelSize{470, 500};
constexpr float kPanelSlotSpacing = 104;
constexpr Vec2 kButtonSize{270, 100};
constexpr float kPadlockRowY = -50;
constexpr float kPadlockSlotSpacing = 78;
constexpr float kPadlockBadge = 40;
constexpr int kPadlockGoalSlots = 3;  // the most chains a map holds

// Keeps the shown goal slots of a row centred: a level with one goal shows it in the middle.
class SlotRow : public Component {
 public:
  explicit SlotRow(float spacing) : spacing_(spacing) {}
  // Counted first, laid out only when the count changed: this runs every frame, so it keeps
  // no list of its own.
  void Update() override {
    size_t shown = 0;
    for (SceneObject* child : Object().Children())
      if (child->ActiveSelf()) ++shown;
    if (shown == laidOut_) return;
    laidOut_ = shown;
    const float middle = (static_cast<float>(shown) - 1) * 0.5f;
    size_t i = 0;
    for (SceneObject* child : Object().Children()) {
      if (!child->ActiveSelf()) continue;
      Vec3 p = child->LocalPosition();
      p.x = (static_cast<float>(i++) - middle) * spacing_;
      child->SetLocalPosition(p);
    }
  }

 private:
  float spacing_;
  size_t laidOut_ = 0;
};

struct GoalImageRow {
  GoalType type;
  const char* sprite;
};
constexpr GoalImageRow kGoalImages[] = {
    {GoalType::Yellow, "bubble_yellow"},
    {GoalType::Red, "bubble_red"},
    {GoalType::Blue, "bubble_blue"},
    {GoalType::Green, "bubble_green"},
    {GoalType::Pink, "bubble_pink"},
    // Explosive kinds as square badges, never as round bubbles like the colour goals.
    {GoalType::HorizontalExplosive, "goal_horizontal"},
    {GoalType::VerticalExplosive, "goal_vertical"},
    {GoalType::CrossExplosive, "goal_cross"},
    {GoalType::GiantExplosive, "goal_giant"},
    {GoalType::DropObject, "drop_object"},
};

UIImage& AddImage(SceneObject& obj, const char* sprite, Vec2 size, Color color, int order, float fallbackCorner) {
  UIImage& image = obj.Add<UIImage>();
  image.sprite = sprite ? SpriteLibrary::Find(sprite) : -1;
  image.size = size;
  image.color = color;
  image.order = order;
  // Without the art a plain shape still reads as what it is.
  if (image.sprite < 0) image.cornerRadius = fallbackCorner;
  return image;
}

UIText& AddText(World& w, SceneObject& parent, const std::string& name, Vec2 at, const std::string& text,
                float fontSize, Color color, int order, Color shadow = {0, 0, 0, 0}) {
  SceneObject& obj = w.Create(name, &parent);
  obj.SetLocalPosition({at.x, at.y, 0});
  UIText& label = obj.Add<UIText>();
  label.text = text;
  label.fontSize = fontSize;
  label.bold = true;
  label.color = color;
  label.shadow = shadow;
  label.order = order;
  return label;
}

struct SlotLook {
  float icon;
  float countSize;
  float countY;
  Color countColor;
  Color countShadow;
  int order;
};

// A slot: the goal's image, its count under it, and the tick that takes the count's place.
GoalUI& AddGoalSlot(World& w, SceneObject& parent, const std::string& name, Vec2 at, const SlotLook& look,
                    bool isTarget) {
  SceneObject& obj = w.Create(name, &parent);
  obj.SetLocalPosition({at.x, at.y, 0});
  GoalUI& slot = obj.Add<GoalUI>();
  if (isTarget) obj.Add<TargetTransform>();

  SceneObject& icon = w.Create("GoalImage", &obj);
  icon.SetLocalPosition({0, look.icon * 0.22f, 0});
  slot.goalImage = &AddImage(icon, nullptr, {look.icon, look.icon}, Color(1, 1, 1, 1), look.order, look.icon * 0.5f);

  slot.scoreText = &AddText(w, obj, "ScoreText", {0, look.countY}, "0", look.countSize, look.countColor,
                            look.order + 2, look.countShadow);

  SceneObject& tick = w.Create("CompletedImage", &obj);
  tick.SetLocalPosition({0, look.countY, 0});
  const float tickSize = look.countSize * 1.35f;
  const int check = SpriteLibrary::Find("check");
  slot.completedImage = &AddImage(tick, "check", {tickSize, tickSize}, check >= 0 ? Color(1, 1, 1, 1) : kTickColor,
                                  look.order + 3, tickSize * 0.5f);
  tick.SetActive(false);

  obj.SetActive(false);
  return slot;
}

}  // namespace

GameUIController& BuildHud() {
  World& w = World::Get();
  SceneObject& canvas = w.Create("HUD");
  canvas.SetCanvasRoot(true);
  GameUIController& hud = canvas.Add<GameUIController>();
  for (const GoalImageRow& row : kGoalImages) hud.goalSprites.push_back({row.type, SpriteLibrary::Find(row.sprite)});

  // ---- top bar ----
  SceneObject& bar = w.Create("UpperBar", &canvas);
  bar.anchor = {0.5f, 1.0f};
  bar.SetLocalPosition({0, -kBarDrop, 0});
  AddImage(bar, "hud_bar", kBarSize, Color(1, 1, 1, 1), kBarOrder, 28);
  if (bar.Get<UIImage>()->sprite < 0) bar.Get<UIImage>()->color = kBarColor;
  hud.upperBar = bar.Handle();

  AddText(w, bar, "LevelCaption", {-kSideBlockX, 30}, "LEVEL", 18, kCaption, kBarOrder + 2);
  hud.levelText = &AddText(w, bar, "LevelText", {-kSideBlockX, -12}, "1", 44, kHudNumber, kBarOrder + 2, kTextShadow);
  AddText(w, bar, "MovesCaption", {kSideBlockX, 30}, "MOVES", 18, kCaption, kBarOrder + 2);
  hud.moveText = &AddText(w, bar, "MoveText", {kSideBlockX, -12}, "0", 44, kHudNumber, kBarOrder + 2, kTextShadow);

  const SlotLook hudLook{50, 26, -34, kHudNumber, kTextShadow, kBarOrder + 4};
  SceneObject& hudRow = w.Create("GoalSlots", &bar);
  hudRow.SetLocalPosition({0, 6, 0});
  hudRow.Add<SlotRow>(kHudSlotSpacing);
  for (int i = 0; i < kHudGoalSlots; ++i) {
    const float x = (static_cast<float>(i) - (kHudGoalSlots - 1) * 0.5f) * kHudSlotSpacing;
    GoalUI& slot = AddGoalSlot(w, hudRow, "GoalUI" + std::to_string(i), {x, 0}, hudLook, true);
    slot.gameUIController = &hud;
    hud.goalUIs.emplace_back(&slot);
  }

  // ---- input disabler: dims the whole screen, larger than any canvas ----
  SceneObject& disabler = w.Create("InputDisabler", &canvas);
  UIImage& dim = AddImage(disabler, nullptr, {4096, 4096}, Color(0.02f, 0.02f, 0.08f, 0), kDisablerOrder, 0);
  hud.inputDisabler = &dim;
  disabler.SetActive(false);

  // ---- panel ----
  SceneObject& panel = w.Create("GamePanel", &canvas);
  panel.SetLocalPosition({0, 10, 0});
  panel.SetLocalScale({0, 0, 0});
  AddImage(panel, "panel", kPanelSize, Color(1, 1, 1, 1), kPanelOrder, 36);
  if (panel.Get<UIImage>()->sprite < 0) panel.Get<UIImage>()->color = kPanelColor;
  hud.gamePanel = panel.Handle();

  hud.levelTextInGamePanel =
      &AddText(w, panel, "LevelTextInGamePanel", {0, 190}, "Level 1", 34, kPanelInk.WithAlpha(0.75f), kPanelOrder + 2);
  hud.messageText = &AddText(w, panel, "MessageText", {0, 124}, "Goals:", 42, kPanelInk, kPanelOrder + 2);

  const SlotLook panelLook{76, 32, -52, kSlotInk, {0, 0, 0, 0}, kPanelOrder + 4};
  SceneObject& panelRow = w.Create("GoalSlots", &panel);
  panelRow.SetLocalPosition({0, GameUIController::kGoalRowY, 0});
  hud.panelGoalRow = panelRow.Handle();
  panelRow.Add<SlotRow>(kPanelSlotSpacing);
  for (int i = 0; i < kHudGoalSlots; ++i) {
    const float x = (static_cast<float>(i) - (kHudGoalSlots - 1) * 0.5f) * kPanelSlotSpacing;
    GoalUI& slot = AddGoalSlot(w, panelRow, "PanelGoalUI" + std::to_string(i), {x, 0}, panelLook, false);
    slot.gameUIController = &hud;
    hud.panelGoalUIs.emplace_back(&slot);
  }

  // The top map's padlock goals, a padlock badge first; shown by the start panel.
  const SlotLook padlockLook{48, 24, -30, kSlotInk, {0, 0, 0, 0}, kPanelOrder + 4};
  SceneObject& padlockRow = w.Create("PadlockGoalSlots", &panel);
  padlockRow.SetLocalPosition({0, kPadlockRowY, 0});
  padlockRow.Add<SlotRow>(kPadlockSlotSpacing);
  SceneObject& badge = w.Create("PadlockBadge", &padlockRow);
  AddImage(badge, "padlock", {kPadlockBadge, kPadlockBadge * 1.15f}, Color(1, 1, 1, 1), kPanelOrder + 4, 8);
  for (int i = 0; i < kPadlockGoalSlots; ++i) {
    GoalUI& slot = AddGoalSlot(w, padlockRow, "PadlockGoalUI" + std::to_string(i), {0, 0}, padlockLook, false);
    hud.padlockGoalUIs.emplace_back(&slot);
  }
  padlockRow.SetActive(false);
  hud.padlockGoalRow = padlockRow.Handle();

  SceneObject& button = w.Create("PlayButton", &panel);
  button.SetLocalPosition({0, -150, 0});
  AddImage(button, "button", kButtonSize, Color(1, 1, 1, 1), kPanelOrder + 6, kButtonSize.y * 0.5f);
  if (button.Get<UIImage>()->sprite < 0) button.Get<UIImage>()->color = kButtonColor;
  UIButton& play = button.Add<UIButton>();
  play.size = kButtonSize;
  hud.playButton = &play;
  hud.playButtonText = &AddText(w, button, "PlayButtonText", {0, 2}, "PLAY", 42, kButtonInk, kPanelOrder + 8, kButtonShadow);

  return hud;
}

}  // namespace fw
