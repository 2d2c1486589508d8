// A move-only callable kept inside the object: the engine's delayed calls and tween callbacks
// capture a handle or two and a small value, which std::function would put on the heap on
// every tap. A callable larger than the room inside goes to the heap, as with std::function.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>

namespace fw {

template <class Signature, size_t Capacity = 48>
class InlineFunction;

namespace detail {
template <class T>
struct IsStdFunction : std::false_type {};
template <class S>
struct IsStdFunction<std::function<S>> : std::true_type {};
}  // namespace detail

template <class R, class... Args, size_t Capacity>
class InlineFunction<R(Args...), Capacity> {
 public:
  InlineFunction() = default;
  InlineFunction(std::nullptr_t) {}  // NOLINT: empty, as std::function from nullptr
  template <
      class F, class D = std::decay_t<F>,
      class = std::enable_if_t<!std::is_same_v<D, InlineFunction> && std::is_invocable_r_v<R, D&, Args...>>>
  InlineFunction(F&& f) {  // NOLINT: implicit, as std::function from a lambda
    if constexpr (std::is_pointer_v<D> || std::is_member_pointer_v<D> || detail::IsStdFunction<D>::value) {
      if (f == nullptr) return;  // an empty std::function or a null pointer makes an empty one
    }
    if constexpr (kFits<D>) {
      ::new (static_cast<void*>(store_)) D(std::forward<F>(f));
      ops_ = &kInlineOps<D>;
    } else {
      ::new (static_cast<void*>(store_)) Box<D>(std::make_unique<D>(std::forward<F>(f)));
      ops_ = &kBoxedOps<D>;
    }
  }
  InlineFunction(InlineFunction&& o) noexcept { TakeFrom(o); }
  InlineFunction& operator=(InlineFunction&& o) noexcept {
    if (this != &o) {
      Reset();
      TakeFrom(o);
    }
    return *this;
  }
  InlineFunction& operator=(std::nullptr_t) {
    Reset();
    return *this;
  }
  InlineFunction(const InlineFunction&) = delete;
  InlineFunction& operator=(const InlineFunction&) = delete;
  ~InlineFunction() { Reset(); }

  explicit operator bool() const { return ops_ != nullptr; }
  friend bool operator==(const InlineFunction& f, std::nullptr_t) { return !f; }

  R operator()(Args... args) const {
    return ops_->call(const_cast<unsigned char*>(store_), std::forward<Args>(args)...);
  }

 private:
  struct Ops {
    R (*call)(void* self, Args&&... args);
    void (*move)(void* to, void* from);  // move-constructs at `to`, destroys `from`
    void (*destroy)(void* self);
  };
  template <class D>
  static constexpr bool kFits =
      sizeof(D) <= Capacity &&
      alignof(D) <= alignof(std::max_align_t) && std::is_nothrow_move_constructible_v<D>;
  template <class D>
  static constexpr Ops kInlineOps = {
      [](void* self, Args&&... args) -> R { return (*static_cast<D*>(self))(std::forward<Args>(args)...); },
      [](void* to, void* from) {
        ::new (to) D(std::move(*static_cast<D*>(from)));
        std::destroy_at(static_cast<D*>(from));
      },
      [](void* self) { std::destroy_at(static_cast<D*>(self)); },
  };
  template <class D>
  using Box = std::unique_ptr<D>;
  template <class D>
  static constexpr Ops kBoxedOps = {
      [](void* self, Args&&... args) -> R {
        return (**static_cast<Box<D>*>(self))(std::forward<Args>(args)...);
      },
      [](void* to, void* from) {
        ::new (to) Box<D>(std::move(*static_cast<Box<D>*>(from)));
        std::destroy_at(static_cast<Box<D>*>(from));
      },
      [](void* self) { std::destroy_at(static_cast<Box<D>*>(self)); },
  };

  void TakeFrom(InlineFunction& o) {
    if (!o.ops_) return;
    o.ops_->move(store_, o.store_);
    ops_ = o.ops_;
    o.ops_ = nullptr;
  }
  void Reset() {
    if (!ops_) return;
    const Ops* ops = ops_;
    ops_ = nullptr;
    ops->destroy(store_);
  }

  alignas(std::max_align_t) unsigned char store_[Capacity];
  const Ops* ops_ = nullptr;
};

}  // namespace fw
