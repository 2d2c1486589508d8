#include "platform/NumberText.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <string>

namespace fw {

std::optional<double> ParseDouble(std::string_view text) {
  if (text.empty()) return std::nullopt;
  // strtod also takes leading space, a '+' and hexadecimal; the standard form does not.
  const unsigned char first = static_cast<unsigned char>(text.front());
  if (std::isspace(first) || first == '+') return std::nullopt;
  for (const char c : text)
    if (c == 'x' || c == 'X' || c == 'p' || c == 'P' || c == '\0') return std::nullopt;
  const std::string copy(text);  // strtod wants a terminated string
  char* end = nullptr;
  errno = 0;
  const double value = std::strtod(copy.c_str(), &end);
  if (end != copy.c_str() + copy.size()) return std::nullopt;
  if (errno == ERANGE && std::isinf(value)) return std::nullopt;  // beyond the largest double
  return value;
}

}  // namespace fw
