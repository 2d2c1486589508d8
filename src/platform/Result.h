// The one way an operation at the edge (a file, a loader, the command line) says it failed: a
// value or a message that names what failed and why. Shaped like std::expected so it can become
// that once every toolchain the game is built with has it; the browser's standard library does not.
#pragma once

#include <string>
#include <utility>
#include <variant>

namespace fw {

// The failure half of a Result, so that `return Fail("...")` converts to any Result<T>.
struct Failure {
  std::string message;
};

inline Failure Fail(std::string message) { return Failure{std::move(message)}; }

template <class T>
class [[nodiscard]] Result {
 public:
  Result(T value) : state_(std::in_place_index<0>, std::move(value)) {}  // NOLINT: implicit on purpose
  Result(Failure failure) : state_(std::in_place_index<1>, std::move(failure.message)) {}  // NOLINT

  bool Ok() const { return state_.index() == 0; }
  explicit operator bool() const { return Ok(); }

  T& Value() & { return std::get<0>(state_); }
  const T& Value() const& { return std::get<0>(state_); }
  T&& Value() && { return std::get<0>(std::move(state_)); }
  T& operator*() & { return Value(); }
  const T& operator*() const& { return Value(); }
  T* operator->() { return &Value(); }
  const T* operator->() const { return &Value(); }
  T ValueOr(T fallback) const& { return Ok() ? Value() : std::move(fallback); }

  // Empty when Ok().
  const std::string& Error() const {
    static const std::string kNone;
    return Ok() ? kNone : std::get<1>(state_);
  }

 private:
  std::variant<T, std::string> state_;
};

// Success without a value: `return {};` or `return Fail("...")`.
template <>
class [[nodiscard]] Result<void> {
 public:
  Result() = default;
  Result(Failure failure) : ok_(false), error_(std::move(failure.message)) {}  // NOLINT: implicit on purpose

  bool Ok() const { return ok_; }
  explicit operator bool() const { return ok_; }
  const std::string& Error() const { return error_; }

 private:
  bool ok_ = true;
  std::string error_;
};

}  // namespace fw
