// One pool of the pooling manager: a pair of lists, the objects in use and the parked ones.
// The parked list is a queue: the object parked longest ago goes out first. Only a Get puts an
// object in use and only an Add parks it, so every object of a pool is in exactly one of its two
// lists, once. The pool keeps the lists and their books; what a kind resets on its way out and
// back is the kind's own (its OnTakenFromPool and OnReturnedToPool), called by its Get and Add.
#pragma once

#include <algorithm>
#include <cstddef>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/Scene.h"

namespace fw {

// What a pool holds of its objects: a handle to a scene object, or a reference to a component.
template <class T>
using PoolRef = std::conditional_t<std::is_same_v<T, SceneObject>, ObjRef, Ref<T>>;

// The part of a pool the manager reads without knowing the kind: the books.
class PoolBase {
 public:
  // `inUseMayDie`: an object of this pool may go with the scene while in use (an effect still
  // playing when a reload comes). `returnedAtReload`: AddAllContentsIntoPool takes them back.
  PoolBase(const char* name, bool inUseMayDie, bool returnedAtReload)
      : name_(name), inUseMayDie_(inUseMayDie), returnedAtReload_(returnedAtReload) {}
  virtual ~PoolBase() = default;
  const char* Name() const { return name_; }

  // The faults of the pair of lists, one line each. Parked objects hang under the manager's own
  // object, which no reload touches, so a destroyed one was destroyed by somebody who had no
  // right to.
  virtual void Audit(std::vector<std::string>& faults, bool allReturned) const = 0;

 protected:
  const char* name_;
  bool inUseMayDie_;
  bool returnedAtReload_;
};

template <class T>
class Pool : public PoolBase {
 public:
  using Item = PoolRef<T>;
  using List = std::vector<Item>;

  explicit Pool(const char* name, bool inUseMayDie = false, bool returnedAtReload = true)
      : PoolBase(name, inUseMayDie, returnedAtReload) {}

  List inUse;
  List available;

  void Reserve(size_t n) {
    inUse.reserve(n);
    available.reserve(n);
  }
  // Takes the first parked object that still exists, or none: the kind is made anew. Objects the
  // scene destroyed on a reload (an effect still playing, a bubble left under the board) are
  // forgotten here, never handed out.
  T* TakeParked() {
    while (!available.empty()) {
      Item item = available.front();
      available.erase(available.begin());
      if (item) return item.Get();
    }
    return nullptr;
  }
  void Use(const Item& item) { inUse.push_back(item); }
  // Off the in-use list; onto the queue unless it is there already.
  void Unuse(const Item& item) {
    auto it = std::find(inUse.begin(), inUse.end(), item);
    if (it != inUse.end()) inUse.erase(it);
  }
  void Park(const Item& item) {
    if (std::find(available.begin(), available.end(), item) == available.end()) available.push_back(item);
  }
  bool InUse(const Item& item) const { return std::find(inUse.begin(), inUse.end(), item) != inUse.end(); }

  // Gives back every object in use, front to back, through the pool's own Add (`add`), then
  // clears the in-use list. A copy is walked: each Add removes from the list.
  template <class Add>
  void ReturnAll(Add add) {
    for (const Item& item : List(inUse)) add(item.Get());
    inUse.clear();
  }
  static void PruneDead(List& list) {
    list.erase(std::remove_if(list.begin(), list.end(), [](const Item& r) { return !r; }), list.end());
  }

  void Audit(std::vector<std::string>& faults, bool allReturned) const override {
    auto say = [&](size_t n, const std::string& what) {
      if (n) faults.push_back(std::string(name_) + ": " + std::to_string(n) + " " + what);
    };
    const auto dead = [](const Item& r) { return !r; };
    const auto deadUsed = static_cast<size_t>(std::count_if(inUse.begin(), inUse.end(), dead));
    const auto deadParked = static_cast<size_t>(std::count_if(available.begin(), available.end(), dead));
    say(deadParked, "parked objects were destroyed");
    if (!inUseMayDie_) say(deadUsed, "objects in use were destroyed before they came back");
    if (allReturned && returnedAtReload_)
      say(inUse.size(), "objects still in use after everything was taken back");
  }
};

}  // namespace fw
