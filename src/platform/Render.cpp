// The drawing model that the game sees: the sprite library, sprite bounds, particle bursts, UI
// buttons, the camera and the screen. Nothing here draws; SdlRenderer turns it into pixels.
#include "platform/Render.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <unordered_map>

#include "platform/Log.h"
#include "platform/Storage.h"
#include "platform/Time.h"

namespace fw {

// ---------------------------------------------------------------- SpriteLibrary

namespace {
// Sprites larger than this are a mistake in the content, not art.
constexpr int kMaxSpriteSide = 4096;

// Painting waits for the first look at the pixels: a headless run that never draws, or draws
// a few sprites, does not pay for the whole sheet at start-up.
struct SpriteEntry {
  std::string name;
  int w = 0, h = 0;
  std::vector<uint32_t> pixels;
  SpritePainter painter;  // empty once painted
  uint32_t version = 0;
};
struct SpriteStore {
  std::vector<SpriteEntry> sprites;
  std::unordered_map<std::string, int> byName;
  // Versions come from one counter that survives Reset, so a renderer's cached texture for an
  // id can never be mistaken for the new sprite that later takes the same id.
  uint32_t nextVersion = 1;
};
SpriteStore& Sprites() {
  static SpriteStore s;
  return s;
}
const std::vector<uint32_t>& NoPixels() {
  static const std::vector<uint32_t> none;
  return none;
}
bool ValidId(int id) { return id >= 0 && static_cast<size_t>(id) < Sprites().sprites.size(); }

int Store(const std::string& name, int w, int h, std::vector<uint32_t> pixels, SpritePainter painter = {}) {
  SpriteStore& s = Sprites();
  auto [it, added] = s.byName.try_emplace(name, static_cast<int>(s.sprites.size()));
  if (added) s.sprites.push_back({});
  SpriteEntry& e = s.sprites[static_cast<size_t>(it->second)];
  e.name = name;
  e.w = w;
  e.h = h;
  e.pixels = std::move(pixels);
  e.painter = std::move(painter);
  e.version = s.nextVersion++;
  return it->second;
}
}  // namespace

int SpriteLibrary::Register(const std::string& name, int w, int h, SpritePainter paint) {
  if (w <= 0 || h <= 0 || w > kMaxSpriteSide || h > kMaxSpriteSide) {
    Log::Warning("sprite '" + name + "': bad size " + std::to_string(w) + "x" + std::to_string(h));
    return -1;
  }
  return Store(name, w, h, {}, std::move(paint));
}

int SpriteLibrary::LoadPng(const std::string& name, const std::string& path) {
  // Read as every file the game reads is, so that a FIFO or a device in its place is refused.
  const auto bytes = Files::ReadAll(path);
  if (!bytes) {
    Log::Warning("cannot read sprite image " + bytes.Error());
    return -1;
  }
  SDL_Surface* loaded = IMG_Load_RW(SDL_RWFromConstMem(bytes->data(), static_cast<int>(bytes->size())), 1);
  if (!loaded) {
    Log::Warning("cannot read sprite image " + path + ": " + IMG_GetError());
    return -1;
  }
  SDL_Surface* argb = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
  SDL_FreeSurface(loaded);
  if (!argb) {
    Log::Warning("cannot convert sprite image " + path + ": " + SDL_GetError());
    return -1;
  }
  const int w = argb->w, h = argb->h;
  if (w <= 0 || h <= 0 || w > kMaxSpriteSide || h > kMaxSpriteSide) {
    SDL_FreeSurface(argb);
    Log::Warning("sprite image " + path + ": bad size " + std::to_string(w) + "x" + std::to_string(h));
    return -1;
  }
  std::vector<uint32_t> pixels(static_cast<size_t>(w) * static_cast<size_t>(h));
  SDL_LockSurface(argb);
  for (int y = 0; y < h; ++y) {
    const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(argb->pixels) +
                                                        static_cast<ptrdiff_t>(y) * argb->pitch);
    std::copy(row, row + w, pixels.begin() + static_cast<ptrdiff_t>(y) * w);
  }
  SDL_UnlockSurface(argb);
  SDL_FreeSurface(argb);
  return Store(name, w, h, std::move(pixels));
}

