// Drawing model and the SDL backend: headless screenshots and draw order, camera and canvas
// mapping, button clicks from the pointer, particle lifetimes, the sprite library.
#include "platform/Render.h"

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/Engine.h"
#include "platform/Input.h"
#include "platform/Log.h"
#include "platform/Random.h"
#include "platform/Scene.h"
#include "platform/SdlRenderer.h"
#include "platform/Time.h"
#include "support/TempDir.h"

namespace fw {
namespace {

// World, sprites, pointer and screen are global state, so the fixture resets before and after each
// test. The helpers hand out references to objects the World holds; a test must not use them after
// it resets the World.
class RenderTest : public ::testing::Test {
 protected:
  void SetUp() override { Reset(); }
  void TearDown() override { Reset(); }
  static void Reset() {
    Engine::ResetAll();
    SpriteLibrary::Reset();
    // The pixel positions in the tests are worked out for this size; a test that needs another one
    // sets it itself.
    Screen::SetSize(540, 960);
  }
  // The parts of the engine's frame that these tests need.
  static void Frame(int n = 1) {
    // The order matters: the pointer takes up its events before the UI looks at it, and destroyed
    // objects are freed last, after the update that may have destroyed them.
    for (int i = 0; i < n; ++i) {
      Time::Advance(Time::kStep);
      Pointer::BeginFrame();
      UISystem::ProcessPointer();
      World::Get().StartAndUpdate();
      World::Get().FreeDestroyed();
    }
  }
  // The size is half the height that the camera shows, in world units: at size 8 the 960 pixels
  // cover 16 units, 60 pixels each.
  static Camera& MakeCamera(float size, Vec2 at = {}) {
    SceneObject& o = World::Get().Create("camera");
    o.SetPosition(Vec3(at, -10));
    Camera& cam = o.Add<Camera>();
    cam.orthographicSize = size;
    return cam;
  }
  static SceneObject& MakeCanvas() {
    SceneObject& root = World::Get().Create("canvas");
    root.SetCanvasRoot(true);
    return root;
  }
  // Pictures go to a folder of the test's own, removed with it whatever the test's outcome.
  std::string TempPng(const std::string& name) const { return pictures / (name + ".png"); }
  TempDir pictures{"fizz-render"};
  // Makes a sprite of one colour, given as 0xAARRGGBB, and returns its id. A name used before
  // keeps its id and is painted anew.
  static int Solid(const std::string& name, uint32_t argb) {
    return SpriteLibrary::Register(name, 8, 8, [argb](uint32_t* px, int w, int h) {
      // Widening w first makes the product a pointer offset type rather than an int.
      std::fill(px, px + static_cast<ptrdiff_t>(w) * h, argb);
    });
  }
};

// Pixels of a PNG as 0xAARRGGBB, with its size.
struct Image {
  // Both stay 0 when the picture could not be loaded, so a check of the size shows the failure.
  int w = 0, h = 0;
  std::vector<uint32_t> px;
  // Cuts the point down to a whole pixel and drops the alpha, so results compare with 0xRRGGBB
  // values. The point must lie inside the picture.
  uint32_t At(Vec2 p) const {
    return px[static_cast<size_t>(static_cast<int>(p.y) * w + static_cast<int>(p.x))] & 0xFFFFFFu;
  }
};
Image ReadPng(const std::string& path) {
  Image img;
  SDL_Surface* loaded = IMG_Load(path.c_str());
  if (!loaded) return img;
  // Whatever format the PNG was loaded in, each pixel becomes one 32-bit value with alpha in the
  // top byte, which At relies on.
  SDL_Surface* s = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
  SDL_FreeSurface(loaded);
  img.w = s->w;
  img.h = s->h;
  for (int y = 0; y < s->h; ++y) {
    // Rows are found by the pitch, which counts bytes and may be larger than the width times 4;
    // copying the surface in one piece could take in padding.
    const auto* row =
        reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(s->pixels) + y * s->pitch);
    img.px.insert(img.px.end(), row, row + s->w);
  }
  SDL_FreeSurface(s);
  return img;
}

TEST_F(RenderTest, HeadlessScreenshotHasScreenSizeBackgroundAndSprite) {
  auto renderer = CreateOffscreenRenderer(540, 960, "");
  ASSERT_NE(renderer, nullptr);
  Camera& cam = MakeCamera(8);
  // In hex the three parts are 0A, C8 and 1E, the 0x0AC81E expected below.
  cam.background = Color::Rgb(10, 200, 30);
  SceneObject& ball = World::Get().Create("ball");
  ball.SetPosition({2, 3, 0});
  auto& sr = ball.Add<SpriteRenderer>();
  sr.sprite = Solid("red", 0xFFFF0000u);
  // Centred on x = 2, the sprite reaches from 1 to 3; the last check, at 3.2, is 0.2 units or 12
  // pixels beyond its edge.
  sr.size = {2, 2};

  const std::string path = TempPng("basic");
  const Result<void> written = renderer->Screenshot(path);
  ASSERT_TRUE(written) << written.Error();
  const Image img = ReadPng(path);
  std::remove(path.c_str());
  ASSERT_EQ(img.w, 540);
  ASSERT_EQ(img.h, 960);
  EXPECT_EQ(img.At({10, 10}), 0x0AC81Eu);
  EXPECT_EQ(img.At(cam.WorldToScreen({2, 3})), 0xFF0000u);
  // Just outside the sprite's edge the background shows again.
  EXPECT_EQ(img.At(cam.WorldToScreen({3.2f, 3})), 0x0AC81Eu);
}

// World Default layer, then the canvas, then the world's UI layer.
TEST_F(RenderTest, CanvasDrawsOverWorldAndUiLayerDrawsOverCanvas) {
  auto renderer = CreateOffscreenRenderer(540, 960, "");
  ASSERT_NE(renderer, nullptr);
  // The ball's colour differs from the HUD's green in both cases, so the one pixel read at the end
  // tells which was drawn last.
  const int red = Solid("red", 0xFFFF0000u), blue = Solid("blue", 0xFF0000FFu);
  struct Case {
    SortingLayer layer;
    int sortingOrder;
    uint32_t expected;
  };
  const Case cases[] = {
      {SortingLayer::Default, 1000, 0x00FF00u},  // under the HUD however high its order
      {SortingLayer::UI, -1000, 0x0000FFu},      // over the HUD however low its order
  };
  for (const Case& c : cases) {
    // Clears the last turn's camera, canvas and ball. The sprite ids made before the loop are
    // still used afterwards.
    World::Get().Reset();
    const Camera& cam = MakeCamera(8);
    SceneObject& canvas = MakeCanvas();
    SceneObject& hud = World::Get().Create("hud", &canvas);
    // The canvas centre and the world's origin fall on the same pixel (270, 480), because the
    // camera stands at the origin. HUD and ball therefore overlap where the colour is read.
    hud.anchor = {0.5f, 0.5f};
    auto& img = hud.Add<UIImage>();
    img.size = {200, 200};
    // No sprite is set: the image is then a plain rectangle of this colour.
    img.color = Color::Rgb(0, 255, 0);
    SceneObject& ball = World::Get().Create("ball");
    auto& sr = ball.Add<SpriteRenderer>();
    sr.sprite = c.layer == SortingLayer::UI ? blue : red;
    sr.sortingLayer = c.layer;
    sr.sortingOrder = c.sortingOrder;
    const std::string path = TempPng("order");
    const Result<void> written = renderer->Screenshot(path);
    ASSERT_TRUE(written) << written.Error();
    const Image shot = ReadPng(path);
    std::remove(path.c_str());
    EXPECT_EQ(shot.At(cam.WorldToScreen({0, 0})), c.expected) << "sorting order " << c.sortingOrder;
  }
}

TEST_F(RenderTest, SpritesOfOneLayerDrawBySortingOrderThenCreation) {
  auto renderer = CreateOffscreenRenderer(540, 960, "");
  ASSERT_NE(renderer, nullptr);
  Camera& cam = MakeCamera(8);
  // No position is given, so the sprites all lie over the world's origin and only the topmost
  // shows there.
  auto add = [](int sprite, int order) {
    auto& sr = World::Get().Create("s").Add<SpriteRenderer>();
    sr.sprite = sprite;
    sr.sortingOrder = order;
  };
  add(Solid("red", 0xFFFF0000u), 5);
  // Made after red but with a lower order, so it must end up beneath it: creation counts only
  // between equal orders.
  add(Solid("blue", 0xFF0000FFu), 2);
  add(Solid("white", 0xFFFFFFFFu), 5);  // same order as red, made later: on top
  const std::string path = TempPng("sorting");
  const Result<void> written = renderer->Screenshot(path);
  ASSERT_TRUE(written) << written.Error();
  const Image shot = ReadPng(path);
  std::remove(path.c_str());
  EXPECT_EQ(shot.At(cam.WorldToScreen({0, 0})), 0xFFFFFFu);
}

TEST_F(RenderTest, TintAndTextAreDrawn) {
  auto renderer = CreateOffscreenRenderer(540, 960, "");
  ASSERT_NE(renderer, nullptr);
  Camera& cam = MakeCamera(8);
  // Black holds no yellow, so the yellow pixels counted below can come only from the text.
  cam.background = Color::Rgb(0, 0, 0);
  auto& sr = World::Get().Create("tinted").Add<SpriteRenderer>();
  sr.sprite = Solid("white", 0xFFFFFFFFu);
  // The tint multiplies the sprite's colour: white times red gives pure red.
  sr.color = Color::Rgb(255, 0, 0);
  SceneObject& canvas = MakeCanvas();
  SceneObject& label = World::Get().Create("label", &canvas);
  // Anchors count from the bottom: 0.9 of 960 is 864 up, which is about 96 pixels below the top of
  // the screen.
  label.anchor = {0.5f, 0.9f};
  auto& text = label.Add<UIText>();
  text.text = "MOVES";
  text.fontSize = 60;
  text.color = Color::Rgb(255, 255, 0);
  const std::string path = TempPng("text");
  const Result<void> written = renderer->Screenshot(path);
  ASSERT_TRUE(written) << written.Error();
  const Image shot = ReadPng(path);
  std::remove(path.c_str());
  EXPECT_EQ(shot.At(cam.WorldToScreen({0, 0})), 0xFF0000u);
  // Some fully yellow pixels inside the text's box, none outside it.
  const Vec2 c = Screen::CanvasToScreen(CanvasPointOf(label));
  // With the centre at about (270, 96) the loops cover 300 by 60 pixels. Only exact yellow counts,
  // so blended pixels are left out, and the bound of 200 leaves the glyph shapes free.
  int yellow = 0;
  for (int y = static_cast<int>(c.y) - 30; y < static_cast<int>(c.y) + 30; ++y)
    for (int x = static_cast<int>(c.x) - 150; x < static_cast<int>(c.x) + 150; ++x)
      yellow += shot.At({static_cast<float>(x), static_cast<float>(y)}) == 0xFFFF00u;
  EXPECT_GT(yellow, 200);
}

TEST_F(RenderTest, ScreenshotIntoMissingFolderFailsNamingThePath) {
  auto renderer = CreateOffscreenRenderer(64, 64, "");
  ASSERT_NE(renderer, nullptr);
  // The folder does not exist, so the picture cannot be written, and the failure has to come back
  // as a Result whose message tells where.
  const std::string path = "/nonexistent-folder-of-fizz/shot.png";
  const Result<void> written = renderer->Screenshot(path);
  EXPECT_FALSE(written);
  EXPECT_NE(written.Error().find(path), std::string::npos) << written.Error();
}

TEST_F(RenderTest, OffscreenRendererFollowsScreenSize) {
  auto renderer = CreateOffscreenRenderer(540, 960, "");
  ASSERT_NE(renderer, nullptr);
  MakeCamera(8);
  // Changed after the renderer was made at 540x960: the picture must take the size that Screen has
  // when it is drawn, not the one given at creation.
  Screen::SetSize(300, 400);
  const std::string path = TempPng("resized");
  const Result<void> written = renderer->Screenshot(path);
  ASSERT_TRUE(written) << written.Error();
  const Image shot = ReadPng(path);
  std::remove(path.c_str());
  EXPECT_EQ(shot.w, 300);
  EXPECT_EQ(shot.h, 400);
}

TEST_F(RenderTest, CameraMapsScreenAndWorld) {
  // Each row is checked in both directions. For the camera at (1, -2) and size 8, the point (330,
  // 420) is 60 pixels right of and 60 above the centre (270, 480), which is one unit each way and
  // gives (2, -1). Screen y grows downwards, world y upwards.
  struct Case {
    float size;
    Vec2 at;
    Vec2 screen;
    Vec2 world;
  };
  // 540x960: 60 px per unit at size 8, 96 at size 5.
  const Case cases[] = {
      {8, {0, 0}, {270, 480}, {0, 0}},     {8, {0, 0}, {0, 0}, {-4.5f, 8}},
      {8, {0, 0}, {540, 960}, {4.5f, -8}}, {8, {1, -2}, {330, 420}, {2, -1}},
      {5, {0, 0}, {0, 0}, {-2.8125f, 5}},  {5, {3, 4}, {270 + 96, 480 + 192}, {4, 2}},
  };
  for (const Case& c : cases) {
    World::Get().Reset();
    const Camera& cam = MakeCamera(c.size, c.at);
    const Vec2 w = cam.ScreenToWorld(c.screen);
    EXPECT_NEAR(w.x, c.world.x, 1e-4f) << "size " << c.size;
    EXPECT_NEAR(w.y, c.world.y, 1e-4f) << "size " << c.size;
    const Vec2 s = cam.WorldToScreen(c.world);
    // The tolerance is wider than for world units, as a small error there is multiplied by the 60
    // or 96 pixels of a unit.
    EXPECT_NEAR(s.x, c.screen.x, 1e-3f);
    EXPECT_NEAR(s.y, c.screen.y, 1e-3f);
    // A round trip from a point that is in no row must lead back to it.
    const Vec2 back = cam.WorldToScreen(cam.ScreenToWorld({123, 456}));
    EXPECT_NEAR(back.x, 123, 1e-3f);
    EXPECT_NEAR(back.y, 456, 1e-3f);
  }
}

TEST_F(RenderTest, MainCameraIsTheLatestLivingOne) {
  EXPECT_EQ(Camera::Main(), nullptr);
  Camera& first = MakeCamera(8);
  Camera& second = MakeCamera(5);
  EXPECT_EQ(Camera::Main(), &second);
  // No frame runs in between: a destroyed camera stops being the main one at once, before its
  // object is freed, and the earlier one takes over.
  World::Get().Destroy(second.Object());
  EXPECT_EQ(Camera::Main(), &first);
  World::Get().Destroy(first.Object());
  EXPECT_EQ(Camera::Main(), nullptr);
}

TEST_F(RenderTest, CanvasNodesAreAnchoredToTheCanvas) {
  // In these rows the canvas is 540 wide and its height follows the screen's shape. A node lies at
  // anchor times canvas size plus local, with y upwards. In the 1080x1920 row that is (540 - 20,
  // 960 - 30) = (520, 930); on the screen it is doubled and turned over, giving (1040, (960 - 930)
  // * 2) = (1040, 60).
  struct Case {
    int screenW, screenH;
    Vec2 anchor, local;
    Vec2 canvas;  // expected canvas point
    Vec2 screen;  // and where that is on the screen
  };
  const Case cases[] = {
      {540, 960, {0.5f, 0.5f}, {0, 0}, {270, 480}, {270, 480}},
      {540, 960, {1, 1}, {-20, -30}, {520, 930}, {520, 30}},
      {540, 960, {0, 0}, {10, 10}, {10, 10}, {10, 950}},
      {1080, 1920, {1, 1}, {-20, -30}, {520, 930}, {1040, 60}},    // same canvas, twice the pixels
      {540, 1170, {0.5f, 1}, {0, -100}, {270, 1070}, {270, 100}},  // a taller phone: a taller canvas
  };
  for (const Case& c : cases) {
    World::Get().Reset();
    // Set before the points are worked out, since both the canvas height and the scale come from
    // the screen's size.
    Screen::SetSize(c.screenW, c.screenH);
    SceneObject& root = MakeCanvas();
    SceneObject& node = World::Get().Create("node", &root);
    node.anchor = c.anchor;
    node.SetLocalPosition(Vec3(c.local, 0));
    const Vec2 p = CanvasPointOf(node);
    EXPECT_NEAR(p.x, c.canvas.x, 1e-3f) << c.screenW << "x" << c.screenH;
    EXPECT_NEAR(p.y, c.canvas.y, 1e-3f) << c.screenW << "x" << c.screenH;
    const Vec2 s = Screen::CanvasToScreen(p);
    EXPECT_NEAR(s.x, c.screen.x, 1e-3f);
    EXPECT_NEAR(s.y, c.screen.y, 1e-3f);
    const Vec2 back = Screen::ScreenToCanvas(s);
    EXPECT_NEAR(back.x, p.x, 1e-3f);
    EXPECT_NEAR(back.y, p.y, 1e-3f);
  }
}

TEST_F(RenderTest, DeeperCanvasNodesFollowTheirParentsScale) {
  SceneObject& root = MakeCanvas();
  SceneObject& panel = World::Get().Create("panel", &root);
  panel.anchor = {0.5f, 0.5f};
  panel.SetLocalScale({2, 2, 1});
  SceneObject& child = World::Get().Create("child", &panel);
  child.SetLocalPosition({10, -5, 0});
  child.anchor = {0, 0};  // ignored below the canvas root's children
  // The panel sits at the centre (270, 480) and doubles its child's offset: 270 + 2 * 10 = 290 and
  // 480 - 2 * 5 = 470.
  const Vec2 p = CanvasPointOf(child);
  EXPECT_NEAR(p.x, 290, 1e-3f);
  EXPECT_NEAR(p.y, 470, 1e-3f);
}

TEST_F(RenderTest, WorldPointOfCanvasNodeGoesThroughTheCamera) {
  MakeCamera(8, {1, 1});
  SceneObject& root = MakeCanvas();
  SceneObject& node = World::Get().Create("node", &root);
  node.anchor = {1, 1};  // top right corner of the screen
  // The corner is 270 pixels right of and 480 above the screen's centre; at 60 pixels a unit that
  // is 4.5 and 8, added to the camera's own (1, 1).
  const Vec2 w = WorldPointOf(node);
  EXPECT_NEAR(w.x, 1 + 4.5f, 1e-4f);
  EXPECT_NEAR(w.y, 1 + 8, 1e-4f);
  // An object outside a canvas needs no mapping: its world position is the answer.
  SceneObject& worldNode = World::Get().Create("w");
  worldNode.SetPosition({-3, 2, 0});
  EXPECT_EQ(WorldPointOf(worldNode), (Vec2{-3, 2}));
}

TEST_F(RenderTest, ButtonClicksWhenPressAndReleaseLandOnIt) {
  struct Case {
    const char* what;
    Vec2 press, release;
    bool interactable;
    int clicks;
  };
  // The button is 200x80 at the canvas centre: screen x 170..370, y 440..520.
  const Case cases[] = {
      {"press and release over it", {270, 480}, {300, 500}, true, 1},
      {"released elsewhere", {270, 480}, {270, 700}, true, 0},
      {"pressed elsewhere", {270, 700}, {270, 480}, true, 0},
      {"not interactable", {270, 480}, {270, 480}, false, 0},
  };
  for (const Case& c : cases) {
    // World, pointer and UI each keep their own state. Without all three resets, a press from one
    // case could reach the next.
    World::Get().Reset();
    Pointer::Reset();
    UISystem::Reset();
    SceneObject& root = MakeCanvas();
    SceneObject& node = World::Get().Create("play", &root);
    auto& button = node.Add<UIButton>();
    button.interactable = c.interactable;
    int clicks = 0;
    button.AddListener([&] { ++clicks; });
    Pointer::QueuePress(c.press);
    Pointer::QueueRelease(c.release);
    // Press and release were queued together; the frames give both the time to be taken up and
    // handled.
    Frame(4);
    EXPECT_EQ(clicks, c.clicks) << c.what;
    // The pressed look must be gone in the end, whether or not the press became a click.
    EXPECT_EQ(button.pressedFrames, 0) << c.what;
  }
}

// The three buttons overlap at the canvas centre, and the order of the image on the same object
// decides which is on top.
TEST_F(RenderTest, OnlyTheTopmostButtonUnderThePointerClicks) {
  SceneObject& root = MakeCanvas();
  int lower = 0, upper = 0;
  SceneObject& a = World::Get().Create("lower", &root);
  a.Add<UIImage>().order = 1;
  a.Add<UIButton>().AddListener([&] { ++lower; });
  SceneObject& b = World::Get().Create("upper", &root);
  b.Add<UIImage>().order = 5;
  b.Add<UIButton>().AddListener([&] { ++upper; });
  SceneObject& c = World::Get().Create("hidden", &root);
  c.Add<UIImage>().order = 9;
  // Counts into lower as well, so the one check for 0 covers both buttons that must not react.
  // This one has the highest order and would win the tap if it were active.
  c.Add<UIButton>().AddListener([&] { ++lower; });
  c.SetActive(false);
  Pointer::QueueTap({270, 480});
  Frame(3);
  EXPECT_EQ(upper, 1);
  EXPECT_EQ(lower, 0);
}

TEST_F(RenderTest, PressLookLastsWhileHeldOverTheButton) {
  SceneObject& root = MakeCanvas();
  auto& button = World::Get().Create("b", &root).Add<UIButton>();
  Pointer::QueuePress({270, 480});
  Frame(3);
  // The frame in which the press arrives counts too, so three frames give 3.
  EXPECT_EQ(button.pressedFrames, 3);
  // The pointer moves off without a release: being held is not enough, it must also be over the
  // button.
  Pointer::QueueMove({10, 10});
  Frame();
  EXPECT_EQ(button.pressedFrames, 0);
}

TEST_F(RenderTest, ListenersRunInOrderFromTheListAsItWasAtTheClick) {
  auto& button = World::Get().Create("b").Add<UIButton>();
  std::vector<int> calls;
  button.AddListener([&] { calls.push_back(1); });
  button.AddListener([&] {
    calls.push_back(2);
    // Empties the list while it is being run. The third listener must still be called in this
    // click, and none in the next.
    button.RemoveAllListeners();
  });
  button.AddListener([&] { calls.push_back(3); });
  // Clicked directly, so neither a canvas nor a pointer is needed.
  button.Click();
  EXPECT_EQ(calls, (std::vector<int>{1, 2, 3}));
  button.Click();
  EXPECT_EQ(calls.size(), 3u);
  EXPECT_EQ(button.ListenerCount(), 0u);
}

TEST_F(RenderTest, ParticleEffectStopsAfterItsLifetimeEvenWhenGameTimeIsFrozen) {
  SceneObject& o = World::Get().Create("fx");
  o.SetPosition({1, 2, 0});
  ParticleEffectDef def;
  def.burst = 12;
  // Each particle lives between 0.2 and 0.3 s. The first check comes before the shortest life ends
  // and the second after the longest, so the outcome does not hang on the lives drawn.
  def.lifetimeMin = 0.2f;
  def.lifetimeMax = 0.3f;
  auto& fx = o.Add<ParticleEffect>(def);
  // Stops the game's time; the effect must go on moving and ageing by time that is not scaled.
  Time::timeScale = 0;
  fx.Play();
  ASSERT_TRUE(fx.IsPlaying());
  ASSERT_EQ(fx.Particles().size(), 12u);
  for (const auto& p : fx.Particles()) EXPECT_EQ(p.pos, (Vec2{1, 2}));
  Frame(6);  // 0.1 s
  EXPECT_TRUE(fx.IsPlaying());
  EXPECT_NE(fx.Particles()[0].pos, (Vec2{1, 2}));
  Frame(14);  // 0.33 s in all
  EXPECT_FALSE(fx.IsPlaying());
  fx.Play();
  // Ends the effect at once, with no frame in between.
  fx.Stop();
  EXPECT_FALSE(fx.IsPlaying());
}

TEST_F(RenderTest, ParticlesLeaveTheSharedRandomSequenceAlone) {
  auto& fx = World::Get().Create("fx").Add<ParticleEffect>();
  Random::Seed(77);
  const float a1 = Random::Value();
  const float a2 = Random::Value();
  Random::Seed(77);
  const float b1 = Random::Value();
  // Had Play drawn from the shared sequence, the next value would no longer be the second one
  // after seed 77, and b2 would differ from a2.
  fx.Play();
  const float b2 = Random::Value();
  EXPECT_EQ(a1, b1);
  EXPECT_EQ(a2, b2);
}

TEST_F(RenderTest, SpriteBoundsFollowPositionScaleAndRotation) {
  SceneObject& o = World::Get().Create("s");
  o.SetPosition({1, 1, 0});
  o.SetLocalScale({2, 1, 1});
  o.SetRotation(90);
  auto& sr = o.Add<SpriteRenderer>();
  sr.size = {2, 1};
  // Bounds are the upright box round the turned sprite: 1 wide and 4 high about (1, 1), hence x
  // from 0.5 to 1.5 and y from -1 to 3.
  const Rect r = sr.Bounds();  // 4 wide, 1 high, turned upright
  EXPECT_NEAR(r.min.x, 0.5f, 1e-4f);
  EXPECT_NEAR(r.max.x, 1.5f, 1e-4f);
  EXPECT_NEAR(r.min.y, -1.f, 1e-4f);
  EXPECT_NEAR(r.max.y, 3.f, 1e-4f);
}

TEST_F(RenderTest, SpriteLibraryRepaintsUnderTheSameIdAndRejectsBadInput) {
  const int id = Solid("x", 0xFF112233u);
  const uint32_t v = SpriteLibrary::Version(id);
  EXPECT_EQ(SpriteLibrary::Find("x"), id);
  EXPECT_EQ(Solid("x", 0xFF445566u), id);
  // The id stays but the version changes, so whoever keeps something made from the old pixels can
  // tell that it is out of date.
  EXPECT_NE(SpriteLibrary::Version(id), v);
  EXPECT_EQ(SpriteLibrary::Pixels(id)[0], 0xFF445566u);
  EXPECT_EQ(SpriteLibrary::Find("nope"), -1);
  // An id that was never given out yields no pixels rather than a read past the end.
  EXPECT_TRUE(SpriteLibrary::Pixels(99).empty());

  std::vector<std::string> warnings;
  Log::SetDiagnosticSink([&](std::string_view line) { warnings.emplace_back(line); });
  EXPECT_EQ(SpriteLibrary::Register("bad", 0, 5, nullptr), -1);
  EXPECT_EQ(SpriteLibrary::LoadPng("missing", "/no/such/sprite.png"), -1);
  // Unset before the ASSERT, which may leave the test early: the sink refers to the local vector.
  Log::SetDiagnosticSink(nullptr);
  ASSERT_EQ(warnings.size(), 2u);
  EXPECT_NE(warnings[1].find("/no/such/sprite.png"), std::string::npos);
}

TEST_F(RenderTest, PngSpritesLoadWithTheirPixels) {
  const std::string path = TempPng("sprite");
  std::vector<uint32_t> px{0xFFFF0000u, 0x8000FF00u, 0xFF0000FFu, 0x00000000u};
  // The surface borrows px rather than copying it, so the vector must outlive it. The 8 is the
  // length of a row in bytes, two pixels of 4.
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(px.data(), 2, 2, 32, 8, SDL_PIXELFORMAT_ARGB8888);
  ASSERT_EQ(IMG_SavePNG(s, path.c_str()), 0);
  SDL_FreeSurface(s);
  const int id = SpriteLibrary::LoadPng("png", path);
  // The file goes before the pixels are checked: the library must hold its own copy.
  std::remove(path.c_str());
  ASSERT_GE(id, 0);
  EXPECT_EQ(SpriteLibrary::Width(id), 2);
  EXPECT_EQ(SpriteLibrary::Height(id), 2);
  EXPECT_EQ(SpriteLibrary::Pixels(id)[0], 0xFFFF0000u);
  EXPECT_EQ(SpriteLibrary::Pixels(id)[1] >> 24, 0x80u);
  EXPECT_EQ(SpriteLibrary::Pixels(id)[2], 0xFF0000FFu);
}

}  // namespace
}  // namespace fw
