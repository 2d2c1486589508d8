// The one drawing path over SDL_Renderer, used by the window and by the offscreen surface of
// screenshots: world sprites, text and particles of the Default layer, then the UI canvas,
// then the world's UI layer (so a popped bubble can fly over the HUD). Its text is drawn by the
// text cache of platform/SdlText.h.
#include "platform/SdlRenderer.h"

#include <SDL.h>
#include <SDL_image.h>
#ifdef __EMSCRIPTEN__
#include <emscripten/html5.h>
#endif

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <tuple>
#include <vector>

#include "platform/Log.h"
#include "platform/OutputFile.h"
#include "platform/SdlText.h"

namespace fw {
namespace {

using namespace sdl_draw;

constexpr float kPressScale = 0.94f;  // a held button shrinks a little...
constexpr float kPressShade = 0.82f;  // ...and darkens
// Split evenly across the outline: FillConvex starts the fade half this width inside a point and
// ends it half this width outside, so the apparent edge stays where the caller put it.
constexpr float kFeather = 1.0f;      // anti-aliasing ramp of drawn shapes, in pixels

// Alpha is left alone, so a pressed button darkens without becoming more see-through.
Color Darker(Color c, float k) { return {c.r * k, c.g * k, c.b * k, c.a}; }

// Where world units land on the screen this frame.
struct View {
  // World y grows upwards and screen y downwards, hence the minus in ToScreen. With the default
  // values, world (1, 2) lands at 270 + 60 = 330 across and 480 - 120 = 360 down.
  Vec2 centre{0, 0};
  float ppu = 60;
  float w = 540, h = 960;
  Vec2 ToScreen(Vec2 world) const {
    return {w * 0.5f + (world.x - centre.x) * ppu, h * 0.5f - (world.y - centre.y) * ppu};
  }
};

enum class Kind { Sprite, Label, Particles, Image, Text };
// One drawable component, gathered and drawn within a single DrawScene. The component pointer is
// borrowed from the scene, and kind must name its real type because the drawing switch casts by it
// without a check.
struct Item {
  int group;  // 0 world Default layer, 1 canvas, 2 world UI layer
  int order;
  int id;
  int index;
  Kind kind;
  const Component* c;
  // Lower items are drawn first and so lie underneath. Object id and component index break ties
  // between equal orders; std::sort is not stable, and without them overlapping items could swap
  // places from one frame to the next.
  bool operator<(const Item& o) const {
    return std::tie(group, order, id, index) < std::tie(o.group, o.order, o.id, o.index);
  }
};

class SdlRenderer final : public Renderer {
 public:
  // Takes ownership of the handles passed in; the destructor frees them. A window renderer comes
  // with a null surface, an offscreen one with a null window, and the methods tell the two modes
  // apart by that.
  SdlRenderer(SDL_Window* window, SDL_Surface* surface, SDL_Renderer* renderer, std::string assetsDir)
      : window_(window),
        surface_(surface),
        renderer_(renderer),
        assetsDir_(assetsDir),
        text_(std::move(assetsDir)) {
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
  }
  // The order matters: textures must go while their renderer still lives, and the software
  // renderer draws into the surface, so it goes before the surface. The text cache is released by
  // hand here because its own destructor would run after this body, when the renderer is already
  // gone.
  ~SdlRenderer() override {
    offscreen_.reset();
    ReleaseResources();
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (surface_) SDL_FreeSurface(surface_);
    if (window_) SDL_DestroyWindow(window_);
  }
  SdlRenderer(const SdlRenderer&) = delete;
  SdlRenderer& operator=(const SdlRenderer&) = delete;

  static std::unique_ptr<SdlRenderer> Offscreen(int w, int h, const std::string& assetsDir) {
    SDL_Surface* surface = nullptr;
    SDL_Renderer* renderer = nullptr;
    if (!MakeSurface(w, h, &surface, &renderer)) return nullptr;
    return std::make_unique<SdlRenderer>(nullptr, surface, renderer, assetsDir);
  }

