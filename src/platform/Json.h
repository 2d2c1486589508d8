// Reading JSON text strictly, for every file the game reads: an object that names a member twice
// is refused instead of silently keeping the last value, and what goes wrong is said with a
// place in the text ("line 3, column 5", or the member's path "levels[2].moves") and a reason.
// Strings from a file that a message repeats are cut to a bounded length.
#pragma once

#include <algorithm>
#include <cstddef>
#include <exception>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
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
inline constexpr size_t kFewMembers = 16;
struct Frame {
  bool array = false;
  size_t next = 0;                           // arrays: the index the next element gets
  std::string key;                           // objects: the member being read
  std::vector<std::string> keys;             // objects: the members seen so far, while they are few
  std::unordered_set<std::string> manyKeys;  // objects: all of them, once they are many
  std::string step;                          // "[2]" or a member's name; empty at the root
};

inline void AddStep(std::string& path, const std::string& step) {
  if (step.empty()) return;
  if (step.front() != '[' && !path.empty()) path += '.';
  path += step;
}

}  // namespace json_detail

// Where a text is shaped so that parsing it would cost far more than its size: arrays and
// objects nested deeper than `maxDepth` (each level costs the parser and every later walk
// down it memory many times its two bytes), or, when `maxMembers` is given, an object with
// more members than that (an object that keeps its members in order finds each new one by
// a search through the ones before it). Looked for in one pass before parsing; returns the
// byte where the limit is passed.
struct ShapeFault {
  size_t at = 0;
  bool tooDeep = false;  // else: too many members
};
inline std::optional<ShapeFault> FindShapeFault(std::string_view text, int maxDepth, size_t maxMembers = 0) {
  std::vector<size_t> members;  // per open object or array: members so far (objects only)
  std::vector<bool> isObject;
  bool inString = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (inString) {
      if (c == '\\')
        ++i;
      else if (c == '"')
        inString = false;
      continue;
    }
    if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      if (static_cast<int>(isObject.size()) >= maxDepth) return ShapeFault{i, true};
      isObject.push_back(c == '{');
      members.push_back(0);
    } else if (c == ']' || c == '}') {
      if (!isObject.empty()) {
        isObject.pop_back();
        members.pop_back();
      }
    } else if (c == ':' && maxMembers > 0 && !isObject.empty() && isObject.back()) {
      if (++members.back() > maxMembers) return ShapeFault{i, false};
    }
  }
  return std::nullopt;
}

namespace json_detail {

// Builds the value from the parser's events and, in the same pass, finds the first object that
// repeats a member: the text is read once. Each object keeps the names of its own members;
// looking a name up among the few that most objects have is cheaper than hashing it. (Looking
// through the finished object at each closing brace instead would cost the square of an
// array's length.)
template <class J>
struct StrictBuilder {
  using number_integer_t = typename J::number_integer_t;
  using number_unsigned_t = typename J::number_unsigned_t;
  using number_float_t = typename J::number_float_t;
  using string_t = typename J::string_t;
  using binary_t = typename J::binary_t;

  J root;
  std::vector<J*> open;        // the arrays and objects being filled, innermost last
  J* member = nullptr;         // where the next value of the innermost object goes
  std::vector<Frame> stack;    // beside `open`, for the message
  std::string path, repeated;  // where, and which, once found

  template <class V>
  J* Add(V&& v) {
    if (open.empty()) {
      root = J(std::forward<V>(v));
      return &root;
    }
    if (open.back()->is_array()) {
      ++stack.back().next;
      open.back()->emplace_back(std::forward<V>(v));
      return &open.back()->back();
    }
    *member = J(std::forward<V>(v));
    return member;
  }
  bool Open(typename J::value_t type) {
    Frame f;
    f.array = type == J::value_t::array;
    if (!stack.empty())
      f.step = stack.back().array ? "[" + std::to_string(stack.back().next) + "]" : stack.back().key;
    open.push_back(Add(type));
    stack.push_back(std::move(f));
    return true;
  }
  bool Close() {
    open.pop_back();
    stack.pop_back();
    return true;
  }
  bool null() { return Add(nullptr), true; }
  bool boolean(bool v) { return Add(v), true; }
  bool number_integer(number_integer_t v) { return Add(v), true; }
  bool number_unsigned(number_unsigned_t v) { return Add(v), true; }
  bool number_float(number_float_t v, const string_t&) { return Add(v), true; }
  bool string(string_t& v) { return Add(std::move(v)), true; }
  bool binary(binary_t& v) { return Add(typename J::binary_t(std::move(v))), true; }
  bool start_object(std::size_t) { return Open(J::value_t::object); }
  bool start_array(std::size_t) { return Open(J::value_t::array); }
  bool end_object() { return Close(); }
  bool end_array() { return Close(); }
  bool key(string_t& k) {
    member = &(*open.back())[k];
    if (!repeated.empty()) return true;
    Frame& top = stack.back();
    top.key = k;
    if (top.keys.size() < kFewMembers) {
      if (std::find(top.keys.begin(), top.keys.end(), k) == top.keys.end()) {
        top.keys.push_back(k);
        return true;
      }
    } else {
      if (top.manyKeys.empty()) top.manyKeys.insert(top.keys.begin(), top.keys.end());
      if (top.manyKeys.insert(k).second) return true;
    }
    for (const Frame& f : stack) AddStep(path, f.step);
    if (path.size() > 4 * 1024) path.resize(4 * 1024);
    AddStep(path, top.key);
    repeated = top.key;
    return true;  // read on: a fault of syntax further on is told before the repeat, as ever
  }
  template <class Exception>
  bool parse_error(std::size_t, const std::string&, const Exception& e) {
    throw e;
  }
};

}  // namespace json_detail

// Parses `text` as one JSON document. Fails on a syntax fault and on the first object that
// repeats a member. J is nlohmann::json or nlohmann::ordered_json.
template <class J = nlohmann::json>
Result<J> ParseJsonStrict(std::string_view text, JsonFault* fault = nullptr) {
  using namespace json_detail;
  auto failWith = [&](std::string where, std::string what, std::string repeated = {}) -> Result<J> {
    if (fault) *fault = {where, what, repeated};
    return Fail(where + ": " + what);
  };
  try {
    StrictBuilder<J> built;
    const bool whole = J::sax_parse(text.begin(), text.end(), &built);
    if (!built.repeated.empty())
      return failWith(
          ClipText(built.path, 120),
          "repeats the member " + QuoteText(built.repeated) + " in one object; each member may be given once",
          built.repeated);
    if (!whole) return failWith("(file)", "not valid JSON");
    return std::move(built.root);
  } catch (const typename J::parse_error& e) {
    return failWith(LineColumn(text, e.byte == 0 ? 0 : e.byte - 1),
                    "not valid JSON (" + ParseReason(e.what()) + ")");
  } catch (const std::exception& e) {
    return failWith("(file)", "not valid JSON (" + ParseReason(e.what()) + ")");
  }
}

}  // namespace fw
