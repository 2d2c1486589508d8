#include "platform/Input.h"

#include <array>
#include <vector>

#include "platform/Time.h"

namespace fw {
namespace {
enum class Kind { Press, Release, Move };
struct Event {
  Kind kind;
  Vec2 pos;
};
// Events in arrival order; the list keeps its room, so a tap costs the heap nothing.
struct Queue {
  std::vector<Event> events;
  size_t head = 0;
  bool empty() const { return head == events.size(); }
  void push_back(const Event& e) {
    constexpr size_t kRoom = 16;  // taps come as a press and a release; a few may wait a frame
    if (events.capacity() < kRoom) events.reserve(kRoom);
    events.push_back(e);
  }
  const Event& front() const { return events[head]; }
  void pop_front() {
    if (++head == events.size()) {
      events.clear();
      head = 0;
    }
  }
};
struct State {
  Queue queue;
  bool down = false, up = false, held = false;
  Vec2 pos;
  Vec2 reported;  // where the observer last heard the pointer was
  float wheelPending = 0, wheel = 0;
  std::function<void(const PointerTransition&)> observer;
  bool scripted = false;
  std::vector<PointerTransition> script;
  size_t next = 0;  // in script
};
State& S() {
  static State s;
  return s;
}
}  // namespace

bool Pointer::WentDown() { return S().down; }
bool Pointer::WentUp() { return S().up; }
bool Pointer::Held() { return S().held; }
Vec2 Pointer::ScreenPosition() { return S().pos; }

void Pointer::QueuePress(Vec2 screen) { S().queue.push_back({Kind::Press, screen}); }
void Pointer::QueueRelease(Vec2 screen) { S().queue.push_back({Kind::Release, screen}); }
void Pointer::QueueMove(Vec2 screen) { S().queue.push_back({Kind::Move, screen}); }
bool Pointer::RecordedOrReplayed() { return S().scripted || static_cast<bool>(S().observer); }
bool Pointer::QueueEmpty() { return S().queue.empty(); }

float Pointer::Wheel() { return S().wheel; }
void Pointer::QueueWheel(float notches) { S().wheelPending += notches; }

void Pointer::BeginFrame() {
  State& s = S();
  s.down = s.up = false;
  s.wheel = s.scripted || s.observer ? 0 : s.wheelPending;
  s.wheelPending = 0;
  if (s.scripted) {
    s.queue.events.clear();
    s.queue.head = 0;
    if (s.next < s.script.size() && s.script[s.next].frame == Time::frameCount) {
      const PointerTransition& t = s.script[s.next++];
      s.pos = t.screen;
      if (t.down != s.held) {
        s.down = t.down;
        s.up = !t.down;
        s.held = t.down;
      }
    }
  }
  while (!s.scripted && !s.queue.empty()) {
    const Event e = s.queue.front();
    s.queue.pop_front();
    s.pos = e.pos;
    if (e.kind == Kind::Move) continue;
    if (e.kind == Kind::Press) {
      if (s.held) continue;  // a second press without a release in between is noise
      s.down = s.held = true;
    } else {
      if (!s.held) continue;
      s.up = true;
      s.held = false;
    }
    break;  // one transition per frame
  }
  // A held pointer that moved is recorded too, at most once a frame, as a "down" at its new
  // place: what the game does with a drag (the level map scrolls under it, a drag's release is
  // no tap) then plays back as it happened. A pointer that is up moves nothing the game keeps.
  if (s.observer && (s.down || s.up || (s.held && !(s.pos == s.reported)))) {
    s.observer({Time::frameCount, s.held, s.pos});
    s.reported = s.pos;
  }
}

void Pointer::SetObserver(std::function<void(const PointerTransition&)> observer) {
  S().observer = std::move(observer);
}

void Pointer::SetScript(std::vector<PointerTransition> script) {
  State& s = S();
  s.scripted = true;
  s.script = std::move(script);
  s.next = 0;
}

void Pointer::Reset() {
  State& s = S();
  s.queue.events.clear();
  s.queue.head = 0;
  s.down = s.up = s.held = false;
  s.pos = s.reported = {};
  s.wheel = s.wheelPending = 0;
  s.observer = nullptr;
  s.scripted = false;
  s.script.clear();
  s.next = 0;
}

namespace {
struct KeyState {
  bool held = false;
  bool pressed = false;
};
std::array<KeyState, kKeyCount>& Keys() {
  static std::array<KeyState, kKeyCount> keys;
  return keys;
}
KeyState& Of(Key key) { return Keys()[static_cast<size_t>(key)]; }
}  // namespace

bool Keyboard::TakePress(Key key) {
  KeyState& k = Of(key);
  const bool pressed = k.pressed;
  k.pressed = false;
  return pressed;
}
bool Keyboard::Held(Key key) { return Of(key).held; }
void Keyboard::Set(Key key, bool down) {
  KeyState& k = Of(key);
  if (down && !k.held) k.pressed = true;
  k.held = down;
}
void Keyboard::Reset() { Keys() = {}; }

}  // namespace fw
