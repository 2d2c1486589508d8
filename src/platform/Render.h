// What the game draws: sprites, world-space text, particle effects, and the UI canvas (text,
// images with opacity, buttons), seen through one orthographic camera. The same drawing code
// serves the window and the software renderer used for headless screenshots.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/Math.h"
#include "platform/ObjectStore.h"
#include "platform/Physics.h"
#include "platform/Result.h"
#include "platform/Scene.h"

namespace fw {

enum class SortingLayer { Default = 0, UI = 1 };

// Anything with a colour that a fade can reach.
class Graphic : public Component {
 public:
  Color color{1, 1, 1, 1};
  virtual Color GetColor() const { return color; }
  virtual void SetColor(Color c) { color = c; }
};

// Sprites are painted by code into RGBA pixels once, registered by name.
// The painter fills w*h pixels of 0xAARRGGBB, row 0 at the top.
using SpritePainter = std::function<void(uint32_t* pixels, int w, int h)>;
class SpriteLibrary {
 public:
  static int Register(const std::string& name, int w, int h, SpritePainter paint);
  // A PNG file as a sprite; -1 when it cannot be read (with a warning naming the file).
  static int LoadPng(const std::string& name, const std::string& path);
  static int Find(const std::string& name);  // -1 when unknown
  static int Width(int id);
  static int Height(int id);
  static const std::vector<uint32_t>& Pixels(int id);
  static uint32_t Version(int id);
  static int Count();
  static void Reset();
};

class SpriteRenderer : public Graphic {
 public:
  int sprite = -1;
  Vec2 size{1, 1};  // world units at local scale 1
  SortingLayer sortingLayer = SortingLayer::Default;
  int sortingOrder = 0;
  bool flipX = false;
  Rect Bounds() const;  // world-space bounds of the drawn quad
};

enum class TextAlign { Left, Center, Right };

// Text drawn in the world (padlock numbers).
class TextLabel : public Graphic {
 public:
  std::string text;
  float height = 0.5f;  // world units
  bool bold = true;
  TextAlign align = TextAlign::Center;
  SortingLayer sortingLayer = SortingLayer::Default;
  int sortingOrder = 10;
  Color outline{0, 0, 0, 0};
};

// What a particle effect looks like, handed over when it is made.
struct ParticleEffectDef {
  Color startColor{1, 1, 1, 1};
  Color endColor{1, 1, 1, 0};
  float duration = 0.6f;  // how long the effect is taken to last (callers park it after)
  int burst = 14;         // particles per Play
  float speedMin = 1.5f, speedMax = 4.5f;
  float lifetimeMin = 0.3f, lifetimeMax = 0.6f;
  float sizeStart = 0.35f, sizeEnd = 0.05f;
  Vec2 gravity{0, -6};
  int sprite = -1;  // -1: a soft dot
  SortingLayer sortingLayer = SortingLayer::Default;
  int sortingOrder = 50;
  bool spin = false;
};

// A burst of particles, drawn as tinted sprites.
class ParticleEffect : public Component {
 public:
  ParticleEffect() = default;
  explicit ParticleEffect(const ParticleEffectDef& def) : def_(def) {}

  const ParticleEffectDef& Def() const { return def_; }
  float Duration() const { return def_.duration; }
  // The next bursts in these colours (a pooled pop effect takes its bubble's colour).
  void SetColors(Color start, Color end);

  void Play();
  void Stop();
  bool IsPlaying() const;
  void Awake() override;  // makes room for a burst, so that playing a pooled effect costs no heap
  void Update() override;

  struct Particle {
    Vec2 pos, vel;
    float age = 0, life = 1, rot = 0, spin = 0;
  };
  // In the engine's store: an effect pool that grows in play takes its particles' room from
  // memory set aside at the scene load, not from the heap.
  using ParticleList = std::vector<Particle, StoreAllocator<Particle>>;
  const ParticleList& Particles() const { return particles_; }

