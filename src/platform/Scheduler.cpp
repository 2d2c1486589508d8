#include "platform/Scheduler.h"

#include <algorithm>
#include <string>
#include <vector>

namespace fw {
namespace {

// Names of scheduled calls are few and come back on every pop: each is kept once, and
// entries hold its number.
constexpr uint32_t kNoName = 0;

struct Entry {
  ObjRef owner;
  const Component* component = nullptr;  // named calls only
  uint32_t name = kNoName;
  double due = 0;
  Clock clock = Clock::Game;
  uint64_t serial = 0;
  bool cancelled = false;
  Scheduler::Fn fn;
};

struct Routine {
  ObjRef owner;
  Scheduler::RoutineFn step;
};

struct State {
  std::vector<Entry> entries;
  std::vector<Entry> firing;
  std::vector<Routine> routines;
  std::vector<std::string> names{""};  // index 0: no name
  uint64_t serial = 0;
};

State& S() {
  static State s;
  return s;
}

double Now(Clock c) { return c == Clock::Game ? Time::time : Time::realTime; }

// The number of a name, kNoName when no call was ever scheduled under it.
uint32_t FindName(std::string_view name) {
  const auto& names = S().names;
  for (size_t i = 1; i < names.size(); ++i)
    if (names[i] == name) return static_cast<uint32_t>(i);
  return kNoName;
}

uint32_t NameOf(std::string_view name) {
  if (const uint32_t id = FindName(name)) return id;
  S().names.emplace_back(name);
  return static_cast<uint32_t>(S().names.size() - 1);
}

bool Matches(const Entry& e, const Component& owner, uint32_t name) {
  return !e.cancelled && e.component == &owner && e.name == name && e.owner == owner.Object().Handle();
}

}  // namespace

void Scheduler::After(const SceneObject& owner, float seconds, Fn fn, Clock clock) {
  State& s = S();
  s.entries.push_back(
      {owner.Handle(), nullptr, kNoName, Now(clock) + seconds, clock, ++s.serial, false, std::move(fn)});
}

void Scheduler::ScheduleCall(const Component& owner, std::string_view name, float seconds, Fn fn) {
  State& s = S();
  const uint32_t id = NameOf(name);
  s.entries.push_back({owner.Object().Handle(), &owner, id, Now(Clock::Game) + seconds, Clock::Game,
                       ++s.serial, false, std::move(fn)});
}

void Scheduler::CancelCall(const Component& owner, std::string_view text) {
  State& s = S();
  const uint32_t name = FindName(text);
  if (name == kNoName) return;
  for (Entry& e : s.entries)
    if (Matches(e, owner, name)) e.cancelled = true;
  for (Entry& e : s.firing)
    if (Matches(e, owner, name)) e.cancelled = true;
}

bool Scheduler::IsCallPending(const Component& owner, std::string_view text) {
  State& s = S();
  const uint32_t name = FindName(text);
  if (name == kNoName) return false;
  for (const Entry& e : s.entries)
    if (Matches(e, owner, name)) return true;
  for (const Entry& e : s.firing)
    if (Matches(e, owner, name)) return true;
  return false;
}

void Scheduler::StartRoutine(const SceneObject& owner, RoutineFn step) {
  if (!step()) return;
  S().routines.push_back({owner.Handle(), std::move(step)});
}

namespace {
bool OwnedWithin(ObjRef owner, const SceneObject& root) {
  for (const SceneObject* o = owner.Get(); o; o = o->Parent())
    if (o == &root) return true;
  return false;
}
}  // namespace

void Scheduler::CancelAll(const SceneObject& owner) {
  State& s = S();
  for (Entry& e : s.entries)
    if (!e.cancelled && OwnedWithin(e.owner, owner)) e.cancelled = true;
  for (Entry& e : s.firing)
    if (!e.cancelled && OwnedWithin(e.owner, owner)) e.cancelled = true;
  // A routine is taken off its entry while it runs; one that parks its own owner ends with it.
  for (Routine& r : s.routines)
    if (r.step && OwnedWithin(r.owner, owner)) r.step = nullptr;
}

void Scheduler::Advance() {
  State& s = S();
  // Take the due calls out first: a callback may schedule or cancel others.
  s.firing.clear();
  auto keep = s.entries.begin();
  for (auto it = s.entries.begin(); it != s.entries.end(); ++it) {
    if (it->cancelled || !it->owner.Get()) continue;  // dropped with its owner
    if (it->due <= Now(it->clock) + 1e-9) {
      s.firing.push_back(std::move(*it));
    } else {
      if (keep != it) *keep = std::move(*it);
      ++keep;
    }
  }
  s.entries.erase(keep, s.entries.end());
  // Serials are unique, so this order is total and a plain sort keeps it (stable_sort would
  // take a buffer from the heap every frame).
  std::sort(s.firing.begin(), s.firing.end(), [](const Entry& a, const Entry& b) {
    return a.due != b.due ? a.due < b.due : a.serial < b.serial;
  });
  for (size_t i = 0; i < s.firing.size(); ++i) {
    if (s.firing[i].cancelled || !s.firing[i].owner.Get()) continue;
    Fn fn = std::move(s.firing[i].fn);
    s.firing[i].cancelled = true;
    fn();
  }
  s.firing.clear();

  const size_t n = s.routines.size();
  for (size_t i = 0; i < n; ++i) {
    Routine& r = s.routines[i];
    if (!r.step) continue;
    if (!r.owner.Get()) {
      r.step = nullptr;
      continue;
    }
    RoutineFn step = std::move(r.step);
    const bool more = step();
    if (more) s.routines[i].step = std::move(step);
  }
  s.routines.erase(
      std::remove_if(s.routines.begin(), s.routines.end(), [](const Routine& r) { return !r.step; }),
      s.routines.end());
}

void Scheduler::Reset() {
  State& s = S();
  s.entries.clear();
  s.firing.clear();
  s.routines.clear();
}

void Scheduler::KeepRoom(size_t count) {
  State& s = S();
  for (std::vector<Entry>* list : {&s.entries, &s.firing})
    if (list->capacity() < s.entries.size() + count) list->reserve(s.entries.size() + 2 * count);
}

size_t Scheduler::PendingCount() {
  State& s = S();
  size_t n = s.routines.size();
  for (const Entry& e : s.entries)
    if (!e.cancelled && e.owner.Get()) ++n;
  return n;
}

}  // namespace fw
