// The HUD's look. Reference canvas 540 wide; the top bar hangs from the top edge and the panel
// sits in the middle, so both fit any portrait height.
#include "ui/HudBuilder.h"

#include <algorithm>
#include <string>
#include <vector>

#include "levels/TargetTransform.h"
#include "platform/Page.h"
#include "platform/Render.h"
#include "platform/World.h"
#include "progress/LevelChoice.h"
#include "ui/BoosterBar.h"
#include "ui/GoalUI.h"
#include "ui/HudLayout.h"
#include "ui/LevelEditorScreen.h"
#include "ui/LevelMap.h"
#include "ui/PauseController.h"

namespace fw {
namespace {

// Draw order: the bar, then the dimming image, then the panel over it.
constexpr int kBarOrder = 20;
// The offsets added to each base must stay inside the gap to the next one. The panel's won stars
// reach kPanelOrder + 11 = 121, still under the pause overlay at 150, whose captions reach 158,
// under the map at 200.
constexpr int kDisablerOrder = 100;
constexpr int kPanelOrder = 110;
constexpr int kPauseOrder = 150;
constexpr int kMapOrder = 200;  // the level map's stones draw from 220 up, its header over them
constexpr int kCardOrder = 300;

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

// On the 540 wide reference canvas this leaves 8 on each side. With the centre 74 below the top
// edge and half the height 64, the bar starts 10 below that edge.
constexpr Vec2 kBarSize{524, 128};
constexpr float kBarDrop = 74;  // the bar's centre below the top edge
constexpr float kSideBlockX = 204;
constexpr float kHudSlotSpacing = 74;
constexpr Vec2 kPanelSize{470, 500};
constexpr float kPanelSlotSpacing = 104;
constexpr Vec2 kButtonSize{250, 100};
constexpr Vec2 kMapButtonSize{150, 88};
constexpr Vec2 kShareButtonSize{120, 58};
constexpr Vec2 kPauseButtonSize{66, 66};
constexpr Vec2 kBoosterBarSize{380, 76};
constexpr Vec2 kBoosterButtonSize{170, 60};
constexpr float kBoosterBarLift = 46;      // the bar's centre above the bottom edge
constexpr Vec2 kPausePanelSize{420, 700};  // clear of the top bar on the reference canvas
constexpr Vec2 kPauseRowSize{300, 80};
// Rows are 80 high, so a step of 92 leaves 12 between them. The pause card's height also shrinks
// by one such step when it has no QUIT row.
constexpr float kPauseRowSpacing = 92;
constexpr Vec2 kSettingsRowSize{340, 80};
constexpr Vec2 kStepButtonSize{86, 80};
constexpr Vec2 kWholeScreen{700, 2600};  // at build; FillCanvas keeps it over the canvas after
constexpr const char* kBlueButton = "button_blue";
constexpr const char* kQuitButton = "button_red";
constexpr float kPadlockRowY = -50;
constexpr float kPadlockSlotSpacing = 78;
constexpr float kPadlockBadge = 40;
constexpr int kPadlockGoalSlots = 3;  // the most chains a map holds

// Keeps an image (and the button beside it) over the whole canvas as the window is resized or
// the phone turned: a dimmer or a blocker laid out once would leave the sides uncovered.
class FillCanvas : public Component {
 public:
  void Update() override {
    const Vec2 canvas = World::CanvasSize();
    // The built size is the lower limit and the canvas plus a margin takes over past it: a canvas
    // 1200 wide and 540 high gives 1264 by 2600.
    const Vec2 size{std::max(kWholeScreen.x, canvas.x + kMargin),
                    std::max(kWholeScreen.y, canvas.y + kMargin)};
    // The size is at least 700 by 2600 while size_ starts at zero, so the first update gets past
    // this test. After that the image and button are written only when the canvas calls for
    // another size.
    if (size.x == size_.x && size.y == size_.y) return;
    size_ = size;
    // Image and button are each optional: the input disabler has an image alone. Where both exist
    // they get the same size, so the area that takes presses matches the area that is drawn.
    if (UIImage* image = Object().Get<UIImage>()) image->size = size;
    if (UIButton* button = Object().Get<UIButton>()) button->size = size;
  }