  void DrawFrame() override {
    // An offscreen surface follows the current screen size. If the new one cannot be made, the
    // frame is skipped and the old surface stays in place.
    if (surface_ && (surface_->w != Screen::Width() || surface_->h != Screen::Height())) {
      if (!ResizeSurface(Screen::Width(), Screen::Height())) return;
    }
    if (window_) {
      if (Screen::NeverSleep())
        SDL_DisableScreenSaver();
      else
        SDL_EnableScreenSaver();
    }
    // The text cache gets this number with each draw, so it is raised before the scene is drawn,
    // and the cache is trimmed after the last text of the frame.
    ++frame_;
    DrawScene();
    text_.Trim();
    // SDL may hold draw commands back in a batch. Flushing carries them out, so that SavePng finds
    // the finished picture in the surface's pixels.
    if (surface_) SDL_RenderFlush(renderer_);
  }

  void Present() override {
    if (window_) SDL_RenderPresent(renderer_);
  }

  // In window mode the call is passed to the offscreen twin, which has no window and therefore
  // takes the lower path: it draws the scene afresh and saves its own surface. The twin is kept
  // for later screenshots, and its DrawFrame adjusts it if the screen size has changed since.
  Result<void> Screenshot(const std::string& path) override {
    if (window_) {
      // Textures belong to their renderer, so the screenshot keeps a software twin of its own.
      if (!offscreen_) offscreen_ = Offscreen(Screen::Width(), Screen::Height(), assetsDir_);
      if (!offscreen_) return Fail(std::string("cannot make the screenshot surface: ") + SDL_GetError());
      return offscreen_->Screenshot(path);
    }
    DrawFrame();
    return SavePng(path);
  }

 private:
  // On success the caller owns both results. On failure nothing is left to free: a surface whose
  // renderer could not be made is released here and its pointer set back to null.
  static bool MakeSurface(int w, int h, SDL_Surface** surface, SDL_Renderer** renderer) {
    if (w <= 0 || h <= 0) {
      Log::Warning("cannot draw offscreen at " + std::to_string(w) + "x" + std::to_string(h));
      return false;
    }
    // RGB888: text blended onto a surface with alpha keeps see-through edges.
    *surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGB888);
    if (!*surface) {
      Log::Warning(std::string("cannot make an offscreen surface: ") + SDL_GetError());
      return false;
    }
    *renderer = SDL_CreateSoftwareRenderer(*surface);
    if (!*renderer) {
      Log::Warning(std::string("cannot make the software renderer: ") + SDL_GetError());
      SDL_FreeSurface(*surface);
      *surface = nullptr;
      return false;
    }
    return true;
  }

  // The new pair is made before the old one is touched, so a failure leaves a working renderer
  // behind.
  bool ResizeSurface(int w, int h) {
    SDL_Surface* surface = nullptr;
    SDL_Renderer* renderer = nullptr;
    if (!MakeSurface(w, h, &surface, &renderer)) return false;
    // Cached textures belong to the old renderer and cannot be used with the new one. They are
    // destroyed first, since destroying a renderer also frees its textures and would leave the
    // cache with dangling pointers.
    ReleaseResources();
    SDL_DestroyRenderer(renderer_);
    SDL_FreeSurface(surface_);
    surface_ = surface;
    renderer_ = renderer;
    // Blend mode is state of the renderer, so the replacement needs the same setting the
    // constructor made.
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    return true;
  }

  Result<void> SavePng(const std::string& path) {
    // Written beside the target and renamed over it, so a reader never sees half a file.
    Result<void> saved = WriteOutputFile(path, [&](std::FILE* stream) -> Result<void> {
      // SDL_FALSE keeps the stream open when the wrapper is closed, since it belongs to
      // WriteOutputFile. The 1 given to IMG_SavePNG_RW makes it close the wrapper itself.
      SDL_RWops* rw = SDL_RWFromFP(stream, SDL_FALSE);
      if (!rw || IMG_SavePNG_RW(surface_, rw, 1) != 0) return Fail(path + ": " + IMG_GetError());
      return {};
    });
    if (!saved) return Fail("cannot write " + saved.Error());
    return {};
  }

