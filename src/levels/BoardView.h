// How the board sits on a screen. An upright screen shows the whole portrait view with the HUD
// across its top. A screen wider than tall would shrink the bubbles under a fingertip's size if
// it showed the same height, so it looks at the lower part of that view, the heap on its floor,
// at a size a finger can tap, and the HUD moves into a column beside the board.
#pragma once

#include "platform/Render.h"

namespace fw {

struct BoardView {
  bool side = false;     // the HUD in a column beside the board
  float halfHeight = 8;  // the camera's orthographic size
  float lift = 0;        // the middle of the view from the camera's stop (negative: lower)

  // The HUD's column on each side, in canvas pixels, margins included.
  static constexpr float kSideColumn = 250;
  // The board's width with its walls and a little air, in world units.
  static constexpr float kBoardWidth = 9.2f;
  // The camera size when the side column has room to spare: about ten units, the floor and the
  // heap on it, which puts bubbles about 37 pixels apart on a phone 390 pixels high.
  static constexpr float kLandscapeHalfHeight = 4.8f;
  // How far below its stop a map's lowest wall may reach, with the wall's thickness and air:
  // the landscape view's lower edge.
  static constexpr float kFloorBelowStop = 7.5f;

  // The view for a screen of width x height pixels with these insets, given the scene's camera
  // size for an upright screen. A screen too near square for the column keeps the upright view.
  static BoardView For(int width, int height, Screen::Insets insets, float portraitHalfHeight);
  bool operator==(const BoardView&) const = default;
};

}  // namespace fw
