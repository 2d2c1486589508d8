/*
 * Builds a throwaway UI scene of coloured boxes and texts, one row per level, and has the engine
 * render it to an image. The layout is in canvas units measured from the top left corner, and
 * three local helpers turn those into scene objects: node places, while box and text fill what
 * node made. Overlaps are settled by the order values, from the shading at 0 up to the texts at
 * 20. The engine must be open before the first object is created, and the screenshot must come
 * before the shutdown.
 */
#include "playtest/Chart.h"

#include <algorithm>
#include <cmath>

#include "platform/Engine.h"
#include "platform/Render.h"

namespace fw::playtest {

Result<void> DrawChart(const std::vector<LevelRow>& rows, int playsPerLevel, const std::string& assetsDir,
                       const std::string& path) {
  constexpr float kCanvasWidth = 540, kTop = 64, kRow = 18, kBottom = 70;
  constexpr float kLabelX = 34, kBarX = 44, kBarWidth = 420;
  constexpr int kPixelsPerUnit = 2;
  // The height grows with the rows: 30 levels give 64 + 18 * 30 + 70 = 674 units, so an image of
  // 1080 by 1348 pixels at two pixels per unit.
  const float canvasHeight = kTop + kRow * static_cast<float>(rows.size()) + kBottom;
  EngineConfig config;
  config.headless = true;
  config.width = static_cast<int>(kCanvasWidth) * kPixelsPerUnit;
  config.height = static_cast<int>(std::ceil(canvasHeight)) * kPixelsPerUnit;
  config.assetsDir = assetsDir;
  if (Result<void> opened = Engine::Init(config); !opened) return opened;
  World& w = World::Get();
  SceneObject& cameraNode = w.Create("Camera");
  cameraNode.Add<Camera>().background = Color::Rgb(30, 36, 64);
  SceneObject& canvas = w.Create("Chart");
  canvas.SetCanvasRoot(true);
  // Positions from the top left corner, y growing downwards, as one reads the chart.
  auto node = [&](const std::string& name, float x, float y) -> SceneObject& {
    SceneObject& n = w.Create(name, &canvas);
    n.anchor = {0, 1};
    // The anchor is the canvas's top left corner and the scene's y grows upwards, so y is negated:
    // 20 lands 20 units below the top edge.
    n.SetLocalPosition({x, -y, 0});
    return n;
  };
  auto box = [&](const std::string& name, float x0, float y0, float width, float height, Color color,
                 int order) {
    // Callers give the top left corner, but the node goes to the middle of the box: x0 4 with
    // width 532 is placed at 270.
    UIImage& img = node(name, x0 + width * 0.5f, y0 + height * 0.5f).Add<UIImage>();
    img.size = {width, height};
    img.color = color;
    img.order = order;
    return &img;
  };
  auto text = [&](const std::string& s, float x, float y, float size, TextAlign align, Color color,
                  bool bold) {
    UIText& t = node("Text", x, y).Add<UIText>();
    t.text = s;
    t.fontSize = size;
    t.align = align;
    t.color = color;
    t.bold = bold;
    t.order = 20;
  };
  const Color ink = Color::Rgb(235, 238, 250), faint = Color::Rgb(150, 160, 200);
  text("Win rate and three stars per level", kBarX, 20, 20, TextAlign::Left, ink, true);
  // One row with careless plays is enough to mention the careless player in the subtitle.
  const bool careless =
      std::any_of(rows.begin(), rows.end(), [](const LevelRow& r) { return r.carelessPlays > 0; });
  text(std::to_string(playsPerLevel) + " plays each by the autoplay player" +
           (careless ? ", and as many by the careless one" : ""),
       kBarX, 42, 11, TextAlign::Left, faint, false);
  const float chartTop = kTop, chartHeight = kRow * static_cast<float>(rows.size());
  // Levels 15 to 29 come round again past the end, so they carry the game longest.
  for (size_t i = 0; i < rows.size(); ++i) {
    // The stripe's height on the chart comes from the row index, not the level number, because the
    // rows may cover only some of the levels.
    if (rows[i].level < 15 || rows[i].level > 29) continue;
    box("Replayed", 4, chartTop + kRow * static_cast<float>(i), kCanvasWidth - 8, kRow, Color(1, 1, 1, 0.06f),
        0);
  }
  for (double share : {0.5, 0.9, 1.0}) {
    // The 90 % line stands at 44 + 420 * 0.9 = 422, and the half unit taken off below centres its
    // width of 1 on that spot.
    const float x = kBarX + kBarWidth * static_cast<float>(share);
    box("Grid", x - 0.5f, chartTop - 4, 1, chartHeight + 8, Color(1, 1, 1, 0.22f), 1);
    text(Percent(share), x, chartTop + chartHeight + 14, 9, TextAlign::Center, faint, false);
  }
  for (size_t i = 0; i < rows.size(); ++i) {
    const LevelRow& r = rows[i];
    const float y = chartTop + kRow * static_cast<float>(i);
    const double rate = r.WinRate();
    // Red is tested first and overrides the rate: a level won every time is still red if its band
    // ends below 100 %. After that, 0.9 and 0.5 themselves belong to the better colour.
    const Color bar = r.Failing() || !r.InBand() ? Color::Rgb(230, 80, 80)
                      : rate >= 0.9              ? Color::Rgb(110, 210, 130)
                      : rate >= 0.5              ? Color::Rgb(240, 200, 90)
                                                 : Color::Rgb(245, 140, 70);
    // The level number turns red only for a failing level; one that is merely outside its band
    // keeps the plain ink.
    text(std::to_string(r.level), kLabelX, y + kRow * 0.5f, 10, TextAlign::Right, r.Failing() ? bar : ink,
         true);
    box("Track", kBarX, y + 2, kBarWidth, kRow - 4, Color(1, 1, 1, 0.08f), 2);
    // The band the win rate is held to, as a lighter stretch of the track with its ends marked.
    const float bandX = kBarX + kBarWidth * static_cast<float>(r.band.min);
    // A band of 0.6 to 0.8 starts at 296 and is 84 wide. The minimum of 1 keeps a band whose ends
    // coincide visible.
    const float bandWidth = std::max(1.f, kBarWidth * static_cast<float>(r.band.max - r.band.min));
    box("Band", bandX, y + 1, bandWidth, kRow - 2, Color(0.55f, 0.75f, 1, 0.22f), 2);
    for (double end : {r.band.min, r.band.max})
      box("BandEnd", kBarX + kBarWidth * static_cast<float>(end) - 0.75f, y + 1, 1.5f, kRow - 2,
          Color::Rgb(140, 190, 255), 4);
    // A level never won still gets a sliver of 1.5, so its red shows.
    const float width = std::max(1.5f, kBarWidth * static_cast<float>(rate));
    box("Bar", kBarX, y + 2, width, 7, bar, 3);
    // Under the win bar: the good player's three-star share, then the careless player's.
    auto share = [](int n, int of) { return of ? static_cast<float>(n) / static_cast<float>(of) : 0.f; };
    // The bars share the row without touching: wins from y + 2 to y + 9, three stars from y + 10
    // to y + 12.5, careless from y + 13 to y + 15.5, all within the track, which ends at y + 16.
    box("Three", kBarX, y + 10, std::max(1.f, kBarWidth * share(r.threeStars, r.plays)), 2.5f,
        Color::Rgb(235, 238, 250), 3);
    // Without careless plays there is no bar at all, which differs from the sliver shown when
    // there were plays but no three stars.
    if (r.carelessPlays)
      box("Careless", kBarX, y + 13, std::max(1.f, kBarWidth * share(r.carelessThreeStars, r.carelessPlays)),
          2.5f, Color::Rgb(240, 110, 200), 3);
    // This is the count of wins, not a share, and it follows the bar's end: at a rate of 0.5 it
    // starts at 44 + 210 + 4 = 258.
    text(std::to_string(r.wins), kBarX + width + 4, y + kRow * 0.5f, 9, TextAlign::Left, faint, false);
  }
  text("shaded: levels 15 to 29, replayed past the last level", kBarX, chartTop + chartHeight + 30, 9,
       TextAlign::Left, faint, false);
  text("blue stretch: the level's difficulty band; red: never won, a fault, or outside its band", kBarX,
       chartTop + chartHeight + 58, 9, TextAlign::Left, faint, false);
  text("thin bars: three stars, autoplay player (white) and careless player (pink)", kBarX,
       chartTop + chartHeight + 44, 9, TextAlign::Left, faint, false);
  // The result is held until the engine is shut and the world emptied, so a failed screenshot
  // cleans up as well.
  Result<void> shot = Engine::Screenshot(path);
  Engine::Shutdown();
  World::Get().Reset();
  return shot;
}

}  // namespace fw::playtest
