// Reading a number written as text, where the standard form is missing: the browser build's
// C++ library has std::from_chars for integers only. The same code serves both builds.
#pragma once

#include <optional>
#include <string_view>

namespace fw {

// What std::from_chars(first, last, double&) accepts, read whole: an optional '-', digits with
// an optional point and exponent, or "inf", "infinity" and "nan" in any case. No leading space,
// no '+', no hexadecimal. Empty when the text is not exactly one such number, or too large.
std::optional<double> ParseDouble(std::string_view text);

}  // namespace fw