  // Needs a live renderer_. Clearing the list makes TextureOf build each texture again on its next
  // use, which is what a resize relies on.
  void ReleaseResources() {
    for (auto& t : spriteTextures_)
      if (t.tex) SDL_DestroyTexture(t.tex);
    spriteTextures_.clear();
    text_.Release();
  }

  // ---------------------------------------------------------------- scene

  void DrawScene() {
    const Camera* cam = Camera::Main();
    view_.w = static_cast<float>(Screen::Width());
    view_.h = static_cast<float>(Screen::Height());
    // The orthographic size is half the visible height in world units. A screen 960 pixels high
    // with size 8 gives 960 / 16 = 60 pixels per unit. The lower bound keeps a zero or negative
    // size from reaching the division.
    const float ortho = cam ? std::max(cam->orthographicSize, 1e-3f) : 8.f;
    view_.ppu = view_.h / (2 * ortho);
    view_.centre = cam ? cam->ViewCentre() : Vec2{0, 0};
    canvasScale_ = Screen::CanvasScale();

    const SDL_Color bg = ToSdl(cam ? cam->background : Color::Rgb(40, 52, 92));
    SDL_SetRenderDrawColor(renderer_, bg.r, bg.g, bg.b, 255);
    SDL_RenderClear(renderer_);

    // Drawing takes two passes: collect the drawable components of active objects, then sort and
    // draw them. The list is a member, so its memory is reused between frames.
    items_.clear();
    World::Get().ForEach([this](const SceneObject& o) {
      if (!o.ActiveInHierarchy()) return;
      const bool canvas = o.IsCanvas();
      const auto& comps = o.Components();
      for (size_t i = 0; i < comps.size(); ++i) {
        const Component* c = comps[i].get();
        const int idx = static_cast<int>(i);
        if (canvas) {
          if (auto* img = dynamic_cast<const UIImage*>(c))
            items_.push_back({1, img->order, o.Id(), idx, Kind::Image, c});
          else if (auto* txt = dynamic_cast<const UIText*>(c))
            items_.push_back({1, txt->order, o.Id(), idx, Kind::Text, c});
          // Components of a canvas object stop here, so a sprite, label or particle effect placed
          // on one is not drawn.
          continue;
        }
        if (auto* s = dynamic_cast<const SpriteRenderer*>(c))
          items_.push_back({Group(s->sortingLayer), s->sortingOrder, o.Id(), idx, Kind::Sprite, c});
        else if (auto* l = dynamic_cast<const TextLabel*>(c))
          items_.push_back({Group(l->sortingLayer), l->sortingOrder, o.Id(), idx, Kind::Label, c});
        else if (auto* p = dynamic_cast<const ParticleEffect*>(c))
          items_.push_back(
              {Group(p->Def().sortingLayer), p->Def().sortingOrder, o.Id(), idx, Kind::Particles, c});
      }
    });
    std::sort(items_.begin(), items_.end());
    for (const Item& it : items_) {
      switch (it.kind) {
        case Kind::Sprite:
          DrawSprite(static_cast<const SpriteRenderer&>(*it.c));
          break;
        case Kind::Label:
          DrawLabel(static_cast<const TextLabel&>(*it.c));
          break;
        case Kind::Particles:
          DrawParticles(static_cast<const ParticleEffect&>(*it.c));
          break;
        case Kind::Image:
          DrawImage(static_cast<const UIImage&>(*it.c));
          break;
        case Kind::Text:
          DrawUIText(static_cast<const UIText&>(*it.c));
          break;
      }
    }
  }

  // The canvas uses group 1, which is why the UI layer answers 2 and other layers 0: the canvas
  // falls between them.
  static int Group(SortingLayer layer) { return layer == SortingLayer::UI ? 2 : 0; }

