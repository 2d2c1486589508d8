// Turns the pointer into button clicks: the press picks the topmost button under it, and the
// release clicks that button only if the pointer is still over it, so a press can be taken
// back by sliding off. The game still sees every press itself.
#include <tuple>
#include <vector>

#include "platform/Input.h"
#include "platform/Render.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <utility>

namespace fw {
namespace {
struct UIState {
  Ref<UIButton> pressed;
  bool pressTaken = false;
};
UIState& State() {
  static UIState s;
  return s;
}

bool Usable(const UIButton& b) {
  return b.interactable && b.Object().IsAlive() && b.Object().ActiveInHierarchy();
}

// Buttons are drawn with their node's image (or text); the one drawn last is on top.
std::tuple<int, int> StackingOf(const UIButton& b) {
  const SceneObject& o = b.Object();
  int order = 0;
  if (const auto* img = o.Get<UIImage>())
    order = img->order;
  else if (const auto* txt = o.Get<UIText>())
    order = txt->order;
  return {order, o.Id()};
}

UIButton* TopmostAt(Vec2 canvasPoint) {
  UIButton* best = nullptr;
  std::tuple<int, int> bestKey{};
  for (UIButton* b : UIButton::All()) {
    if (!Usable(*b) || !b->Contains(canvasPoint)) continue;
    const auto key = StackingOf(*b);
    if (!best || key > bestKey) best = b, bestKey = key;
  }
  return best;
}
// The window test reads these lines: where each usable button sits on the screen (whole
// pixels, from the top left), once and again whenever it moves, so that the test clicks where
// the game draws the button, and a click that fails to arrive is seen.
void TraceButtons() {
  static std::map<int, std::pair<int, int>> reported;  // by object id
  static std::vector<UIButton*> buttons;
  World::Get().ForEach([&](const SceneObject& o) {
    buttons.clear();
    o.GetAll(buttons);
    for (UIButton* b : buttons) {
      if (!Usable(*b)) continue;
      const Vec2 at = Screen::CanvasToScreen(CanvasPointOf(b->Object()));
      const std::pair<int, int> px{static_cast<int>(std::lround(at.x)), static_cast<int>(std::lround(at.y))};
      auto [it, added] = reported.try_emplace(b->Object().Id(), px);
      if (!added && it->second == px) continue;
      it->second = px;
      std::fprintf(stderr, "ui: %s at %d,%d\n", b->Object().Name().c_str(), px.first, px.second);
    }
  });
}

bool Tracing() {
  static const bool trace = std::getenv("FIZZ_TRACE_UI") != nullptr;
  return trace;
}
}  // namespace

void UISystem::ProcessPointer() {
  UIState& s = State();
  if (Tracing()) TraceButtons();
  const Vec2 at = Screen::ScreenToCanvas(Pointer::ScreenPosition());
  s.pressTaken = false;
  if (Pointer::WentDown()) {
    if (UIButton* old = s.pressed.Get()) old->pressedFrames = 0;
    s.pressed = TopmostAt(at);
    s.pressTaken = s.pressed.Get() != nullptr;
    if (UIButton* b = s.pressed.Get()) b->pressedFrames = 1;
    return;
  }
  UIButton* b = s.pressed.Get();
  if (!b) {
    s.pressed = {};
    return;
  }
  if (Pointer::WentUp()) {
    b->pressedFrames = 0;
    s.pressed = {};
    if (Usable(*b) && b->Contains(at)) {
      // The window test reads this to see a real click arrive through the window system.
      if (Tracing()) std::fprintf(stderr, "ui: clicked %s\n", b->Object().Name().c_str());
      b->Click();
    }
    return;
  }
  if (!Pointer::Held()) {  // the pointer was reset under the press
    b->pressedFrames = 0;
    s.pressed = {};
    return;
  }
  // Held: the press look shows only while the pointer stays over the button.
  b->pressedFrames = b->Contains(at) ? b->pressedFrames + 1 : 0;
}

bool UISystem::PressTakenByButton() { return State().pressTaken; }
const UIButton* UISystem::PressedThisFrame() { return State().pressTaken ? State().pressed.Get() : nullptr; }
bool UISystem::IsOverButton(Vec2 screen) { return TopmostAt(Screen::ScreenToCanvas(screen)) != nullptr; }

void UISystem::Reset() {
  if (UIButton* b = State().pressed.Get()) b->pressedFrames = 0;
  State() = UIState{};
}

}  // namespace fw
