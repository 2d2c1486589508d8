// Memory for the engine's small records: scene objects, components and what physics keeps per
// body. A freed block is kept for the next record of its size instead of going back to the heap,
// and after every scene load each size in use is topped up to kSpareBlocks free blocks. So a
// pool that sets a new record in play (one more bubble than ever in flight) makes its object
// from memory set aside at the load: play takes nothing from the heap, and the object is still
// made at the moment it is needed, so play is the same as without the store.
//
// Sanitizer builds pass every block straight to the heap, where use after free is caught.
#pragma once

#include <cstddef>
#include <new>

namespace fw {

class ObjectStore {
 public:
  static constexpr std::size_t kSpareBlocks = 64;
  static void* Take(std::size_t bytes);
  static void Give(void* block, std::size_t bytes) noexcept;
  // Every size taken so far gets kSpareBlocks free blocks. The engine calls it once a loaded
  // scene has had its first frame.
  static void TopUp();
  static std::size_t FreeBlocks(std::size_t bytes);
};

// Base of the classes whose objects live in the store.
struct StoreAllocated {
  static void* operator new(std::size_t bytes) { return ObjectStore::Take(bytes); }
  static void operator delete(void* block, std::size_t bytes) noexcept { ObjectStore::Give(block, bytes); }
  // Blocks are aligned as the heap's are (16 bytes); a record that wants more does not compile.
  static void* operator new(std::size_t, std::align_val_t) = delete;
};

// For the containers of those records (a scene object's list of components, a body's colliders).
template <class T>
struct StoreAllocator {
  using value_type = T;
  StoreAllocator() = default;
  template <class U>
  StoreAllocator(const StoreAllocator<U>&) {}  // NOLINT: rebinding, as allocators do
  T* allocate(std::size_t n) { return static_cast<T*>(ObjectStore::Take(n * sizeof(T))); }
  void deallocate(T* block, std::size_t n) noexcept { ObjectStore::Give(block, n * sizeof(T)); }
  template <class U>
  bool operator==(const StoreAllocator<U>&) const {
    return true;
  }
};

}  // namespace fw
