#include "platform/Scheduler.h"

#include <algorithm>
#include <string>
#include <vector>

namespace fw {
namespace {

struct Entry {
  ObjRef owner;
  const Component* component = nullptr;  // named calls only
  std::string name;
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
  uint64_t serial = 0;
};

State& S() {
  static State s;
  return s;
}

double Now(Clock c) { return c == Clock::Game ? Time::time : Time::realTime; }

bool Matches(const Entry& e, const Component& owner, std::string_view name) {
  return !e.cancelled && e.component == &owner && e.owner == owner.Object().Handle() && e.name == name;
}

}  // namespace

void Scheduler::After(const SceneObject& owner, float seconds, Fn fn, Clock clock) {
  State& s = S();
  s.entries.push_back({owner.Handle(), nullptr, {}, Now(clock) + seconds, clock, ++s.serial, false, std::move(fn)});
}

void Scheduler::ScheduleCall(const Component& owner, std::string_view name, float seconds, Fn fn) {
  State& s = S();
  s.entries.push_back(
      {owner.Object().Handle(), &owner, std::string(name), Now(Clock::Game) + seconds, Clock::Game, ++s.serial, false, std::move(fn)});
}

void Scheduler::CancelCall(const Component& owner, std::string_view name) {
  State& s = S();
  for (Entry& e : s.entries)
    if (Matches(e, owner, name)) e.cancelled = true;
  for (Entry& e : s.firing)
    if (Matches(e, owner, name)) e.cancelled = true;
}

bool Scheduler::IsCallPending(const Component& owner, std::string_view name) {
  State& s = S();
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
  std::stable_sort(s.firing.begin(), s.firing.end(), [](const Entry& a, const Entry& b) {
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
  s.routines.erase(std::remove_if(s.routines.begin(), s.routines.end(), [](const Routine& r) { return !r.step; }),
                   s.routines.end());
}

void Scheduler::Reset() {
  State& s = S();
  s.entries.clear();
  s.firing.clear();
  s.routines.clear();
}

size_t Scheduler::PendingCount() {
  State& s = S();
  size_t n = s.routines.size();
  for (const Entry& e : s.entries)
    if (!e.cancelled && e.owner.Get()) ++n;
  return n;
}

}  // namespace fw
