#include "ui/HudLayout.h"

#include <algorithm>

#include "levels/CameraController.h"
#include "platform/World.h"

namespace fw {
namespace {

// The column's HUD: level and moves side by side over the goals, two to a row.
constexpr Vec2 kSideBarSize{220, 360};
constexpr float kSideNumbersX = 52;
constexpr float kSideCaptionY = 150;
constexpr float kSideNumberY = 110;
constexpr float kSideGoalsY = 30;
constexpr float kSideGoalSpacing = 92;
constexpr float kSideGoalRowSpacing = 100;
constexpr float kSidePauseDrop = 54;  // the pause button's centre under the bar's lower edge
// The boosters stacked in the other column, at its foot.
constexpr Vec2 kSideBoosterBarSize{220, 160};
constexpr float kSideBoosterSpacing = 76;
// The tip card over the top of the board, where an upright screen has the empty space above
// the heap and a landscape one has none to spare.
constexpr float kSideCardDrop = 44;
// The board leaves each side this much of the canvas (levels/BoardView): the bar and the
// boosters fit with their margins.
static_assert(kSideBarSize.x + 2 * HudLayout::kMargin <= BoardView::kSideColumn);
static_assert(kSideBoosterBarSize.x + 2 * HudLayout::kMargin <= BoardView::kSideColumn);

Vec2 ImageSize(const SceneObject& o) {
  const UIImage* image = o.Get<UIImage>();
  return image ? image->size : Vec2{};
}

void SetImageSize(SceneObject& o, Vec2 size) {
  if (UIImage* image = o.Get<UIImage>()) image->size = size;
}

CanvasRect RectOf(const SceneObject* o, Vec2 size) {
  if (!o) return {};
  const Vec2 c = CanvasPointOf(*o);
  return {c.x - size.x / 2, c.x + size.x / 2, c.y - size.y / 2, c.y + size.y / 2};
}

}  // namespace

void SlotRow::Arrange(float spacing, int columns, float rowSpacing) {
  if (spacing == spacing_ && columns == columns_ && rowSpacing == rowSpacing_) return;
  spacing_ = spacing;
  columns_ = columns;
  rowSpacing_ = rowSpacing;
  laidOut_ = static_cast<size_t>(-1);
}

void SlotRow::Update() {
  size_t shown = 0;
  for (SceneObject* child : Object().Children())
    if (child->ActiveSelf()) ++shown;
  if (shown == laidOut_) return;
  laidOut_ = shown;
  const size_t perRow = columns_ > 0 ? static_cast<size_t>(columns_) : std::max<size_t>(shown, 1);
  size_t i = 0;
  for (SceneObject* child : Object().Children()) {
    if (!child->ActiveSelf()) continue;
    const size_t row = i / perRow, column = i % perRow;
    // Each row centred on its own: a last row of one sits in the middle.
    const size_t inRow = std::min(perRow, shown - row * perRow);
    const float middle = (static_cast<float>(inRow) - 1) * 0.5f;
    Vec3 p = child->LocalPosition();
    p.x = (static_cast<float>(column) - middle) * spacing_;
    p.y = -static_cast<float>(row) * rowSpacing_;
    child->SetLocalPosition(p);
    ++i;
  }
}

void HudLayout::Update() {
  const Screen::Insets in = Screen::SafeArea();
  const CameraController* camera =
      Camera::Main() ? Camera::Main()->Object().Get<CameraController>() : nullptr;
  const BoardView view = camera ? camera->View() : BoardView::For(Screen::Width(), Screen::Height(), in, 8);
  if (Screen::Width() == width_ && Screen::Height() == height_ && in.left == insets_.left &&
      in.top == insets_.top && in.right == insets_.right && in.bottom == insets_.bottom && view == view_)
    return;
  width_ = Screen::Width();
  height_ = Screen::Height();
  insets_ = in;
  view_ = view;
  LayOut();
}

void HudLayout::Keep(ObjRef node) {
  SceneObject* o = node.Get();
  if (!o || Built(node)) return;
  kept_.push_back({node, o->LocalPosition(), o->anchor, ImageSize(*o)});
}

const HudLayout::Kept* HudLayout::Built(ObjRef node) const {
  for (const Kept& k : kept_)
    if (k.node == node) return &k;
  return nullptr;
}

void HudLayout::Restore(ObjRef node, Vec2 by, Vec2 size) {
  SceneObject* o = node.Get();
  const Kept* k = Built(node);
  if (!o || !k) return;
  o->anchor = k->anchor;
  o->SetLocalPosition({k->at.x + by.x, k->at.y + by.y, k->at.z});
  if (o->Get<UIImage>()) SetImageSize(*o, size.x > 0 ? size : k->size);
}

void HudLayout::Place(ObjRef node, Vec2 anchor, Vec2 at, Vec2 size) {
  SceneObject* o = node.Get();
  if (!o) return;
  o->anchor = anchor;
  o->SetLocalPosition({at.x, at.y, o->LocalPosition().z});
  if (size.x > 0) SetImageSize(*o, size);
}

ObjRef HudLayout::TipCard() {
  // Built after the HUD, by the tips: found once it is there.
  if (!tipCard_.Get())
    if (SceneObject* card = World::Get().Find("TipCard")) tipCard_ = card->Handle();
  return tipCard_;
}

void HudLayout::LayOut() {
  // The builder's places are the upright layout: kept the first time, before anything moves.
  for (ObjRef node : {bar, levelCaption, levelText, movesCaption, moveText, goalRow, pauseButton, boosterBar,
                      gamePanel, TipCard()})
    Keep(node);
  for (ObjRef node : boosterButtons) Keep(node);
  const float k = Screen::CanvasScale();
  const Screen::Insets inset{insets_.left / k, insets_.top / k, insets_.right / k, insets_.bottom / k};
  if (view_.side)
    LayOutSide(inset);
  else
    LayOutTop(inset);
}

void HudLayout::LayOutTop(Screen::Insets inset) {
  for (ObjRef node : {levelCaption, levelText, movesCaption, moveText, goalRow, pauseButton}) Restore(node);
  Restore(bar, {0, -inset.top});
  Restore(TipCard(), {0, -inset.top});
  Restore(boosterBar, {0, inset.bottom});
  for (ObjRef node : boosterButtons) Restore(node);
  if (SceneObject* row = goalRow.Get())
    if (SlotRow* slots = row->Get<SlotRow>()) slots->Arrange(goalSpacing, 0, 0);
  // A short screen has no room for the panel under the bar at its usual place: it moves down
  // as far as the bar needs, never past the bottom edge.
  const Kept* panel = Built(gamePanel);
  const Kept* top = Built(bar);
  if (!panel || !top) return;
  const float half = World::CanvasSize().y * 0.5f;
  const float barBottom = half + top->at.y - inset.top - top->size.y * 0.5f;  // from the middle
  const float highest = barBottom - kPanelGap - panel->size.y * 0.5f;
  const float lowest = -half + inset.bottom + panel->size.y * 0.5f;
  Restore(gamePanel, {0, std::max(std::min(panel->at.y, highest), lowest) - panel->at.y});
}

void HudLayout::LayOutSide(Screen::Insets inset) {
  // The bar in the left column, its pause button under it; the boosters in the right one.
  const Vec2 barAt{inset.left + kMargin + kSideBarSize.x * 0.5f,
                   -(inset.top + kMargin + kSideBarSize.y * 0.5f)};
  Place(bar, {0, 1}, barAt, kSideBarSize);
  Place(levelCaption, {0.5f, 0.5f}, {-kSideNumbersX, kSideCaptionY});
  Place(levelText, {0.5f, 0.5f}, {-kSideNumbersX, kSideNumberY});
  Place(movesCaption, {0.5f, 0.5f}, {kSideNumbersX, kSideCaptionY});
  Place(moveText, {0.5f, 0.5f}, {kSideNumbersX, kSideNumberY});
  Place(goalRow, {0.5f, 0.5f}, {0, kSideGoalsY});
  if (SceneObject* row = goalRow.Get())
    if (SlotRow* slots = row->Get<SlotRow>()) slots->Arrange(kSideGoalSpacing, 2, kSideGoalRowSpacing);
  const Kept* pause = Built(pauseButton);
  Place(pauseButton, {0.5f, 0.5f}, {0, -kSideBarSize.y * 0.5f - kSidePauseDrop},
        pause ? pause->size : Vec2{});
  Place(boosterBar, {1, 0},
        {-(inset.right + kMargin + kSideBoosterBarSize.x * 0.5f),
         inset.bottom + kMargin + kSideBoosterBarSize.y * 0.5f},
        kSideBoosterBarSize);
  float y = kSideBoosterSpacing * 0.5f * static_cast<float>(boosterButtons.size() - 1);
  for (ObjRef node : boosterButtons) {
    Place(node, {0.5f, 0.5f}, {0, y});
    y -= kSideBoosterSpacing;
  }
  if (const Kept* card = Built(TipCard()))
    Place(TipCard(), card->anchor, {card->at.x, -(inset.top + kSideCardDrop)});
  Restore(gamePanel);
}

CanvasRect HudLayout::BarRect() const {
  const SceneObject* o = bar.Get();
  return RectOf(o, o ? ImageSize(*o) : Vec2{});
}

CanvasRect HudLayout::PanelRect() const {
  const SceneObject* o = gamePanel.Get();
  const Kept* k = Built(gamePanel);
  return RectOf(o, k ? k->size : (o ? ImageSize(*o) : Vec2{}));
}

}  // namespace fw