int SpriteLibrary::Find(const std::string& name) {
  const auto& m = Sprites().byName;
  auto it = m.find(name);
  return it == m.end() ? -1 : it->second;
}
int SpriteLibrary::Width(int id) { return ValidId(id) ? Sprites().sprites[static_cast<size_t>(id)].w : 0; }
int SpriteLibrary::Height(int id) { return ValidId(id) ? Sprites().sprites[static_cast<size_t>(id)].h : 0; }
const std::vector<uint32_t>& SpriteLibrary::Pixels(int id) {
  if (!ValidId(id)) return NoPixels();
  SpriteEntry& e = Sprites().sprites[static_cast<size_t>(id)];
  if (e.pixels.empty()) {
    e.pixels.assign(static_cast<size_t>(e.w) * static_cast<size_t>(e.h), 0u);
    // Taken out first: a painter that looks up sprites must not find itself half done.
    SpritePainter paint = std::move(e.painter);
    e.painter = nullptr;
    if (paint) paint(e.pixels.data(), e.w, e.h);
    // `e` may have moved if the painter registered sprites; the pixels are found again by id.
  }
  return Sprites().sprites[static_cast<size_t>(id)].pixels;
}
uint32_t SpriteLibrary::Version(int id) {
  return ValidId(id) ? Sprites().sprites[static_cast<size_t>(id)].version : 0;
}
int SpriteLibrary::Count() { return static_cast<int>(Sprites().sprites.size()); }
void SpriteLibrary::Reset() {
  SpriteStore& s = Sprites();
  s.sprites.clear();
  s.byName.clear();
}

// ---------------------------------------------------------------- SpriteRenderer

Rect SpriteRenderer::Bounds() const {
  const SceneObject& o = Object();
  const Vec2 centre = WorldPointOf(o);
  const Vec2 scale = o.WorldScale();
  const Vec2 half{std::abs(size.x * scale.x) * 0.5f, std::abs(size.y * scale.y) * 0.5f};
  const float rot = o.Rotation();
  Rect r{centre, centre};
  for (const Vec2 corner :
       {Vec2{-half.x, -half.y}, Vec2{half.x, -half.y}, Vec2{half.x, half.y}, Vec2{-half.x, half.y}}) {
    const Vec2 p = centre + Rotate(corner, rot);
    r.min = {std::min(r.min.x, p.x), std::min(r.min.y, p.y)};
    r.max = {std::max(r.max.x, p.x), std::max(r.max.y, p.y)};
  }
  return r;
}

// ---------------------------------------------------------------- ParticleEffect

namespace {
// Bursts beyond this are a content mistake; they would only cost frames.
constexpr int kMaxParticles = 2048;
constexpr float kMaxSpinDegreesPerSecond = 360.f;

// Effects draw from their own generator, seeded from how many bursts came before, so that
// showing or hiding an effect never shifts the game's shared random sequence.
uint64_t& BurstCounter() {
  static uint64_t n = 0;
  return n;
}
uint32_t SplitMix(uint64_t x) {
  x += 0x9E3779B97F4A7C15ull;
  x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
  x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
  return static_cast<uint32_t>((x ^ (x >> 31)) & 0xFFFFFFFFu);
}
float Uniform(std::mt19937& gen, float lo, float hi) {
  if (hi < lo) std::swap(lo, hi);
  return lo + (hi - lo) * static_cast<float>(gen() >> 8) / static_cast<float>(0xFFFFFF);
}
}  // namespace

void ParticleEffect::Play() {
  std::mt19937 gen(SplitMix(++BurstCounter()));
  const Vec2 origin = WorldPointOf(Object());
  const int room = kMaxParticles - static_cast<int>(particles_.size());
  const int count = std::clamp(def_.burst, 0, std::max(room, 0));
  for (int i = 0; i < count; ++i) {
    Particle p;
    const float angle = Uniform(gen, 0.f, 2 * kPi);
    const float speed = Uniform(gen, def_.speedMin, def_.speedMax);
    p.pos = origin;
    p.vel = {std::cos(angle) * speed, std::sin(angle) * speed};
    p.life = std::max(0.f, Uniform(gen, def_.lifetimeMin, def_.lifetimeMax));
    p.rot = Uniform(gen, 0.f, 360.f);
    p.spin = def_.spin ? Uniform(gen, -kMaxSpinDegreesPerSecond, kMaxSpinDegreesPerSecond) : 0.f;
    particles_.push_back(p);
  }
  playedFor_ = 0;
}

void ParticleEffect::SetColors(Color start, Color end) {
  def_.startColor = start;
  def_.endColor = end;
}

void ParticleEffect::Awake() {
  particles_.reserve(static_cast<size_t>(std::clamp(def_.burst, 0, kMaxParticles)));
}