 private:
  static constexpr float kMargin = 64;
  Vec2 size_{};
};

// A null sprite name asks for a plain shape, and a name the library does not find ends the same
// way, with sprite below 0. Callers that pass white for painted art test for that afterwards and
// set a colour of their own, or the plain shape would stay white.
UIImage& AddImage(SceneObject& obj, const char* sprite, Vec2 size, Color color, int order,
                  float fallbackCorner) {
  UIImage& image = obj.Add<UIImage>();
  image.sprite = sprite ? SpriteLibrary::Find(sprite) : -1;
  image.size = size;
  image.color = color;
  image.order = order;
  // Without the art a plain shape still reads as what it is.
  if (image.sprite < 0) image.cornerRadius = fallbackCorner;
  return image;
}

// The position is relative to the parent, so a label moves and hides with it. The default shadow
// has alpha 0, which means no shadow is seen.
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

// A button with the painted art, tinted, and its caption.
UIButton& AddButton(World& w, SceneObject& parent, const std::string& name, Vec2 at, Vec2 size,
                    const std::string& caption, float fontSize, const char* sprite, int order,
                    UIText** text = nullptr) {
  SceneObject& obj = w.Create(name, &parent);
  obj.SetLocalPosition({at.x, at.y, 0});
  // Half the height as corner radius makes the plain fallback a pill: 40 for a row 80 high. White
  // leaves the art's own colours as they are.
  AddImage(obj, sprite, size, Color(1, 1, 1, 1), order, size.y * 0.5f);
  // Without art the blue and red buttons come out in this one green too, since the difference
  // between them lies only in the sprite name.
  if (obj.Get<UIImage>()->sprite < 0) obj.Get<UIImage>()->color = kButtonColor;
  UIButton& b = obj.Add<UIButton>();
  b.size = size;
  // The caption draws two above the button's image, so whatever shares the overlay must allow for
  // order + 2. It is a child of the button and follows it when HudLayout moves the button.
  UIText& t = AddText(w, obj, name + "Text", {0, 2}, caption, fontSize, kButtonInk, order + 2, kButtonShadow);
  if (text) *text = &t;
  return b;
}

// A full-screen button without listeners under an overlay: it takes every press that lands on
// no other button of the overlay, so nothing under the overlay is pressed through it.
UIButton& AddBlocker(World& w, SceneObject& parent, Color dim, int order) {
  SceneObject& obj = w.Create("Blocker", &parent);
  AddImage(obj, nullptr, kWholeScreen, dim, order, 0);
  UIButton& b = obj.Add<UIButton>();
  b.size = kWholeScreen;
  // It has to sit on the same object as the image and the button, because FillCanvas looks for
  // both on its own object.
  obj.Add<FillCanvas>();
  return b;
}

// Builds the pause button and one hidden panel with two faces, and hands their handles and buttons
// to the controller. The controller is added to the canvas, not to the panel that it shows and
// hides.
PauseController& BuildPause(World& w, SceneObject& canvas, SceneObject& bar) {
  PauseController& pause = canvas.Add<PauseController>();
  // Round, under the right end of the top bar, where the heap rarely reaches.
  SceneObject& button = w.Create("PauseButton", &bar);
  // Relative to the bar's centre this is (224, -108). The button is 66 wide and high, so its top
  // lies at -75, 11 below the bar's lower edge at -64, and its right side at 257, inside the bar's
  // 262. As a child of the bar it moves along with it.
  button.SetLocalPosition({kBarSize.x * 0.5f - 38, -kBarSize.y * 0.5f - 44, 0});
  AddImage(button, "pause", kPauseButtonSize, Color(1, 1, 1, 1), kBarOrder + 6, kPauseButtonSize.x * 0.5f);
  button.Add<UIButton>().size = kPauseButtonSize;
  pause.pauseButton = button.Handle();

  SceneObject& panel = w.Create("PausePanel", &canvas);
  AddBlocker(w, panel, Color(0.02f, 0.02f, 0.1f, 0.55f), kPauseOrder);
  // A page cannot close itself: there the pause card has no QUIT row and is one row shorter.
  const bool canQuit = Page::CanQuit();
  auto addFace = [&](const char* name, const char* title, Vec2 size) -> SceneObject& {
    SceneObject& face = w.Create(name, &panel);
    AddImage(face, "panel", size, Color(1, 1, 1, 1), kPauseOrder + 2, 36);
    if (face.Get<UIImage>()->sprite < 0) face.Get<UIImage>()->color = kPanelColor;
    AddText(w, face, std::string(title) + "Text", {0, size.y * 0.5f - 66}, title, 46, kPanelInk,
            kPauseOrder + 4);
    return face;
  };
  // With QUIT the card is 700 high, without it 608. The first row starts at 202 or 156 and the
  // last lands at -258 or -212, so in both cases its centre is 92 above the card's lower edge.
  const Vec2 faceSize{kPausePanelSize.x, kPausePanelSize.y - (canQuit ? 0.f : kPauseRowSpacing)};
  SceneObject& face = addFace("PauseFace", "Paused", faceSize);
  float y = faceSize.y * 0.5f - 148;
  // Each call places a button at y and then moves y down a step, so the order of the calls below
  // is the order of the rows on the card. A new row needs a taller card as well.
  auto row = [&](const char* name, const char* caption, const char* tint,
                 UIText** text = nullptr) -> UIButton& {
    UIButton& b = AddButton(w, face, name, {0, y}, kPauseRowSize, caption, 32, tint, kPauseOrder + 6, text);
    y -= kPauseRowSpacing;
    return b;
  };
  pause.resumeButton = &row("ResumeButton", "RESUME", "button");
  pause.restartButton = &row("RestartButton", "RESTART", kBlueButton);
  pause.mapButton = &row("LevelsButton", "LEVELS", kBlueButton);
  UIText* soundText = nullptr;
  pause.soundButton = &row("SoundButton", "SOUND: ON", kBlueButton, &soundText);
  pause.soundText = soundText;
  pause.settingsButton = &row("SettingsButton", "SETTINGS", kBlueButton);
  // On a page quitButton is never assigned here, so code that uses it has to allow for its
  // absence.
  if (canQuit) pause.quitButton = &row("QuitButton", "QUIT", kQuitButton);
  pause.pauseFace = face.Handle();

  // The settings card takes the pause card's place on the same panel; BACK brings it back.
  SceneObject& settings = addFace("SettingsFace", "Settings", kPausePanelSize);
  // This face keeps the full 700 height on a page too, as it has no row that depends on quitting.
  // From 210 the steps put the volume row at 140, the two switches at 22 and -70, and BACK at
  // -174.
  float sy = kPausePanelSize.y * 0.5f - 140;
  AddText(w, settings, "VolumeCaption", {0, sy + 6}, "EFFECTS VOLUME", 26, kSlotInk, kPauseOrder + 6);
  sy -= 70;
  // The two step buttons are 86 wide and centred 125 from the middle, which leaves 82 on each side
  // of the centre for the percentage between them.
  pause.volumeDownButton = &AddButton(w, settings, "VolumeDownButton", {-125, sy}, kStepButtonSize, "\u2212",
                                      44, kBlueButton, kPauseOrder + 6);
  pause.volumeUpButton = &AddButton(w, settings, "VolumeUpButton", {125, sy}, kStepButtonSize, "+", 44,
                                    kBlueButton, kPauseOrder + 6);
  pause.volumeText = &AddText(w, settings, "VolumeText", {0, sy + 2}, "100%", 38, kPanelInk, kPauseOrder + 6);
  sy -= 118;
  auto settingsRow = [&](const char* name, const char* caption, const char* tint, float font,
                         UIText** text = nullptr) -> UIButton& {
    UIButton& b =
        AddButton(w, settings, name, {0, sy}, kSettingsRowSize, caption, font, tint, kPauseOrder + 6, text);
    sy -= kPauseRowSpacing;
    return b;
  };
  UIText* marksText = nullptr;
  UIText* motionText = nullptr;
  pause.marksButton = &settingsRow("MarksButton", "COLOUR MARKS: ON", kBlueButton, 27, &marksText);
  pause.motionButton = &settingsRow("MotionButton", "REDUCED MOTION: OFF", kBlueButton, 24, &motionText);
  pause.marksText = marksText;
  pause.motionText = motionText;
  // Adds to the usual gap of 12, so BACK stands 24 below the switches and reads as separate from
  // them.
  sy -= 12;
  pause.settingsBackButton = &settingsRow("SettingsBackButton", "BACK", "button", 34);
  // The settings face is inactive in its own right, besides the whole panel being inactive.
  // Activating the panel therefore shows the pause face alone; with both faces active they would
  // draw over each other at the same order.
  settings.SetActive(false);
  pause.settingsFace = settings.Handle();
  panel.SetActive(false);
  pause.panel = panel.Handle();
  return pause;
}

LevelMapController& BuildLevelMap(World& w, SceneObject& canvas) {
  SceneObject& root = w.Create("LevelMap", &canvas);
  LevelMapController& map = root.Add<LevelMapController>();
  SceneObject& sky = w.Create("Sky", &root);
  AddImage(sky, "background", kWholeScreen, Color(1, 1, 1, 1), kMapOrder, 0);
  // The sky is a button the size of the screen, so it takes the presses that miss the map's other
  // buttons and keeps them from the HUD below. Unlike the pause blocker, it is handed to the
  // controller.
  map.backdrop = &sky.Add<UIButton>();
  map.backdrop->size = kWholeScreen;
  sky.Add<FillCanvas>();
  // An empty holder for the controller to fill. Its stones draw between the sky at 200 and the
  // header at 240, so they pass under the header.
  SceneObject& path = w.Create("Path", &root);
  map.content = path.Handle();

  SceneObject& header = w.Create("Header", &root);
  map.header = header.Handle();
  AddImage(header, "hud_bar", kBarSize, Color(1, 1, 1, 1), kMapOrder + 40, 28);
  if (header.Get<UIImage>()->sprite < 0) header.Get<UIImage>()->color = kBarColor;
  AddText(w, header, "Title", {-60, 2}, "Levels", 44, kHudNumber, kMapOrder + 42, kTextShadow);
  SceneObject& star = w.Create("StarIcon", &header);
  star.SetLocalPosition({70, 4, 0});
  AddImage(star, "star", {46, 46}, Color(1, 1, 1, 1), kMapOrder + 42, 23);
  map.starsText =
      &AddText(w, header, "StarsText", {172, 2}, "0 / 0", 30, kHudNumber, kMapOrder + 42, kTextShadow);
  map.closeButton =
      &AddButton(w, header, "CloseButton", {-200, 0}, {96, 76}, "BACK", 24, kBlueButton, kMapOrder + 44);
  // The answer to a tap on a locked level, on a strip under the header.
  SceneObject& note = w.Create("LockedNote", &header);
  // The strip's centre is 104 below the header's and it is 52 high, so it covers -78 to -130. The
  // editor button, when there is one, starts at -134, just under it.
  note.SetLocalPosition({0, -kBarSize.y * 0.5f - 40, 0});
  AddImage(note, nullptr, {kBarSize.x - 40, 52}, kBarColor, kMapOrder + 40, 26);
  map.lockedNote = &AddText(w, note, "LockedText", {0, 1}, "", 26, kHudNumber, kMapOrder + 42, kTextShadow);
  note.SetActive(false);
  // The level editor, where the shell offers it: it opens on the level the ring shows.
  if (EditorEntry::Open()) {
    UIButton& edit = AddButton(w, header, "EditorButton", {196, -kBarSize.y * 0.5f - 100}, {110, 60},
                               "EDITOR", 20, kBlueButton, kMapOrder + 44);
    // The entry is asked for again at the press instead of being kept from the build, and the
    // level is read then too, so the editor opens on the choice as it stands at that moment.
    edit.AddListener([] {
      if (EditorEntry::Open()) EditorEntry::Open()(LevelChoice::LevelToPlay());
    });
  }
  // The boosters the stars have earned, and the stars that earn the next, along the bottom edge.
  SceneObject& footer = w.Create("BoosterFooter", &root);
  map.footer = footer.Handle();
  AddImage(footer, nullptr, {500, 84}, kBarColor, kMapOrder + 40, 24);
  map.boosterText =
      &AddText(w, footer, "BoosterText", {0, 16}, "", 24, kHudNumber, kMapOrder + 42, kTextShadow);
  map.boosterNote = &AddText(w, footer, "BoosterNote", {0, -18}, "", 18, kCaption, kMapOrder + 42);
  root.SetActive(false);
  return map;
}

// The boosters' bar, hanging from the bottom edge under the board; hidden until one is held.
void BuildBoosterBar(World& w, SceneObject& canvas, HudLayout& layout) {
  BoosterBar& boosters = canvas.Add<BoosterBar>();
  SceneObject& bar = w.Create("BoosterBar", &canvas);
  bar.anchor = {0.5f, 0.0f};
  // The anchor is the middle of the bottom edge, so y counts upwards from there: with a height of
  // 76 and a lift of 46 the bar's lower side is 8 above the edge.
  bar.SetLocalPosition({0, kBoosterBarLift, 0});
  AddImage(bar, nullptr, kBoosterBarSize, kBarColor.WithAlpha(0.8f), kBarOrder, 24);
  // This start centres two buttons: they land at -95 and 95, with 20 between them, and reach 180
  // each way inside the bar's 190. A third would land at 285, outside the bar, so more boosters
  // need another start and width.
  float x = -kBoosterButtonSize.x * 0.5f - 10;
  for (Booster b : kBoosters) {
    UIText* text = nullptr;
    UIButton& button = AddButton(w, bar, std::string("Booster_") + BoosterName(b), {x, 0}, kBoosterButtonSize,
                                 BoosterBar::Caption(b, 0), 24,
                                 b == Booster::Blast ? "button_red" : kBlueButton, kBarOrder + 2, &text);
    boosters.slots.push_back({b, &button, text});
    // Same order as boosters.slots. HudLayout stacks the buttons from top to bottom in this order
    // when the screen is wider than tall.
    layout.boosterButtons.push_back(button.Object().Handle());
    x += kBoosterButtonSize.x + 20;
  }
  bar.SetActive(false);
  boosters.bar = bar.Handle();
  layout.boosterBar = bar.Handle();
}

// The card after the last level: the first tap anywhere takes it away.
void BuildAllLevelsCard(World& w, SceneObject& canvas, GameUIController& hud) {
  SceneObject& card = w.Create("AllLevelsCard", &canvas);
  AddImage(card, nullptr, kWholeScreen, Color(0.02f, 0.02f, 0.1f, 0.6f), kCardOrder, 0);
  // The card object itself is the button and its face has none, so a tap on the face counts as
  // well. The controller is given only the card's handle and the middle text, so the button is
  // reached through the card.
  card.Add<UIButton>().size = kWholeScreen;
  card.Add<FillCanvas>();
  SceneObject& face = w.Create("CardFace", &card);
  AddImage(face, "panel", {500, 420}, Color(1, 1, 1, 1), kCardOrder + 2, 36);
  for (int i = 0; i < 3; ++i) {
    SceneObject& star = w.Create("CardStar", &face);
    star.SetLocalPosition({static_cast<float>(i - 1) * 96.f, 150 + (i == 1 ? 18.f : 0.f), 0});
    AddImage(star, "star", {i == 1 ? 110.f : 88.f, i == 1 ? 110.f : 88.f}, Color(1, 1, 1, 1), kCardOrder + 4,
             40);
  }
  AddText(w, face, "CardTitle", {0, 44}, "Every level completed!", 31, kPanelInk, kCardOrder + 4);
  hud.allLevelsCardText = &AddText(w, face, "CardText", {0, -14}, "", 21, kSlotInk, kCardOrder + 4);
  AddText(w, face, "CardText2", {0, -46}, "Earlier levels now come round again.", 21, kSlotInk,
          kCardOrder + 4);
  AddText(w, face, "CardHint", {0, -150}, "Tap to play on", 28, kPanelInk.WithAlpha(0.7f), kCardOrder + 4);
  card.SetActive(false);
  hud.allLevelsCard = card.Handle();
}

// The look shared by the slots of one row. Positions are relative to the slot's centre, countY
// places the tick as well as the count, and order is the image's, with the count at + 2 and the
// tick at + 3.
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
  // Raised by a share of its own size to leave room for the count: 11 for the top bar's 50, about
  // 17 for the panel's 76.
  icon.SetLocalPosition({0, look.icon * 0.22f, 0});
  slot.goalImage =
      &AddImage(icon, nullptr, {look.icon, look.icon}, Color(1, 1, 1, 1), look.order, look.icon * 0.5f);