  // Tests the box around a circle, so it may keep something just out of sight but does not drop
  // what reaches into view. Callers with rotated boxes pass half of width plus height, which is at
  // least half the diagonal: a 30 by 40 box gives 35 where 25 would be enough.
  bool OffScreen(Vec2 c, float radius) const {
    return c.x + radius < 0 || c.y + radius < 0 || c.x - radius > view_.w || c.y - radius > view_.h;
  }

  void DrawSprite(const SpriteRenderer& s) {
    const SceneObject& o = s.Object();
    const Vec2 scale = o.WorldScale();
    // The size is made positive here; a negative scale is turned into a flip below.
    const Vec2 px{std::abs(s.size.x * scale.x) * view_.ppu, std::abs(s.size.y * scale.y) * view_.ppu};
    const Vec2 c = view_.ToScreen(o.Position().xy());
    if (px.x < 0.05f || px.y < 0.05f || s.color.a <= 0 || OffScreen(c, 0.5f * (px.x + px.y))) return;
    // Negated because SDL turns clockwise for positive angles, on a screen whose y axis points
    // down.
    const float angle = -o.Rotation();
    // Two mirrorings cancel out: flipX on an object with negative x scale draws the sprite
    // unflipped.
    const bool flipH = s.flipX != (scale.x < 0);
    // A sprite without a usable texture still shows, as a plain box of its size and colour.
    if (!DrawTexture(s.sprite, c, px, angle, flipH, scale.y < 0, s.color)) FillQuad(c, px, angle, s.color);
  }

  void DrawParticles(const ParticleEffect& effect) {
    const ParticleEffectDef& e = effect.Def();
    const int sprite = e.sprite >= 0 ? e.sprite : SpriteLibrary::Find("dot");
    for (const auto& p : effect.Particles()) {
      // Share of the life used up, 0 to 1; a particle with no life counts as finished. At age 0.5
      // of life 2 it is 0.25, so a size going from 1 to 3 stands at 1.5 world units before scaling
      // to pixels.
      const float t = p.life > 0 ? std::clamp(p.age / p.life, 0.f, 1.f) : 1.f;
      const Color col = Lerp(e.startColor, e.endColor, t);
      const float size = (e.sizeStart + (e.sizeEnd - e.sizeStart) * t) * view_.ppu;
      const Vec2 c = view_.ToScreen(p.pos);
      if (size < 0.1f || col.a <= 0 || OffScreen(c, size)) continue;
      if (!DrawTexture(sprite, c, {size, size}, -p.rot, false, false, col)) FillCircle(c, size * 0.5f, col);
    }
  }

  void DrawLabel(const TextLabel& l) {
    const SceneObject& o = l.Object();
    if (l.text.empty() || l.color.a <= 0) return;
    TextStyle st;
    // The height is in world units, and only the vertical scale affects it; text is not stretched
    // sideways by the object's x scale.
    st.px = l.height * std::abs(o.WorldScale().y) * view_.ppu;
    st.bold = l.bold;
    st.align = l.align;
    st.color = l.color;
    st.outline = l.outline;
    st.angle = -o.Rotation();
    text_.Draw(renderer_, frame_, l.text, view_.ToScreen(o.Position().xy()), st);
  }

  // A held button draws its images and texts pressed in, about its own centre.
  struct Press {
    bool on = false;
    Vec2 centre;
  };
  // Walks from the object up through its parents and stops at the nearest button that is both held
  // and interactable, so an icon or caption nested inside a button moves with it. A button that is
  // not held does not end the search. The centre is in screen pixels.
  Press PressOf(const SceneObject& o) const {
    for (const SceneObject* n = &o; n; n = n->Parent()) {
      if (const auto* b = n->Get<UIButton>(); b && b->pressedFrames > 0 && b->interactable)
        return {true, Screen::CanvasToScreen(CanvasPointOf(*n))};
    }
    return {};
  }
  // Pulls a point towards the button's centre by the same factor that shrinks sizes, so the parts
  // keep their arrangement. With the centre at x 100, a point at 200 moves to 194.
  Vec2 Pressed(const Press& p, Vec2 screen) const {
    return p.on ? p.centre + (screen - p.centre) * kPressScale : screen;
  }

