#include "platform/Engine.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "platform/Audio.h"
#include "platform/Input.h"
#include "platform/Log.h"
#include "platform/ObjectStore.h"
#include "platform/Physics.h"
#include "platform/Scheduler.h"
#include "platform/SdlRenderer.h"
#include "platform/StopSignals.h"
#include "platform/Time.h"
#include "platform/Tween.h"

namespace fw {
namespace {
struct EngineState {
  EngineConfig config;
  std::unique_ptr<Renderer> renderer;  // window only; headless makes one per screenshot
  FrameStats stats;
  bool quit = false;
  bool sdlVideo = false;
  int windowW = 0, windowH = 0;  // the window's size when it last was not full screen
  float stepDebt = 0;            // game seconds not yet simulated: less than one fixed step
  // The finger that is the pointer while it is down; later fingers are ignored.
  bool fingerDown = false;
  SDL_TouchID touch = 0;
  SDL_FingerID finger = 0;
  std::function<void(const Engine::FocusChange&)> focusObserver;
  std::vector<Engine::FocusChange> focusScript;
  size_t focusNext = 0;
  bool focusScripted = false;
};
EngineState& E() {
  static EngineState e;
  return e;
}
// In the page, touch is read as fingers and the mouse events SDL makes from them are dropped,
// so a tap is one press and fingers after the first are ignored. The desktop keeps reading
// the mouse alone, as its display server already turns touches into one pointer.
#ifdef __EMSCRIPTEN__
constexpr bool kFingersArePointer = true;
#else
constexpr bool kFingersArePointer = false;
#endif
bool FromTouch(Uint32 which) { return kFingersArePointer && which == SDL_TOUCH_MOUSEID; }
// Finger positions come as fractions of the window; one dragged past its edge counts there.
Vec2 FingerPixels(const SDL_TouchFingerEvent& f) {
  return {std::clamp(f.x, 0.f, 1.f) * static_cast<float>(Screen::Width()),
          std::clamp(f.y, 0.f, 1.f) * static_cast<float>(Screen::Height())};
}
}  // namespace

Result<void> Engine::Init(const EngineConfig& config) {
  EngineState& e = E();
  e.config = config;
  e.quit = false;
  e.windowW = config.width;
  e.windowH = config.height;
  Screen::SetSize(config.width, config.height);
  World::SetCanvasSize(Screen::CanvasSize());
  if (config.headless) return {};
#ifndef __EMSCRIPTEN__
  const char* display = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  if ((!display || !*display) && (!wayland || !*wayland))
    return Fail("no display found (DISPLAY is not set); run with --headless to play without a window");
#endif
  if (kFingersArePointer) SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
  // SIGTERM and SIGINT are the game's own (StopSignals), the same in a window as headless.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0)
    return Fail(std::string("cannot open the display: ") + SDL_GetError() + "; try --headless");
  e.sdlVideo = true;
  Result<std::unique_ptr<Renderer>> window = CreateWindowRenderer(config);
  if (!window) {
    SDL_Quit();
    e.sdlVideo = false;
    return Fail(window.Error());
  }
  e.renderer = std::move(window).Value();
  if (!config.mute) Audio::Open();
  return {};
}

void Engine::Shutdown() {
  EngineState& e = E();
  Audio::Close();
  e.renderer.reset();
  if (e.sdlVideo) SDL_Quit();
  e.sdlVideo = false;
}

const EngineConfig& Engine::Config() { return E().config; }
bool Engine::Headless() { return E().config.headless; }
Renderer* Engine::GetRenderer() { return E().renderer.get(); }
const FrameStats& Engine::Stats() { return E().stats; }
void Engine::RequestQuit() { E().quit = true; }
bool Engine::QuitRequested() { return E().quit || StopSignals::Requested(); }

namespace {
void TellFocus(bool focused) {
  World::Get().CallOnAll([focused](Component& c) { c.OnAppPause(!focused); });
}
}  // namespace

void Engine::SetFocusObserver(std::function<void(const FocusChange&)> observer) {
  E().focusObserver = std::move(observer);
}

void Engine::SetFocusScript(std::vector<FocusChange> script) {
  EngineState& e = E();
  e.focusScript = std::move(script);
  e.focusNext = 0;
  e.focusScripted = true;
}

void Engine::StepFrame() {
  EngineState& e = E();
  while (e.focusNext < e.focusScript.size() && e.focusScript[e.focusNext].frame <= Time::frameCount)
    TellFocus(e.focusScript[e.focusNext++].focused);
  Time::Advance(Time::kStep);
  Pointer::BeginFrame();
  UISystem::ProcessPointer();
  Scenes::Advance();
  World& world = World::Get();
  world.StartAndUpdate();
  Scheduler::Advance();
  Tweens::Advance();
  // The time scale sets how many fixed steps a frame takes, never their length: the simulation
  // is tuned for one step, and a scaled step would play differently at each scale. At the scale
  // 1 that is one step a frame, at 0.5 one every other frame, at 2 two, at 0 none.
  if (std::isfinite(Time::deltaTime) && Time::deltaTime > 0) e.stepDebt += Time::deltaTime;
  const auto t0 = std::chrono::steady_clock::now();
  while (e.stepDebt >= Time::kStep) {
    Physics::Step(Time::kStep);
    e.stepDebt -= Time::kStep;
  }
  e.stats.physicsSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  if (e.config.bodyDigestEvery > 0 && Time::frameCount % static_cast<uint64_t>(e.config.bodyDigestEvery) == 0)
    std::fprintf(stderr, "bodies: frame %llu: %d bodies, digest %016llx\n",
                 static_cast<unsigned long long>(Time::frameCount), Physics::BodyCount(),
                 static_cast<unsigned long long>(Physics::BodyDigest()));
  world.FreeDestroyed();
  // A scene just loaded has had its first frame (its pour, its first effects): the moment to
  // set memory aside, so that play after it takes nothing from the heap even when a pool
  // makes one more object than ever.
  static int roomMadeAt = -1;
  if (Scenes::LoadsCompleted() != roomMadeAt) {
    roomMadeAt = Scenes::LoadsCompleted();
    constexpr size_t kRoom = ObjectStore::kSpareBlocks;
    ObjectStore::TopUp();
    world.KeepRoom(kRoom);
    Tweens::KeepRoom(kRoom);
    Physics::KeepRoom(kRoom);
    Scheduler::KeepRoom(kRoom);
  }
}

void Engine::WindowedSize(int& width, int& height) {
  width = E().windowW;
  height = E().windowH;
}

namespace {
// A release dragged outside the window counts at its edge: every position the game sees lies in
// the window, which is also what a replay checks.
Vec2 InWindow(int x, int y) {
  return {float(std::clamp(x, 0, Screen::Width())), float(std::clamp(y, 0, Screen::Height()))};
}

void SetKey(SDL_Keycode code, bool down) {
  switch (code) {
    case SDLK_SPACE:
      Keyboard::Set(Key::Space, down);
      break;
    case SDLK_PERIOD:
      Keyboard::Set(Key::Period, down);
      break;
    case SDLK_RIGHT:
      Keyboard::Set(Key::Right, down);
      break;
    case SDLK_f:
      Keyboard::Set(Key::F, down);
      break;
    case SDLK_TAB:
      Keyboard::Set(Key::Tab, down);
      break;
    case SDLK_ESCAPE:
      Keyboard::Set(Key::Escape, down);
      break;
    default:
      break;
  }
}
// F11: full screen on the desktop's size, and back.
void ToggleFullscreen(uint32_t windowId) {
  if (SDL_Window* window = SDL_GetWindowFromID(windowId)) {
    const bool full = (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN) != 0;
    SDL_SetWindowFullscreen(window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
  }
}
}  // namespace

bool Engine::PumpEvents() {
  EngineState& e = E();
  if (!e.sdlVideo) return !QuitRequested();
  SDL_Event ev;
  while (SDL_PollEvent(&ev)) {
    switch (ev.type) {
      case SDL_QUIT:
        e.quit = true;
        break;
      case SDL_FINGERDOWN:
        if (kFingersArePointer && !e.fingerDown) {
          e.fingerDown = true;
          e.touch = ev.tfinger.touchId;
          e.finger = ev.tfinger.fingerId;
          Pointer::QueuePress(FingerPixels(ev.tfinger));
        }
        break;
      case SDL_FINGERMOTION:
        if (e.fingerDown && ev.tfinger.touchId == e.touch && ev.tfinger.fingerId == e.finger)
          Pointer::QueueMove(FingerPixels(ev.tfinger));
        break;
      case SDL_FINGERUP:
        if (e.fingerDown && ev.tfinger.touchId == e.touch && ev.tfinger.fingerId == e.finger) {
          e.fingerDown = false;
          Pointer::QueueRelease(FingerPixels(ev.tfinger));
        }
        break;
      case SDL_MOUSEBUTTONDOWN:
        if (FromTouch(ev.button.which)) break;
        if (ev.button.button == SDL_BUTTON_LEFT) Pointer::QueuePress(InWindow(ev.button.x, ev.button.y));
        break;
      case SDL_MOUSEBUTTONUP:
        if (FromTouch(ev.button.which)) break;
        if (ev.button.button == SDL_BUTTON_LEFT) Pointer::QueueRelease(InWindow(ev.button.x, ev.button.y));
        break;
      case SDL_MOUSEWHEEL:
        Pointer::QueueWheel(static_cast<float>(ev.wheel.y));
        break;
      case SDL_KEYDOWN:
      case SDL_KEYUP:
        SetKey(ev.key.keysym.sym, ev.type == SDL_KEYDOWN);
        // A window of fixed size (a run recorded or replayed) stays so: its presses are pixels of that size.
        if (ev.type == SDL_KEYDOWN && ev.key.keysym.sym == SDLK_F11 && !ev.key.repeat && e.config.resizable)
          ToggleFullscreen(ev.key.windowID);
        break;
      case SDL_MOUSEMOTION:
        if (FromTouch(ev.motion.which)) break;
        Pointer::QueueMove({float(ev.motion.x), float(ev.motion.y)});
        break;
      case SDL_WINDOWEVENT:
        if (ev.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
          Screen::SetSize(ev.window.data1, ev.window.data2);
          World::SetCanvasSize(Screen::CanvasSize());
          // The size to come back to is the windowed one, not the screen's.
          SDL_Window* window = SDL_GetWindowFromID(ev.window.windowID);
          if (window && (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN) == 0) {
            e.windowW = ev.window.data1;
            e.windowH = ev.window.data2;
          }
        } else if (!e.config.focusEvents || e.focusScripted) {
          break;
        } else if (ev.window.event == SDL_WINDOWEVENT_FOCUS_LOST ||
                   ev.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) {
          const bool focused = ev.window.event == SDL_WINDOWEVENT_FOCUS_GAINED;
          if (e.focusObserver) e.focusObserver({Time::frameCount, focused});
          TellFocus(focused);
        }
        break;
      default:
        break;
    }
  }
  return !QuitRequested();
}

void Engine::Draw() {
  if (E().renderer) {
    E().renderer->DrawFrame();
    E().renderer->Present();
  }
}

Result<void> Engine::Screenshot(const std::string& path) {
  EngineState& e = E();
  if (e.renderer) return e.renderer->Screenshot(path);
  auto offscreen = CreateOffscreenRenderer(Screen::Width(), Screen::Height(), e.config.assetsDir);
  if (!offscreen) return Fail("cannot create the offscreen renderer");
  return offscreen->Screenshot(path);
}

void Engine::ResetAll() {
  World::Get().Reset();
  Scheduler::Reset();
  Tweens::Reset();
  Physics::Reset();
  Pointer::Reset();
  Keyboard::Reset();
  UISystem::Reset();
  Scenes::Reset();
  Time::Reset();
  E().quit = false;
  E().stepDebt = 0;
  E().focusScript.clear();
  E().focusNext = 0;
  E().focusScripted = false;
}

}  // namespace fw
