// Lays the HUD out for the screen of the moment: across the top of an upright screen, or in a
// column on each side of the board on a screen wider than tall (levels/BoardView decides,
// with the camera), clear of the screen's unsafe edges either way. Laid out again whenever the
// screen's size or its insets change, at any moment of a level.
#pragma once

#include <cstddef>
#include <vector>

#include "levels/BoardView.h"
#include "platform/Scene.h"

namespace fw {

// Keeps the shown goal slots of a row centred: a level with one goal shows it in the middle.
// With columns set, the slots fill rows of that many, top row first.
class SlotRow : public Component {
 public:
  explicit SlotRow(float spacing) : spacing_(spacing) {}
  // Counted first, laid out only when the count or the arrangement changed: this runs every
  // frame, so it keeps no list of its own.
  void Update() override;
  void Arrange(float spacing, int columns, float rowSpacing);

 private:
  float spacing_;
  int columns_ = 0;  // 0: one row
  float rowSpacing_ = 0;
  size_t laidOut_ = 0;
};

struct CanvasRect {
  float left = 0, right = 0, bottom = 0, top = 0;  // canvas pixels, 0 at the bottom
};

class HudLayout : public Component {
 public:
  // Set up by the HUD's builder.
  ObjRef bar, levelCaption, levelText, movesCaption, moveText, goalRow, pauseButton, boosterBar, gamePanel;
  std::vector<ObjRef> boosterButtons;
  float goalSpacing = 74;  // the top bar's goal row, as built

  static constexpr float kMargin = 14;    // from a screen edge, in canvas pixels
  static constexpr float kPanelGap = 12;  // between the top bar and the panel under it

  void Update() override;
  bool Side() const { return view_.side; }
  // Where the top bar and the panel at its full size lie now, in canvas pixels.
  CanvasRect BarRect() const;
  CanvasRect PanelRect() const;

 private:
  struct Kept {
    ObjRef node;
    Vec3 at{};
    Vec2 anchor{};
    Vec2 size{};
  };
  void Keep(ObjRef node);
  const Kept* Built(ObjRef node) const;
  // Puts a node back where the builder put it, moved by `by` and with its image `size` (the
  // built size when zero).
  void Restore(ObjRef node, Vec2 by = {}, Vec2 size = {});
  void Place(ObjRef node, Vec2 anchor, Vec2 at, Vec2 size = {});
  void LayOut();
  void LayOutTop(Screen::Insets inset);
  void LayOutSide(Screen::Insets inset);
  ObjRef TipCard();

  int width_ = 0, height_ = 0;
  Screen::Insets insets_{-1, -1, -1, -1};
  BoardView view_;
  std::vector<Kept> kept_;
  ObjRef tipCard_;
};

}  // namespace fw
