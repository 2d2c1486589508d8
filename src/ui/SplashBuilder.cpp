// The splash scene's look: a deep violet field with a few bubbles floating at its edges, the
// logo in the upper half and the game's name under it.
#include "ui/SplashBuilder.h"

#include <string>

#include "platform/Render.h"
#include "ui/CurtainBuilder.h"

namespace fw {
namespace {

constexpr Color kBackground = Color::Rgb(74, 52, 150);
constexpr Color kTitle = Color::Rgb(255, 248, 232);
constexpr Color kTitleShadow = Color::Rgb(30, 16, 70, 200);
constexpr Vec2 kLogoSize{300, 300};
constexpr float kTitleFontSize = 76;

struct Decoration {
  const char* sprite;
  Color fallback;
  Vec2 anchor;
  float size;
};
constexpr Decoration kBubbles[] = {
    {"bubble_red", Color::Rgb(236, 72, 80), {0.12f, 0.88f}, 110},
    {"bubble_blue", Color::Rgb(64, 150, 240), {0.86f, 0.80f}, 140},
    {"bubble_yellow", Color::Rgb(250, 206, 64), {0.20f, 0.16f}, 130},
    {"bubble_green", Color::Rgb(96, 206, 110), {0.82f, 0.22f}, 100},
    {"bubble_pink", Color::Rgb(240, 120, 200), {0.70f, 0.08f}, 80},
    {"bubble_blue", Color::Rgb(64, 150, 240), {0.06f, 0.50f}, 70},
};

UIImage& Image(SceneObject& obj, int sprite, Vec2 size, Color color, int order) {
  UIImage& image = obj.Add<UIImage>();
  image.sprite = sprite;
  image.size = size;
  image.color = color;
  image.order = order;
  return image;
}

}  // namespace

Splash& BuildSplashScene(std::function<void()> scheduleReminders) {
  World& w = World::Get();
  LoadingManager& curtain = BuildCurtain();

  SceneObject& canvas = w.Create("SplashCanvas");
  canvas.SetCanvasRoot(true);

  SceneObject& background = w.Create("Background", &canvas);
  // Larger than any portrait canvas, so no ratio shows an edge.
  Image(background, -1, {4096, 4096}, kBackground, 0);  // past the widest canvas

  int order = 1;
  for (const Decoration& d : kBubbles) {
    SceneObject& bubble = w.Create(std::string("Decoration_") + d.sprite, &canvas);
    bubble.anchor = d.anchor;
    const int sprite = SpriteLibrary::Find(d.sprite);
    UIImage& image =
        Image(bubble, sprite, {d.size, d.size}, sprite >= 0 ? Color(1, 1, 1, 0.85f) : d.fallback, order++);
    if (sprite < 0) image.cornerRadius = d.size * 0.5f;
  }

  SceneObject& logoNode = w.Create("Logo", &canvas);
  logoNode.anchor = {0.5f, 0.62f};
  const int logoSprite = SpriteLibrary::Find("logo");
  // Starts transparent: the splash fades it in.
  UIImage& logo = Image(logoNode, logoSprite, kLogoSize, Color(1, 1, 1, 0), 20);
  if (logoSprite < 0) {
    logo.color = Color::Rgb(255, 206, 84, 0);
    logo.cornerRadius = kLogoSize.x * 0.5f;
  }

  SceneObject& titleNode = w.Create("Title", &canvas);
  titleNode.anchor = {0.5f, 0.34f};  // clear of the logo down to a canvas 720 high
  UIText& title = titleNode.Add<UIText>();
  title.text = "Fizzwhirl";
  title.fontSize = kTitleFontSize;
  title.bold = true;
  title.color = kTitle;
  title.shadow = kTitleShadow;
  title.order = 30;

  Splash& splash = canvas.Add<Splash>();
  splash.logo = &logo;
  splash.curtain = &curtain;
  splash.scheduleReminders = std::move(scheduleReminders);
  return splash;
}

}  // namespace fw
