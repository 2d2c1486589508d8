#include "levels/BoardView.h"

#include <algorithm>

namespace fw {

BoardView BoardView::For(int width, int height, Screen::Insets insets, float portraitHalfHeight) {
  BoardView view;
  view.halfHeight = portraitHalfHeight;
  if (width <= height || height <= 0) return view;
  const float w = static_cast<float>(width), h = static_cast<float>(height);
  // The canvas scale as the screen has it, so that the column holds the HUD at its drawn size.
  const float k = std::min(w / 540.f, h / 720.f);
  const float column = kSideColumn * k + std::max(insets.left, insets.right);
  const float boardRoom = w - 2 * column;
  if (boardRoom <= 0) return view;
  // The board fills the height, or as much of it as leaves both columns their width.
  const float half = std::max(kLandscapeHalfHeight, kBoardWidth * h / (2 * boardRoom));
  if (half > portraitHalfHeight) return view;
  view.side = true;
  view.halfHeight = half;
  view.lift = std::min(0.f, half - kFloorBelowStop);
  return view;
}

}  // namespace fw