  slot.scoreText = &AddText(w, obj, "ScoreText", {0, look.countY}, "0", look.countSize, look.countColor,
                            look.order + 2, look.countShadow);

  SceneObject& tick = w.Create("CompletedImage", &obj);
  tick.SetLocalPosition({0, look.countY, 0});
  const float tickSize = look.countSize * 1.35f;
  // Looked up here as well as inside AddImage because the colour must be chosen before the call:
  // white for the art, green for the plain round shape that replaces it.
  const int check = SpriteLibrary::Find("check");
  slot.completedImage =
      &AddImage(tick, "check", {tickSize, tickSize}, check >= 0 ? Color(1, 1, 1, 1) : kTickColor,
                look.order + 3, tickSize * 0.5f);
  tick.SetActive(false);

  // SlotRow counts and spaces active children only, so a slot left inactive takes no room in its
  // row.
  obj.SetActive(false);
  return slot;
}

}  // namespace

// Builds from the bar to the overlays and wires each part into the controller as it goes. Places
// set here are the upright layout: HudLayout records them at its first layout and later restores
// them, so they must be final before its first update.
GameUIController& BuildHud() {
  World& w = World::Get();
  SceneObject& canvas = w.Create("HUD");
  canvas.SetCanvasRoot(true);
  GameUIController& hud = canvas.Add<GameUIController>();
  for (const GoalSpriteName& row : kGoalSpriteNames)
    hud.goalSprites.push_back({row.type, SpriteLibrary::Find(row.sprite)});

  // ---- top bar ----
  SceneObject& bar = w.Create("UpperBar", &canvas);
  bar.anchor = {0.5f, 1.0f};
  bar.SetLocalPosition({0, -kBarDrop, 0});
  AddImage(bar, "hud_bar", kBarSize, Color(1, 1, 1, 1), kBarOrder, 28);
  if (bar.Get<UIImage>()->sprite < 0) bar.Get<UIImage>()->color = kBarColor;
  hud.upperBar = bar.Handle();

  UIText& levelCaption =
      AddText(w, bar, "LevelCaption", {-kSideBlockX, 30}, "LEVEL", 18, kCaption, kBarOrder + 2);
  hud.levelText =
      &AddText(w, bar, "LevelText", {-kSideBlockX, -12}, "1", 44, kHudNumber, kBarOrder + 2, kTextShadow);
  UIText& movesCaption =
      AddText(w, bar, "MovesCaption", {kSideBlockX, 30}, "MOVES", 18, kCaption, kBarOrder + 2);
  hud.moveText =
      &AddText(w, bar, "MoveText", {kSideBlockX, -12}, "0", 44, kHudNumber, kBarOrder + 2, kTextShadow);

  const SlotLook hudLook{50, 26, -34, kHudNumber, kTextShadow, kBarOrder + 4};
  SceneObject& hudRow = w.Create("GoalSlots", &bar);
  hudRow.SetLocalPosition({0, 6, 0});
  hudRow.Add<SlotRow>(kHudSlotSpacing);
  for (int i = 0; i < kHudGoalSlots; ++i) {
    // Four slots start at -111, -37, 37 and 111. These places hold only until slots are activated:
    // SlotRow then centres the shown ones, and a single goal moves to 0.
    const float x = (static_cast<float>(i) - (kHudGoalSlots - 1) * 0.5f) * kHudSlotSpacing;
    GoalUI& slot = AddGoalSlot(w, hudRow, "GoalUI" + std::to_string(i), {x, 0}, hudLook, true);
    slot.gameUIController = &hud;
    hud.goalUIs.emplace_back(&slot);
  }

  // ---- input disabler: dims the whole screen, larger than any canvas ----
  SceneObject& disabler = w.Create("InputDisabler", &canvas);
  // Starts with alpha 0, so activating the object dims nothing until the controller raises the
  // alpha through this image.
  UIImage& dim = AddImage(disabler, nullptr, kWholeScreen, Color(0.02f, 0.02f, 0.08f, 0), kDisablerOrder, 0);
  disabler.Add<FillCanvas>();
  hud.inputDisabler = &dim;
  disabler.SetActive(false);

  // ---- panel ----
  SceneObject& panel = w.Create("GamePanel", &canvas);
  panel.SetLocalPosition({0, 10, 0});
  // Scale 0 hides the panel while it stays active. HudLayout::PanelRect therefore works from the
  // recorded image size and not from what is on screen.
  panel.SetLocalScale({0, 0, 0});
  AddImage(panel, "panel", kPanelSize, Color(1, 1, 1, 1), kPanelOrder, 36);
  if (panel.Get<UIImage>()->sprite < 0) panel.Get<UIImage>()->color = kPanelColor;
  hud.gamePanel = panel.Handle();

  hud.levelTextInGamePanel = &AddText(w, panel, "LevelTextInGamePanel", {0, 190}, "Level 1", 34,
                                      kPanelInk.WithAlpha(0.75f), kPanelOrder + 2);
  hud.messageText = &AddText(w, panel, "MessageText", {0, 124}, "Goals:", 42, kPanelInk, kPanelOrder + 2);

  const SlotLook panelLook{76, 32, -52, kSlotInk, {0, 0, 0, 0}, kPanelOrder + 4};
  SceneObject& panelRow = w.Create("GoalSlots", &panel);
  panelRow.SetLocalPosition({0, GameUIController::kGoalRowY, 0});
  hud.panelGoalRow = panelRow.Handle();
  panelRow.Add<SlotRow>(kPanelSlotSpacing);
  for (int i = 0; i < kHudGoalSlots; ++i) {
    const float x = (static_cast<float>(i) - (kHudGoalSlots - 1) * 0.5f) * kPanelSlotSpacing;
    // Built with the same count and order as the top bar's slots, so index i means the same goal
    // in both lists. Only the top bar's slots get a TargetTransform.
    GoalUI& slot = AddGoalSlot(w, panelRow, "PanelGoalUI" + std::to_string(i), {x, 0}, panelLook, false);
    slot.gameUIController = &hud;
    hud.panelGoalUIs.emplace_back(&slot);
  }

  // Three stars over the top edge of the panel at a win; the middle one larger and higher.
  SceneObject& stars = w.Create("Stars", &panel);
  // The row sits 256 above the panel's centre, 6 over its top edge at 250, so the stars overlap
  // the edge.
  stars.SetLocalPosition({0, kPanelSize.y * 0.5f + 6, 0});
  for (int i = 0; i < 3; ++i) {
    const float size = i == 1 ? 120.f : 96.f;
    SceneObject& socket = w.Create("StarSocket", &stars);
    socket.SetLocalPosition({static_cast<float>(i - 1) * 118.f, i == 1 ? 22.f : 0.f, 0});
    AddImage(socket, "star_empty", {size, size}, Color(1, 1, 1, 1), kPanelOrder + 10, size * 0.5f);
    SceneObject& star = w.Create("Star", &socket);
    // The empty star stays as the socket while the full one, a child one order higher, starts
    // hidden. The list runs from left to right, and each star can be shown on its own.
    hud.starImages.emplace_back(
        &AddImage(star, "star", {size, size}, Color(1, 1, 1, 1), kPanelOrder + 11, size * 0.5f));
    star.SetActive(false);
  }
  stars.SetActive(false);
  hud.starRow = stars.Handle();
  hud.resultText = &AddText(w, panel, "ResultText", {0, -92}, "", 26, kPanelInk, kPanelOrder + 2);
  hud.resultText->Object().SetActive(false);
  hud.scoreText =
      &AddText(w, panel, "ScoreText", {0, 80}, "", 26, kPanelInk.WithAlpha(0.85f), kPanelOrder + 2);
  hud.scoreText->Object().SetActive(false);

  // Spans -215 to -65, and the play button, 250 wide around 70, spans -55 to 195. That leaves 10
  // between them, so widening either means moving the other.
  hud.mapButton = &AddButton(w, panel, "MapButton", {-140, -172}, kMapButtonSize, "LEVELS", 28, kBlueButton,
                             kPanelOrder + 6);
  // In the panel's top corner, clear of the stars: shown after a win that can be shared.
  hud.shareButton = &AddButton(w, panel, "ShareButton", {150, 178}, kShareButtonSize, "SHARE", 24,
                               kBlueButton, kPanelOrder + 6);
  hud.shareButton->Object().SetActive(false);

  // The top map's padlock goals, a padlock badge first; shown by the start panel.
  const SlotLook padlockLook{48, 24, -30, kSlotInk, {0, 0, 0, 0}, kPanelOrder + 4};
  SceneObject& padlockRow = w.Create("PadlockGoalSlots", &panel);
  padlockRow.SetLocalPosition({0, kPadlockRowY, 0});
  padlockRow.Add<SlotRow>(kPadlockSlotSpacing);
  // The badge is an active child of the row, so SlotRow counts it as a slot. It is created before
  // the goals to come first: with one goal shown, badge and goal stand at -39 and 39.
  SceneObject& badge = w.Create("PadlockBadge", &padlockRow);
  AddImage(badge, "padlock", {kPadlockBadge, kPadlockBadge * 1.15f}, Color(1, 1, 1, 1), kPanelOrder + 4, 8);
  for (int i = 0; i < kPadlockGoalSlots; ++i) {
    GoalUI& slot =
        AddGoalSlot(w, padlockRow, "PadlockGoalUI" + std::to_string(i), {0, 0}, padlockLook, false);
    hud.padlockGoalUIs.emplace_back(&slot);
  }
  padlockRow.SetActive(false);
  hud.padlockGoalRow = padlockRow.Handle();

  SceneObject& button = w.Create("PlayButton", &panel);
  button.SetLocalPosition({70, -172, 0});
  AddImage(button, "button", kButtonSize, Color(1, 1, 1, 1), kPanelOrder + 6, kButtonSize.y * 0.5f);
  if (button.Get<UIImage>()->sprite < 0) button.Get<UIImage>()->color = kButtonColor;
  UIButton& play = button.Add<UIButton>();
  play.size = kButtonSize;
  hud.playButton = &play;
  hud.playButtonText =
      &AddText(w, button, "PlayButtonText", {0, 2}, "PLAY", 42, kButtonInk, kPanelOrder + 8, kButtonShadow);

  // The layout gets handles to the nodes it moves, captions included, which the controller has no
  // use for here. It must exist before BuildBoosterBar, which writes the booster bar and its
  // buttons into it.
  HudLayout& layout = canvas.Add<HudLayout>();
  layout.bar = bar.Handle();
  layout.levelCaption = levelCaption.Object().Handle();
  layout.levelText = hud.levelText.Get()->Object().Handle();
  layout.movesCaption = movesCaption.Object().Handle();
  layout.moveText = hud.moveText.Get()->Object().Handle();
  layout.goalRow = hudRow.Handle();
  // The side layout changes the row's spacing, so the built value is kept here for the return to
  // the upright one.
  layout.goalSpacing = kHudSlotSpacing;
  layout.gamePanel = panel.Handle();
  BuildBoosterBar(w, canvas, layout);
  hud.pauseController = &BuildPause(w, canvas, bar);
  // The pause button exists only once BuildPause has returned, so its handle is copied from the
  // controller afterwards.
  layout.pauseButton = hud.pauseController->pauseButton;
  hud.levelMap = &BuildLevelMap(w, canvas);
  BuildAllLevelsCard(w, canvas, hud);

  return hud;
}

}  // namespace fw