  void DrawImage(const UIImage& img) {
    const SceneObject& o = img.Object();
    const Press press = PressOf(o);
    const Vec2 scale = o.WorldScale();
    const float k = canvasScale_ * (press.on ? kPressScale : 1.f);
    const Vec2 px{std::abs(img.size.x * scale.x) * k, std::abs(img.size.y * scale.y) * k};
    const Vec2 c = Pressed(press, Screen::CanvasToScreen(CanvasPointOf(o)));
    const Color col = press.on ? Darker(img.color, kPressShade) : img.color;
    if (px.x < 0.05f || px.y < 0.05f || col.a <= 0 || OffScreen(c, 0.5f * (px.x + px.y))) return;
    const float angle = -o.Rotation();
    // The smaller of the two scales is used, so an unevenly stretched image keeps round corners
    // rather than oval ones.
    const float corner = img.cornerRadius * std::min(std::abs(scale.x), std::abs(scale.y)) * k;
    if (img.sprite >= 0 && img.sprite < SpriteLibrary::Count()) {
      // The nine pieces are copied as upright rectangles, so a rotated image goes through
      // DrawTexture as one piece, without corner treatment.
      if (corner > 0 && angle == 0)
        DrawNineSlice(img.sprite, c, px, corner, col);
      else
        DrawTexture(img.sprite, c, px, angle, scale.x < 0, scale.y < 0, col);
      return;
    }
    FillRoundedRect(c, px, corner, angle, col);
  }

  void DrawUIText(const UIText& t) {
    const SceneObject& o = t.Object();
    if (t.text.empty() || t.color.a <= 0) return;
    const Press press = PressOf(o);
    TextStyle st;
    st.px = t.fontSize * std::abs(o.WorldScale().y) * canvasScale_ * (press.on ? kPressScale : 1.f);
    st.bold = t.bold;
    st.align = t.align;
    st.color = press.on ? Darker(t.color, kPressShade) : t.color;
    st.shadow = t.shadow;
    // The shadow moves with the text size, by 6 percent but at least one pixel: 50 pixel text gets
    // 3, and 10 pixel text gets 1 instead of 0.6.
    const float drop = std::max(1.f, st.px * 0.06f);
    st.shadowOffset = {drop, drop};
    st.angle = -o.Rotation();
    text_.Draw(renderer_, frame_, t.text, Pressed(press, Screen::CanvasToScreen(CanvasPointOf(o))), st);
  }

  // ---------------------------------------------------------------- textures

  struct SpriteTexture {
    SDL_Texture* tex = nullptr;
    uint32_t version = 0;
  };

  // Creates the texture on first use and again when the library's version of the sprite changes.
  // The cache keeps ownership, so callers must not destroy the result or hold it past the frame.
  // Null means an index out of range, incomplete pixels or a failed creation.
  SDL_Texture* TextureOf(int sprite) {
    if (sprite < 0 || sprite >= SpriteLibrary::Count()) return nullptr;
    if (spriteTextures_.size() <= static_cast<size_t>(sprite))
      spriteTextures_.resize(static_cast<size_t>(sprite) + 1);
    SpriteTexture& t = spriteTextures_[static_cast<size_t>(sprite)];
    const uint32_t version = SpriteLibrary::Version(sprite);
    if (t.tex && t.version == version) return t.tex;
    if (t.tex) SDL_DestroyTexture(t.tex);
    // Emptied before the checks below, so an early return leaves no pointer to the destroyed
    // texture and the next call tries again.
    t = {};
    const int w = SpriteLibrary::Width(sprite), h = SpriteLibrary::Height(sprite);
    const auto& pixels = SpriteLibrary::Pixels(sprite);
    // SDL_UpdateTexture reads w * h pixels without knowing the buffer's length, so a short buffer
    // has to be caught here.
    if (w <= 0 || h <= 0 || pixels.size() < static_cast<size_t>(w) * static_cast<size_t>(h)) return nullptr;
    t.tex = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, w, h);
    if (!t.tex) return nullptr;
    SDL_UpdateTexture(t.tex, nullptr, pixels.data(), w * 4);
    SDL_SetTextureBlendMode(t.tex, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(t.tex, SDL_ScaleModeLinear);
    t.version = version;
    return t.tex;
  }