void ParticleEffect::Stop() {
  particles_.clear();
  playedFor_ = -1;
}

bool ParticleEffect::IsPlaying() const { return !particles_.empty(); }

void ParticleEffect::Update() {
  if (particles_.empty()) return;
  // Real time: effects keep moving while the game clock is slowed or paused.
  const float dt = Time::unscaledDeltaTime;
  playedFor_ += dt;
  for (Particle& p : particles_) {
    p.age += dt;
    p.vel += def_.gravity * dt;
    p.pos += p.vel * dt;
    p.rot += p.spin * dt;
  }
  particles_.erase(
      std::remove_if(particles_.begin(), particles_.end(), [](const Particle& p) { return p.age >= p.life; }),
      particles_.end());
}

// ---------------------------------------------------------------- UIButton

namespace {
// Never destroyed: buttons of objects still held at exit leave it after any static would.
std::vector<UIButton*>& Buttons() {
  static auto* buttons = [] {
    auto* v = new std::vector<UIButton*>();
    v->reserve(64);
    return v;
  }();
  return *buttons;
}
}  // namespace

UIButton::UIButton() { Buttons().push_back(this); }
UIButton::~UIButton() { std::erase(Buttons(), this); }
const std::vector<UIButton*>& UIButton::All() { return Buttons(); }

void UIButton::Click() {
  // A listener may add or remove listeners, or destroy the button: run the list as it was.
  // The copy goes into room kept from one press to the next (one list for each press that a
  // listener's press may nest), so that a press takes nothing from the heap.
  constexpr int kKeptDepths = 4;
  thread_local std::vector<std::function<void()>> kept[kKeptDepths];
  thread_local int depth = 0;
  std::vector<std::function<void()>> own;
  std::vector<std::function<void()>>& snapshot = depth < kKeptDepths ? kept[depth] : own;
  snapshot.assign(listeners_.begin(), listeners_.end());
  ++depth;
  for (const auto& fn : snapshot)
    if (fn) fn();
  --depth;
  snapshot.clear();
}

bool UIButton::Contains(Vec2 canvasPoint) const {
  const SceneObject& o = Object();
  const Vec2 centre = CanvasPointOf(o);
  const Vec2 scale = o.WorldScale();
  const Vec2 local = Rotate(canvasPoint - centre, -o.Rotation());
  return std::abs(local.x) <= std::abs(size.x * scale.x) * 0.5f &&
         std::abs(local.y) <= std::abs(size.y * scale.y) * 0.5f && !(passThrough && passThrough(canvasPoint));
}

// ---------------------------------------------------------------- Camera

namespace {
constexpr float kMinOrthographicSize = 1e-3f;
constexpr float kDefaultOrthographicSize = 8.f;

std::vector<Ref<Camera>>& Cameras() {
  static std::vector<Ref<Camera>> cameras;
  return cameras;
}

float PixelsPerUnit(float orthographicSize) {
  return static_cast<float>(Screen::Height()) / (2 * std::max(orthographicSize, kMinOrthographicSize));
}
Vec2 ScreenToWorldFor(Vec2 centre, float orthographicSize, Vec2 screen) {
  const float ppu = PixelsPerUnit(orthographicSize);
  return {centre.x + (screen.x - Screen::Width() * 0.5f) / ppu,
          centre.y - (screen.y - Screen::Height() * 0.5f) / ppu};
}
Vec2 WorldToScreenFor(Vec2 centre, float orthographicSize, Vec2 world) {
  const float ppu = PixelsPerUnit(orthographicSize);
  return {Screen::Width() * 0.5f + (world.x - centre.x) * ppu,
          Screen::Height() * 0.5f - (world.y - centre.y) * ppu};
}
}  // namespace

Camera* Camera::Main() {
  auto& cams = Cameras();
  for (auto it = cams.rbegin(); it != cams.rend(); ++it)
    if (Camera* c = it->Get()) return c;
  return nullptr;
}

void Camera::Awake() {
  auto& cams = Cameras();
  // Drop the dead while we are here, so the list stays as short as the living cameras.
  cams.erase(std::remove_if(cams.begin(), cams.end(), [](const Ref<Camera>& r) { return !r; }), cams.end());
  cams.push_back(this);
}

void Camera::OnDestroy() {
  auto& cams = Cameras();
  cams.erase(std::remove_if(cams.begin(), cams.end(),
                            [this](const Ref<Camera>& r) { return !r || r.Get() == this; }),
             cams.end());
}

