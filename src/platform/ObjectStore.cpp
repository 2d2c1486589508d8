#include "platform/ObjectStore.h"

#include <array>
#include <new>

namespace fw {
namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kPassThrough = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kPassThrough = true;
#else
constexpr bool kPassThrough = false;
#endif
#else
constexpr bool kPassThrough = false;
#endif

// Sizes are kept in steps of 16 bytes, which also keeps every block aligned as the heap would.
constexpr std::size_t kStep = 16;
constexpr std::size_t kLargest = 1024;  // larger records are rare and go to the heap
constexpr std::size_t kClasses = kLargest / kStep;

// A free block holds the link to the next one.
struct FreeBlock {
  FreeBlock* next;
};

struct SizeClass {
  FreeBlock* free = nullptr;
  std::size_t count = 0;
  bool used = false;
};

std::array<SizeClass, kClasses>& Classes() {
  static std::array<SizeClass, kClasses> classes;
  return classes;
}

std::size_t ClassOf(std::size_t bytes) { return bytes == 0 ? 0 : (bytes - 1) / kStep; }
std::size_t BlockSize(std::size_t cls) { return (cls + 1) * kStep; }

}  // namespace

void* ObjectStore::Take(std::size_t bytes) {
  if (kPassThrough || bytes > kLargest) return ::operator new(bytes);
  SizeClass& c = Classes()[ClassOf(bytes)];
  c.used = true;
  if (!c.free) return ::operator new(BlockSize(ClassOf(bytes)));
  FreeBlock* b = c.free;
  c.free = b->next;
  --c.count;
  return b;
}

void ObjectStore::Give(void* block, std::size_t bytes) noexcept {
  if (!block) return;
  if (kPassThrough || bytes > kLargest) {
    ::operator delete(block);
    return;
  }
  SizeClass& c = Classes()[ClassOf(bytes)];
  auto* b = static_cast<FreeBlock*>(block);
  b->next = c.free;
  c.free = b;
  ++c.count;
}

void ObjectStore::TopUp() {
  if (kPassThrough) return;
  auto& classes = Classes();
  for (std::size_t i = 0; i < kClasses; ++i) {
    SizeClass& c = classes[i];
    while (c.used && c.count < kSpareBlocks) Give(::operator new(BlockSize(i)), BlockSize(i));
  }
}

std::size_t ObjectStore::FreeBlocks(std::size_t bytes) {
  if (kPassThrough || bytes > kLargest) return 0;
  return Classes()[ClassOf(bytes)].count;
}

}  // namespace fw