  // Returns false when there is no texture, which lets the caller draw a plain shape instead. The
  // angle is in degrees, clockwise, about the middle of the destination.
  bool DrawTexture(int sprite, Vec2 centre, Vec2 px, float angle, bool flipH, bool flipV, Color c) {
    SDL_Texture* tex = TextureOf(sprite);
    if (!tex) return false;
    // The texture is shared by whatever shows this sprite, so its colour is set before each draw.
    Tint(tex, c);
    const SDL_FRect dst{centre.x - px.x * 0.5f, centre.y - px.y * 0.5f, px.x, px.y};
    const int flip = (flipH ? SDL_FLIP_HORIZONTAL : 0) | (flipV ? SDL_FLIP_VERTICAL : 0);
    SDL_RenderCopyExF(renderer_, tex, nullptr, &dst, angle, nullptr, static_cast<SDL_RendererFlip>(flip));
    return true;
  }

  // Corners keep their shape: the outer 40% of the sprite's shorter side on each edge maps to
  // `corner` pixels of the destination, and the middle stretches.
  void DrawNineSlice(int sprite, Vec2 centre, Vec2 px, float corner, Color c) {
    SDL_Texture* tex = TextureOf(sprite);
    if (!tex) return;
    Tint(tex, c);
    const float sw = static_cast<float>(SpriteLibrary::Width(sprite));
    const float sh = static_cast<float>(SpriteLibrary::Height(sprite));
    // For a 100 by 60 sprite this is 24, cutting the columns at 0, 24, 76, 100 and the rows at 0,
    // 24, 36, 60. Whole pixels keep the source cuts exact when they become integers.
    const float src = std::floor(std::min(sw, sh) * 0.4f);
    // Limited to half of each side so that opposite corners cannot overlap. At the limit the
    // middle strip has no width left, and the size check in the loop skips it.
    const float d = std::min({corner, px.x * 0.5f, px.y * 0.5f});
    const float sx[4] = {0, src, sw - src, sw}, sy[4] = {0, src, sh - src, sh};
    const float x0 = centre.x - px.x * 0.5f, y0 = centre.y - px.y * 0.5f;
    const float dx[4] = {x0, x0 + d, x0 + px.x - d, x0 + px.x},
                dy[4] = {y0, y0 + d, y0 + px.y - d, y0 + px.y};
    for (int j = 0; j < 3; ++j)
      for (int i = 0; i < 3; ++i) {
        const SDL_Rect s{static_cast<int>(sx[i]), static_cast<int>(sy[j]),
                         static_cast<int>(sx[i + 1] - sx[i]), static_cast<int>(sy[j + 1] - sy[j])};
        const SDL_FRect t{dx[i], dy[j], dx[i + 1] - dx[i], dy[j + 1] - dy[j]};
        if (s.w <= 0 || s.h <= 0 || t.w <= 0 || t.h <= 0) continue;
        SDL_RenderCopyF(renderer_, tex, &s, &t);
      }
  }

  // ---------------------------------------------------------------- shapes

