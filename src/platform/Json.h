// Reading JSON text strictly, for every file the game reads: an object that names a member twice
// is refused instead of silently keeping the last value, and what goes wrong is said with a
// place in the text ("line 3, column 5", or the member's path "levels[2].moves") and a reason.
// Strings from a file that a message repeats are cut to a bounded length.
#pragma once

#include <cstddef>
#include <exception>
#include <nlohmann/json.hpp>
#include <unordered_set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Result.h"

namespace fw {

// Where and why a text is not acceptable JSON: `where` is a line and column for a syntax fault,
// the member's path for a repeated key.
struct JsonFault {
  std::string where;
  std::string what;
  std::string repeatedKey;  // the key given twice, whole; empty for a syntax fault
};

// At most `maxBytes` of `text`, never cutting a UTF-8 sequence in two; a text that was cut ends
// in "..." and says how long it was.
inline std::string ClipText(std::string_view text, size_t maxBytes = 40) {
  if (text.size() <= maxBytes) return std::string(text);
  size_t end = maxBytes;
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  return std::string(text.substr(0, end)) + "... (" + std::to_string(text.size()) + " bytes)";
}

// A value as JSON text for a message, cut like ClipText.
template <class J>
std::string DescribeJson(const J& v, size_t maxBytes = 40) {
  return ClipText(v.dump(-1, ' ', false, J::error_handler_t::replace), maxBytes);
}

// A string as a quoted JSON string for a message ("basin"), cut like ClipText.
inline std::string QuoteText(std::string_view s, size_t maxBytes = 40) {
  return DescribeJson(nlohmann::json(std::string(s)), maxBytes);
}

namespace json_detail {

inline std::string LineColumn(std::string_view text, size_t byte) {
  size_t line = 1, column = 1;
  for (size_t i = 0; i < byte && i < text.size(); ++i) {
    if (text[i] == '\n') {
      ++line;
      column = 1;
    } else {
      ++column;
    }
  }
  return "line " + std::to_string(line) + ", column " + std::to_string(column);
}

// "[json.exception.parse_error.101] parse error at line 1, column 2: syntax error ..." ->
// "syntax error ...".
inline std::string ParseReason(std::string what) {
  if (const size_t tag = what.find("] "); what.rfind("[json.exception.", 0) == 0 && tag != std::string::npos)
    what = what.substr(tag + 2);
  if (what.rfind("parse error", 0) == 0)
    if (const size_t colon = what.find(": "); colon != std::string::npos) what = what.substr(colon + 2);
  // The parser quotes what it last read, which may be the very bytes that are not text.
  for (char& ch : what)
    if (static_cast<unsigned char>(ch) < 0x20 || static_cast<unsigned char>(ch) >= 0x80) ch = '?';
  return ClipText(what, 200);
}

// One open array or object. Only each one's own step from its parent is kept, so that a text
// nested thousands deep costs memory in step with its depth; the path is put together only
// for a message.
struct Frame {
  bool array = false;
  size_t next = 0;                       // arrays: the index the next element gets
  std::string key;                       // objects: the member being read
  std::unordered_set<std::string> keys;  // objects: the members seen so far
  std::string step;                      // "[2]" or a member's name; empty at the root
};

inline void AddStep(std::string& path, const std::string& step) {
  if (step.empty()) return;
  if (step.front() != '[' && !path.empty()) path += '.';
  path += step;
}

}  // namespace json_detail

// Parses `text` as one JSON document. Fails on a syntax fault and on the first object that
// repeats a member. J is nlohmann::json or nlohmann::ordered_json.
template <class J = nlohmann::json>
Result<J> ParseJsonStrict(std::string_view text, JsonFault* fault = nullptr) {
  using namespace json_detail;
  std::vector<Frame> stack;
  std::string duplicatePath, duplicateKey;
  typename J::parser_callback_t callback = [&](int, typename J::parse_event_t event, J& parsed) {
    using E = typename J::parse_event_t;
    switch (event) {
      case E::object_start:
      case E::array_start: {
        Frame f;
        f.array = event == E::array_start;
        if (!stack.empty()) {
          Frame& parent = stack.back();
          f.step = parent.array ? "[" + std::to_string(parent.next++) + "]" : parent.key;
        }
        stack.push_back(std::move(f));
        break;
      }
      case E::object_end:
      case E::array_end:
        if (!stack.empty()) stack.pop_back();
        break;
      case E::key:
        if (!stack.empty() && parsed.is_string()) {
          Frame& top = stack.back();
          top.key = parsed.template get<std::string>();
          if (!top.keys.insert(top.key).second && duplicateKey.empty()) {
            for (const Frame& f : stack) AddStep(duplicatePath, f.step);
            if (!duplicatePath.empty() && duplicatePath.size() > 4 * 1024) duplicatePath.resize(4 * 1024);
            AddStep(duplicatePath, top.key);
            duplicateKey = top.key;
          }
        }
        break;
      case E::value:
        if (!stack.empty() && stack.back().array) ++stack.back().next;
        break;
    }
    return true;
  };
  auto failWith = [&](std::string where, std::string what) -> Result<J> {
    if (fault) *fault = {where, what, duplicateKey};
    return Fail(where + ": " + what);
  };
  try {
    J value = J::parse(text.begin(), text.end(), callback);
    if (!duplicateKey.empty())
      return failWith(ClipText(duplicatePath, 120), "repeats the member " + QuoteText(duplicateKey) +
                                                        " in one object; each member may be given once");
    return value;
  } catch (const typename J::parse_error& e) {
    duplicateKey.clear();
    return failWith(LineColumn(text, e.byte == 0 ? 0 : e.byte - 1), "not valid JSON (" + ParseReason(e.what()) + ")");
  } catch (const std::exception& e) {
    duplicateKey.clear();
    return failWith("(file)", "not valid JSON (" + ParseReason(e.what()) + ")");
  }
}

}  // namespace fw