Vec2 Camera::ScreenToWorld(Vec2 screenPixels) const {
  return ScreenToWorldFor(ViewCentre(), orthographicSize, screenPixels);
}

Vec2 Camera::WorldToScreen(Vec2 world) const {
  return WorldToScreenFor(ViewCentre(), orthographicSize, world);
}

Vec2 Camera::ViewCentre() const { return Object().Position().xy() + viewOffset; }

// ---------------------------------------------------------------- Screen

namespace {
constexpr float kCanvasWidth = 540.f;
constexpr float kCanvasMinHeight = 720.f;
struct ScreenState {
  int w = 540, h = 960;
  bool neverSleep = false;
  Screen::Insets safeArea;
};
ScreenState& ScreenRef() {
  static ScreenState s;
  return s;
}
}  // namespace

int Screen::Width() { return ScreenRef().w; }
int Screen::Height() { return ScreenRef().h; }

void Screen::SetSize(int w, int h) {
  if (w <= 0 || h <= 0) {
    Log::Warning("ignoring a screen size of " + std::to_string(w) + "x" + std::to_string(h));
    return;
  }
  ScreenRef().w = w;
  ScreenRef().h = h;
  // Canvas nodes place themselves by the canvas size; keep it in step with the screen.
  World::SetCanvasSize(CanvasSize());
}

// The layout was made for a phone held upright, 540 by 960. A portrait screen scales it by its
// width, as before; a landscape or squat one by its height, so that the canvas is never less
// than 720 high: the panel and the bar then fit one above the other, and the extra width is
// left to the sides.
float Screen::CanvasScale() {
  const float w = static_cast<float>(Width()), h = static_cast<float>(Height());
  return std::min(w / kCanvasWidth, h / kCanvasMinHeight);
}

Vec2 Screen::CanvasSize() {
  const float k = CanvasScale();
  return {static_cast<float>(Width()) / k, static_cast<float>(Height()) / k};
}

Vec2 Screen::CanvasToScreen(Vec2 canvas) {
  const float k = CanvasScale();
  return {canvas.x * k, static_cast<float>(Height()) - canvas.y * k};
}

Vec2 Screen::ScreenToCanvas(Vec2 screen) {
  const float k = CanvasScale();
  return {screen.x / k, (static_cast<float>(Height()) - screen.y) / k};
}

void Screen::SetSafeArea(Insets insets) {
  auto keep = [](float v, int side) {
    if (!(v > 0)) return 0.f;  // negative or not a number
    return std::min(v, static_cast<float>(side) / 3);
  };
  ScreenRef().safeArea = {keep(insets.left, ScreenRef().w), keep(insets.top, ScreenRef().h),
                          keep(insets.right, ScreenRef().w), keep(insets.bottom, ScreenRef().h)};
}

Screen::Insets Screen::SafeArea() {
  // Held to the screen of now: a smaller screen after a turn must not keep a larger inset.
  const ScreenState& s = ScreenRef();
  auto keep = [](float v, int side) { return std::min(v, static_cast<float>(side) / 3); };
  return {keep(s.safeArea.left, s.w), keep(s.safeArea.top, s.h), keep(s.safeArea.right, s.w),
          keep(s.safeArea.bottom, s.h)};
}

void Screen::SetNeverSleep(bool never) { ScreenRef().neverSleep = never; }
bool Screen::NeverSleep() { return ScreenRef().neverSleep; }

// ---------------------------------------------------------------- points

Vec2 WorldPointOf(const SceneObject& obj) {
  if (!obj.IsCanvas()) return obj.Position().xy();
  const Vec2 screen = Screen::CanvasToScreen(CanvasPointOf(obj));
  if (const Camera* cam = Camera::Main()) return cam->ScreenToWorld(screen);
  return ScreenToWorldFor({0, 0}, kDefaultOrthographicSize, screen);
}

Vec2 CanvasPointOf(const SceneObject& obj) {
  // A canvas node's position already is canvas pixels, anchor included (see Scene.h).
  if (obj.IsCanvas()) return obj.Position().xy();
  const Camera* cam = Camera::Main();
  const Vec2 screen = cam ? cam->WorldToScreen(obj.Position().xy())
                          : WorldToScreenFor({0, 0}, kDefaultOrthographicSize, obj.Position().xy());
  return Screen::ScreenToCanvas(screen);
}

}  // namespace fw
