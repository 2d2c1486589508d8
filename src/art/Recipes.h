// The sprite recipes, one function each, by family (BubbleRecipes.cpp, ObstacleRecipes.cpp,
// EffectRecipes.cpp, ScreenRecipes.cpp); Art.cpp registers them under their names. Each paints
// the whole canvas it is given, whatever its size.
#pragma once

#include <array>

#include "art/Art.h"
#include "art/Painter.h"

namespace fw::recipes {

using paint::Canvas;

// The goal icon of an explosive kind: a ball like the bomb it counts, but in a white rim with a
// white sign, so that at HUD size it never reads as the plain bubble of a colour goal (the
// cross bubble is red, too).
enum class BadgeSign { Band, Cross, Giant };

// The glossy button in one of three hues: green for going on, blue for the shell's own
// choices, red for leaving.
struct ButtonHues {
  Color rim, lip, top, bottom;
};
constexpr ButtonHues kGreenButton{Color::Rgb(24, 90, 26), Color::Rgb(44, 130, 36), Color::Rgb(150, 235, 90),
                                  Color::Rgb(60, 175, 45)};
constexpr ButtonHues kBlueButton{Color::Rgb(20, 50, 120), Color::Rgb(36, 86, 180), Color::Rgb(120, 200, 255),
                                 Color::Rgb(40, 120, 230)};
constexpr ButtonHues kRedButton{Color::Rgb(110, 20, 24), Color::Rgb(170, 40, 44), Color::Rgb(255, 150, 130),
                                Color::Rgb(220, 60, 60)};

// BubbleRecipes.cpp
void PaintBubble(Canvas& cv, Color base, Color deep, const ColourMark* mark = nullptr);
void PaintExplosive(Canvas& cv, Color base, Color glow, Color core, float sphereFraction, bool fuse,
                    bool crossRays);
void PaintArrowsH(Canvas& cv);
void PaintGoalBadge(Canvas& cv, Color base, BadgeSign sign);

// EffectRecipes.cpp
void PaintGlow(Canvas& cv);
void PaintDot(Canvas& cv);
void PaintSpark(Canvas& cv);
void PaintConfetti(Canvas& cv);

// ObstacleRecipes.cpp
void PaintChainPiece(Canvas& cv);
void PaintPadlock(Canvas& cv, Color bodyBase, Color shackleBase, Color rimColor, bool stars);
void PaintDropObject(Canvas& cv);

// ScreenRecipes.cpp
void PaintCloud(Canvas& cv);
void PaintLogo(Canvas& cv, const std::array<Color, 5>& hues, const std::array<Color, 5>& deeps);
void PaintCheck(Canvas& cv);
void PaintPanel(Canvas& cv);
void PaintButton(Canvas& cv, const ButtonHues& hues = kGreenButton);
void PaintHudBar(Canvas& cv);
void PaintWall(Canvas& cv);
void PaintBackground(Canvas& cv);
void PaintStar(Canvas& cv, bool earned);
void PaintLevelNode(Canvas& cv, Color base, Color rim);
void PaintPauseIcon(Canvas& cv);

}  // namespace fw::recipes
