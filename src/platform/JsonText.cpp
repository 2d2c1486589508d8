#include "platform/JsonText.h"

#include <charconv>
#include <nlohmann/json.hpp>

namespace fw::json_text {

void AppendString(std::string& out, std::string_view s) {
  // Printable ASCII needs no escape: as it stands, between quotes. Anything else (controls,
  // quotes, backslashes, UTF-8, bytes that are not UTF-8) is rare in what the game writes and
  // goes through the library, which escapes and replaces it.
  bool plain = true;
  for (const char c : s) {
    const auto u = static_cast<unsigned char>(c);
    if (u < 0x20 || u > 0x7E || c == '"' || c == '\\') {
      plain = false;
      break;
    }
  }
  if (!plain) {
    out += nlohmann::json(std::string(s)).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    return;
  }
  out += '"';
  out.append(s.data(), s.size());
  out += '"';
}

void AppendInt(std::string& out, long long n) {
  char digits[24];
  const auto end = std::to_chars(digits, digits + sizeof digits, n).ptr;
  out.append(digits, static_cast<size_t>(end - digits));
}

std::string& Scratch(int slot, size_t room) {
  thread_local std::string texts[kSlotCount];
  std::string& text = texts[slot];
  text.clear();
  if (text.capacity() < room) text.reserve(room);
  return text;
}

}  // namespace fw::json_text
