// A list that keeps its first N elements inside itself. The listener lists of the score
// broadcast and the goals are copied on every pop, so that a listener may unsubscribe while
// it is called; with a few listeners that copy now needs no heap.
#pragma once

#include <cstddef>
#include <memory>
#include <new>
#include <vector>

namespace fw {

template <class T, size_t N>
class InlineVector {
 public:
  InlineVector() = default;
  template <class It>
  InlineVector(It first, It last) {
    for (; first != last; ++first) push_back(*first);
  }
  InlineVector(const InlineVector&) = delete;
  InlineVector& operator=(const InlineVector&) = delete;
  ~InlineVector() { clear(); }

  void push_back(const T& value) {
    if (size_ < N)
      ::new (static_cast<void*>(Slot(size_))) T(value);
    else
      spill_.push_back(value);
    ++size_;
  }
  size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  T& operator[](size_t i) { return i < N ? *Slot(i) : spill_[i - N]; }
  const T& operator[](size_t i) const { return i < N ? *Slot(i) : spill_[i - N]; }
  void clear() {
    for (size_t i = 0; i < size_ && i < N; ++i) std::destroy_at(Slot(i));
    spill_.clear();
    size_ = 0;
  }

 private:
  T* Slot(size_t i) { return std::launder(reinterpret_cast<T*>(store_ + i * sizeof(T))); }
  const T* Slot(size_t i) const { return std::launder(reinterpret_cast<const T*>(store_ + i * sizeof(T))); }

  alignas(T) unsigned char store_[N * sizeof(T)];
  size_t size_ = 0;
  std::vector<T> spill_;
};

}  // namespace fw