 private:
  ParticleEffectDef def_;
  ParticleList particles_;
  float playedFor_ = -1;
};

// ---- UI canvas ----
// Canvas nodes are positioned in reference pixels (the canvas is 540 wide on a portrait phone
// and at least 540 by 720 on any screen; see Screen::CanvasScale). A node under a canvas root is placed relative to its anchor.

class UIImage : public Graphic {
 public:
  int sprite = -1;  // -1: a plain rectangle of the colour
  Vec2 size{100, 100};
  float cornerRadius = 0;
  int order = 0;
};

class UIText : public Graphic {
 public:
  std::string text;
  float fontSize = 32;
  bool bold = true;
  TextAlign align = TextAlign::Center;
  Color shadow{0, 0, 0, 0};
  int order = 10;
};

class UIButton : public Component {
 public:
  UIButton();
  ~UIButton() override;
  UIButton(const UIButton&) = delete;
  UIButton& operator=(const UIButton&) = delete;
  // Every button there is, in the order they were made: what a press looks through, rather
  // than every object's every component.
  static const std::vector<UIButton*>& All();

  Vec2 size{200, 80};
  bool interactable = true;
  // The list keeps room for a few: a panel adds its listener as it opens, in play.
  void AddListener(std::function<void()> fn) {
    if (listeners_.capacity() == 0) listeners_.reserve(4);
    listeners_.push_back(std::move(fn));
  }
  void RemoveAllListeners() { listeners_.clear(); }
  size_t ListenerCount() const { return listeners_.size(); }
  void Click();  // runs the listeners in the order they were added
  bool Contains(Vec2 canvasPoint) const;
  // A press at a canvas point this returns true for is not the button's: it goes through to
  // whatever lies under it (a hole in a full-screen blocker).
  std::function<bool(Vec2)> passThrough;
  int pressedFrames = 0;  // frames since a press landed on it, for the press look

 private:
  std::vector<std::function<void()>> listeners_;
};

class Camera : public Component {
 public:
  float orthographicSize = 8;  // half the visible height in world units
  // Where the middle of the view sits from the camera's node: a landscape screen looks at the
  // lower part of the portrait view, while the node keeps moving between the same stops.
  Vec2 viewOffset{0, 0};
  Color background = Color::Rgb(40, 52, 92);
  static Camera* Main();
  void Awake() override;
  void OnDestroy() override;
  Vec2 ScreenToWorld(Vec2 screenPixels) const;  // screen pixels, (0,0) top left
  Vec2 WorldToScreen(Vec2 world) const;
  Vec2 ViewCentre() const;  // world point at the middle of the screen
};

class Screen {
 public:
  static int Width();
  static int Height();
  static void SetSize(int w, int h);
  // Screen pixels per canvas pixel: by the smaller of width / 540 and height / 720.
  static float CanvasScale();
  // Canvas reference size: the screen divided by the canvas scale (540 wide on a portrait
  // phone, at least 540 by 720 on any screen).
  static Vec2 CanvasSize();
  static Vec2 CanvasToScreen(Vec2 canvas);  // canvas (0,0 bottom left) to screen pixels
  static Vec2 ScreenToCanvas(Vec2 screen);
  static void SetNeverSleep(bool never);
  static bool NeverSleep();
  // The edges a notch, a rounded corner or a system bar may cover, in screen pixels: the page
  // hands them over, the desktop has none. Kept to what a screen can have: no inset below
  // zero or over a third of its side.
  struct Insets {
    float left = 0, top = 0, right = 0, bottom = 0;
  };
  static void SetSafeArea(Insets insets);
  static Insets SafeArea();
};

// World position of any node: a canvas node is seen through the main camera.
Vec2 WorldPointOf(const SceneObject& obj);
// Canvas position (reference pixels, bottom left origin) of a canvas node.
Vec2 CanvasPointOf(const SceneObject& obj);

// Draws the scene. Created by the engine with a window or an offscreen surface.
class Renderer {
 public:
  virtual ~Renderer() = default;
  virtual void DrawFrame() = 0;
  // Draws the current scene offscreen and writes a PNG (see WriteOutputFile: only a regular
  // file or a new name is written); a message naming the path on failure.
  virtual Result<void> Screenshot(const std::string& path) = 0;
  virtual void Present() {}
};

}  // namespace fw

namespace fw {
// Clicks UI buttons from the pointer: a press that lands on a button and a release still over
// it make one click. Buttons do not hide the pointer from the game.
class UISystem {
 public:
  static void ProcessPointer();
  // Whether the press of this frame landed on a button: the game leaves such a press alone,
  // so a tap on a button over the board never reaches the bubbles under it.
  static bool PressTakenByButton();
  // The button this frame's press landed on; none without a press or when it missed them all.
  static const UIButton* PressedThisFrame();
  // Whether a press at this screen position would land on a button.
  static bool IsOverButton(Vec2 screen);
  static void Reset();
};
}  // namespace fw
