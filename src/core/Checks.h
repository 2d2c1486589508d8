// Cheap assertions that debug and sanitizer builds keep on (CMake defines FIZZ_CHECKS there).
// A failed check names the rule and the place on standard error and aborts at once: a soak
// must stop at the first broken invariant, not play on with bad books and fail later, far
// from the cause. Release builds compile the checks away, condition and all.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>

namespace fw {

#ifdef FIZZ_CHECKS
inline constexpr bool kChecksOn = true;
#else
inline constexpr bool kChecksOn = false;
#endif

[[noreturn]] inline void CheckFailed(const char* file, int line, const char* rule,
                                     const std::string& detail) {
  std::fprintf(stderr, "fizzwhirl: check failed at %s:%d: %s%s%s\n", file, line, rule,
               detail.empty() ? "" : ": ", detail.c_str());
  std::fflush(stderr);
  std::abort();
}

}  // namespace fw

// FIZZ_CHECK(condition, detail): detail is any expression convertible to std::string, built
// only when the condition fails.
#define FIZZ_CHECK(condition, detail)                                              \
  do {                                                                             \
    if constexpr (::fw::kChecksOn) {                                               \
      if (!(condition)) ::fw::CheckFailed(__FILE__, __LINE__, #condition, detail); \
    }                                                                              \
  } while (false)
