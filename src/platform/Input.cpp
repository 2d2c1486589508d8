#include "platform/Input.h"

#include <vector>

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
  void push_back(const Event& e) { events.push_back(e); }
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
  float wheelPending = 0, wheel = 0;
  std::vector<Key> keys;
  bool keyDown = false;
  Key key = Key::Escape;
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
bool Pointer::QueueEmpty() { return S().queue.empty(); }

float Pointer::Wheel() { return S().wheel; }
void Pointer::QueueWheel(float notches) { S().wheelPending += notches; }

bool Keyboard::WentDown(Key key) { return S().keyDown && S().key == key; }
void Keyboard::QueueKeyDown(Key key) { S().keys.push_back(key); }
void Keyboard::BeginFrame() {
  State& s = S();
  s.keyDown = !s.keys.empty();
  if (!s.keyDown) return;
  s.key = s.keys.front();
  s.keys.erase(s.keys.begin());
}
void Keyboard::Reset() {
  S().keys.clear();
  S().keyDown = false;
}

void Pointer::BeginFrame() {
  State& s = S();
  s.down = s.up = false;
  s.wheel = s.wheelPending;
  s.wheelPending = 0;
  while (!s.queue.empty()) {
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
}

void Pointer::Reset() {
  State& s = S();
  s.queue.events.clear();
  s.queue.head = 0;
  s.down = s.up = s.held = false;
  s.pos = {};
  s.wheel = s.wheelPending = 0;
}

}  // namespace fw