  // A convex outline filled as a fan, with a thin ramp to transparent outside for a soft edge.
  void FillConvex(const std::vector<Vec2>& pts, Color c) {
    if (pts.size() < 3) return;
    Vec2 mid{0, 0};
    for (Vec2 p : pts) mid += p;
    mid = mid / static_cast<float>(pts.size());
    const SDL_Color solid = ToSdl(c);
    SDL_Color clear = solid;
    clear.a = 0;
    verts_.clear();
    indices_.clear();
    verts_.push_back({{mid.x, mid.y}, solid, {0, 0}});
    const int n = static_cast<int>(pts.size());
    for (int i = 0; i < n; ++i) {
      const Vec2 p = pts[static_cast<size_t>(i)];
      Vec2 out = p - mid;
      const float len = out.Length();
      // A point that falls on the middle has no outward direction; zero avoids dividing by its
      // length and leaves it without a ramp.
      out = len > 1e-4f ? out / len : Vec2{0, 0};
      const Vec2 in = p - out * (kFeather * 0.5f), ex = p + out * (kFeather * 0.5f);
      verts_.push_back({{in.x, in.y}, solid, {0, 0}});
      verts_.push_back({{ex.x, ex.y}, clear, {0, 0}});
    }
    for (int i = 0; i < n; ++i) {
      // Vertex 0 is the middle, and point i has its solid vertex at 1 + 2i and its clear one right
      // after. For i = 0 this gives the fan triangle 0, 1, 3 and the ramp triangles 1, 2, 3 and 3,
      // 2, 4. The modulo joins the last point to the first.
      const int a = 1 + 2 * i, b = 1 + 2 * ((i + 1) % n);
      indices_.insert(indices_.end(), {0, a, b, a, a + 1, b, b, a + 1, b + 1});
    }
    SDL_RenderGeometry(renderer_, nullptr, verts_.data(), static_cast<int>(verts_.size()), indices_.data(),
                       static_cast<int>(indices_.size()));
  }

  void FillCircle(Vec2 c, float r, Color col) {
    // Larger circles get more points, within limits: radius 5 is raised to 10 points, radius 31
    // gives 27, and radius 100 stops at 64.
    const int n = std::clamp(static_cast<int>(r * 0.9f), 10, 64);
    std::vector<Vec2> pts;
    pts.reserve(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
      const float a = 2 * kPi * static_cast<float>(i) / static_cast<float>(n);
      pts.push_back({c.x + std::cos(a) * r, c.y + std::sin(a) * r});
    }
    FillConvex(pts, col);
  }

  void FillRoundedRect(Vec2 c, Vec2 px, float radius, float angle, Color col) {
    const Vec2 half = px * 0.5f;
    // Beyond half the shorter side the corner arcs would cross and the outline would no longer be
    // convex, as FillConvex needs.
    radius = std::clamp(radius, 0.f, std::min(half.x, half.y));
    std::vector<Vec2> pts;
    // Steps per corner arc. Radius 20 gives 10 steps, so 11 points a corner and 44 in total; under
    // half a pixel each corner is a single point and the shape is a plain four-sided one.
    const int seg = radius < 0.5f ? 0 : std::clamp(static_cast<int>(radius * 0.5f), 2, 12);
    // Arc centres, clockwise on screen from the top right. The start angles below follow the same
    // order, with -90 pointing up because y grows downwards; changing one list without the other
    // would twist the outline.
    const Vec2 corners[4] = {{half.x - radius, -half.y + radius},
                             {half.x - radius, half.y - radius},
                             {-half.x + radius, half.y - radius},
                             {-half.x + radius, -half.y + radius}};
    const float start[4] = {-90.f, 0.f, 90.f, 180.f};
    for (int k = 0; k < 4; ++k)
      for (int i = 0; i <= seg; ++i) {
        const float a =
            (start[k] + 90.f * static_cast<float>(i) / static_cast<float>(std::max(seg, 1))) * kDegToRad;
        const Vec2 local = corners[k] + Vec2{std::cos(a) * radius, std::sin(a) * radius};
        pts.push_back(c + Rotate(local, angle));
        if (seg == 0) break;
      }
    FillConvex(pts, col);
  }

  void FillQuad(Vec2 c, Vec2 px, float angle, Color col) { FillRoundedRect(c, px, 0, angle, col); }

  SDL_Window* window_ = nullptr;
  SDL_Surface* surface_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  // Kept so that Screenshot can build the twin. It must stay declared before text_: members are
  // set up in declaration order, and the constructor copies the string here before moving it into
  // the text cache.
  std::string assetsDir_;
  uint64_t frame_ = 0;
  View view_;
  float canvasScale_ = 1;
  std::vector<Item> items_;
  std::vector<SDL_Vertex> verts_;
  std::vector<int> indices_;
  std::vector<SpriteTexture> spriteTextures_;
  TextCache text_;
  // Filled on the first screenshot of a window renderer; an offscreen renderer saves its own
  // surface and leaves this null.
  std::unique_ptr<SdlRenderer> offscreen_;
};

#ifdef __EMSCRIPTEN__
// The page sizes the canvas (it fills the viewport, turned or not); the window follows it in
// device pixels, so a phone's screen is drawn sharp. SDL gives pointer positions in the
// window's pixels as well.
EM_BOOL FollowCanvas(int, const EmscriptenUiEvent*, void* window) {
  double w = 0, h = 0;
  // Without a usable size, such as a canvas not laid out yet, the window keeps the size it has.
  if (emscripten_get_element_css_size("#canvas", &w, &h) != EMSCRIPTEN_RESULT_SUCCESS || w < 1 || h < 1)
    return EM_FALSE;
  // Device pixels per CSS pixel, held between 1 and 4 to bound the cost of drawing. A canvas of
  // 390 by 844 at ratio 3 makes a window of 1170 by 2532.
  const double ratio = std::clamp(emscripten_get_device_pixel_ratio(), 1.0, 4.0);
  SDL_SetWindowSize(static_cast<SDL_Window*>(window), static_cast<int>(std::lround(w * ratio)),
                    static_cast<int>(std::lround(h * ratio)));
  return EM_FALSE;
}
#endif

}  // namespace

Result<std::unique_ptr<Renderer>> CreateWindowRenderer(const EngineConfig& config) {
  if (config.width <= 0 || config.height <= 0)
    return Fail("bad window size " + std::to_string(config.width) + "x" + std::to_string(config.height));
  SDL_Window* window = SDL_CreateWindow(
      config.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, config.width, config.height,
      SDL_WINDOW_SHOWN | (config.resizable ? SDL_WINDOW_RESIZABLE : SDL_WindowFlags(0)));
  if (!window) return Fail(std::string("cannot open a window: ") + SDL_GetError());
#ifdef __EMSCRIPTEN__
  // The page's frame loop already runs at the display's rate; asking SDL for vsync as well
  // only gets a complaint that no loop exists yet.
  const Uint32 vsync = 0;
#else
  const Uint32 vsync = SDL_RENDERER_PRESENTVSYNC;
#endif
  // Accelerated drawing is tried first and software drawing second, so a machine without a usable
  // graphics driver can still run.
  SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | vsync);
  if (!renderer) renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
  if (!renderer) {
    // The message is copied before the window is destroyed, since later SDL calls may replace the
    // stored error.
    const std::string why = std::string("cannot draw in the window: ") + SDL_GetError();
    SDL_DestroyWindow(window);
    return Fail(why);
  }
  Screen::SetSize(config.width, config.height);
#ifdef __EMSCRIPTEN__
  emscripten_set_resize_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, window, EM_FALSE, FollowCanvas);
  // The callback runs on later resizes only, so it is called once by hand to fit the window to the
  // canvas now. The size is then read back, because it may differ from the configured one.
  FollowCanvas(0, nullptr, window);
  int w = config.width, h = config.height;
  SDL_GetWindowSize(window, &w, &h);
  Screen::SetSize(w, h);
#endif
  return std::unique_ptr<Renderer>(
      std::make_unique<SdlRenderer>(window, nullptr, renderer, config.assetsDir));
}

std::unique_ptr<Renderer> CreateOffscreenRenderer(int width, int height, const std::string& assetsDir) {
  auto r = SdlRenderer::Offscreen(width, height, assetsDir);
  if (!r) return nullptr;
  // Set after the surface exists, so a failure leaves the screen size untouched. With both equal,
  // the first DrawFrame has no need to resize.
  Screen::SetSize(width, height);
  return r;
}

}  // namespace fw
