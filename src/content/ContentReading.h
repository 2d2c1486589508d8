// The reading of one content file: its checker, which gathers every fault naming the file, and
// the readers of each kind of file that the loader calls in turn (maps, then levels, then tips).
// Shared by the content layer's own files alone.
#pragma once

#include <algorithm>
#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "content/ContentLoader.h"
#include "platform/Json.h"
#include "platform/Storage.h"

namespace fw::content_reading {

using Json = nlohmann::json;

inline std::string Key(const std::string& where, const char* key) {
  return where.empty() ? key : where + "." + key;
}
inline std::string At(const std::string& where, size_t i) { return where + "[" + std::to_string(i) + "]"; }

// A short rendering of a value for messages: a file may hold a string of any length.
inline std::string Describe(const Json& v) { return DescribeJson(v); }

inline std::string Limit(float v) {
  std::ostringstream out;
  out << v;
  return out.str();
}

inline std::string Plural(size_t n, const char* word) {
  return std::to_string(n) + " " + word + (n == 1 ? "" : "s");
}

// The checks of one file: every fault goes to the shared list, naming this file.
class Checker {
 public:
  Checker(std::string file, std::vector<std::string>& errors, std::vector<std::string>* warnings = nullptr)
      : file_(std::move(file)), errors_(errors), warnings_(warnings) {}

  const std::string& File() const { return file_; }
  size_t ErrorCount() const { return count_; }

  void Error(const std::string& where, const std::string& what) {
    ++count_;
    errors_.push_back("content error: " + file_ + ": " + (where.empty() ? "(root)" : where) + ": " + what);
  }

  // What the game takes and plays: in its own way (the first entry, nothing added), or as the
  // game's rules say although an author would hardly mean it (a level that can never be won).
  // The author's check (--check-content) refuses these as well.
  void Warning(const std::string& where, const std::string& what) {
    if (warnings_)
      warnings_->push_back("content warning: " + file_ + ": " + (where.empty() ? "(root)" : where) + ": " +
                           what);
  }

  // Reads and parses the file; none when it is missing or is not JSON (already reported).
  std::optional<Json> Parse() {
    if (!Files::Exists(file_)) {
      Error("(file)", "not found");
      return std::nullopt;
    }
    auto text = Files::ReadAll(file_);
    if (!text) {
      // The reader names the path first; the line names it already.
      std::string why = text.Error();
      if (why.rfind(file_ + ": ", 0) == 0) why.erase(0, file_.size() + 2);
      Error("(file)", "cannot be read: " + why);
      return std::nullopt;
    }
    // A hostile file must not take the parser or a later walk down with it.
    if (auto at = FindShapeFault(*text, ContentLoader::kMaxNesting)) {
      Error(json_detail::LineColumn(*text, at->at),
            "nested deeper than " + std::to_string(ContentLoader::kMaxNesting) + " levels");
      return std::nullopt;
    }
    JsonFault fault;
    Result<Json> parsed = ParseJsonStrict<Json>(*text, &fault);
    if (!parsed) {
      Error(fault.where, fault.what);
      return std::nullopt;
    }
    return std::move(parsed).Value();
  }

  // An object whose members are all among `allowed`: a misspelt member would otherwise be
  // silently ignored.
  bool Object(const Json& j, const std::string& where, std::initializer_list<const char*> allowed) {
    if (!j.is_object()) {
      Error(where, "must be an object, not " + Describe(j));
      return false;
    }
    for (auto it = j.begin(); it != j.end(); ++it) {
      const bool known =
          std::any_of(allowed.begin(), allowed.end(), [&](const char* a) { return it.key() == a; });
      if (!known) Error(Key(where, ClipText(it.key()).c_str()), "unknown member");
    }
    return true;
  }

  const Json* Member(const Json& object, const char* key, const std::string& where, bool required) {
    auto it = object.find(key);
    if (it == object.end()) {
      if (required) Error(Key(where, key), "missing");
      return nullptr;
    }
    return &*it;
  }

  const Json* Array(const Json& object, const char* key, const std::string& where, bool required) {
    const Json* v = Member(object, key, where, required);
    if (v && !v->is_array()) {
      Error(Key(where, key), "must be an array, not " + Describe(*v));
      return nullptr;
    }
    return v;
  }

  std::optional<int> Int(const Json& v, const std::string& where, int min, int max) {
    const std::string range = "a whole number from " + std::to_string(min) + " to " + std::to_string(max);
    if (!v.is_number_integer()) {
      Error(where, "must be " + range + ", not " + Describe(v));
      return std::nullopt;
    }
    const bool inRange = v.is_number_unsigned() ? v.get<uint64_t>() <= static_cast<uint64_t>(max) &&
                                                      static_cast<int64_t>(v.get<uint64_t>()) >= min
                                                : v.get<int64_t>() >= min && v.get<int64_t>() <= max;
    if (!inRange) {
      Error(where, "must be " + range + ", not " + Describe(v));
      return std::nullopt;
    }
    return static_cast<int>(v.get<int64_t>());
  }

  std::optional<float> Number(const Json& v, const std::string& where, float min, float max) {
    if (!v.is_number()) {
      Error(where, "must be a number, not " + Describe(v));
      return std::nullopt;
    }
    const double d = v.get<double>();
    if (!std::isfinite(d) || d < min || d > max) {
      Error(where, "must be a number from " + Limit(min) + " to " + Limit(max) + ", not " + Describe(v));
      return std::nullopt;
    }
    return static_cast<float>(d);
  }

  std::optional<Vec2> Point(const Json& v, const std::string& where) {
    if (!v.is_array() || v.size() != 2) {
      Error(where, "must be a point [x, y], not " + Describe(v));
      return std::nullopt;
    }
    constexpr float kMax = ContentLoader::kMaxCoordinate;
    auto x = Number(v[0], At(where, 0), -kMax, kMax);
    auto y = Number(v[1], At(where, 1), -kMax, kMax);
    if (!x || !y) return std::nullopt;
    return Vec2(*x, *y);
  }

  std::optional<std::string> String(const Json& v, const std::string& where) {
    if (!v.is_string() || v.get<std::string>().empty()) {
      Error(where, "must be a non-empty string, not " + Describe(v));
      return std::nullopt;
    }
    return v.get<std::string>();
  }

  // A kind by name ("Red") or by number (1).
  template <class E>
  std::optional<E> Kind(const Json& v, const std::string& where, const char* what,
                        std::optional<E> (*fromName)(std::string_view),
                        std::optional<E> (*fromValue)(int64_t)) {
    std::optional<E> kind;
    if (v.is_string()) {
      kind = fromName(v.get<std::string>());
    } else if (v.is_number_integer()) {
      kind = v.is_number_unsigned() &&
                     v.get<uint64_t>() > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())
                 ? std::nullopt
                 : fromValue(v.get<int64_t>());
    } else {
      Error(where, std::string("must be a ") + what + " name or number, not " + Describe(v));
      return std::nullopt;
    }
    if (!kind) Error(where, std::string("unknown ") + what + " " + Describe(v));
    return kind;
  }

 private:
  std::string file_;
  std::vector<std::string>& errors_;
  std::vector<std::string>* warnings_;
  size_t count_ = 0;
};

inline std::string Join(const std::string& dir, const std::string& relative) {
  if (dir.empty()) return relative;
  return dir.back() == '/' ? dir + relative : dir + "/" + relative;
}

// What a level file says about the maps and the catalogue, checked once every file is read.
struct ColourUse {
  BubbleType type;
  std::string where;
};

// A map template from its file; none when it has faults (each reported).
std::shared_ptr<MapTemplate> ReadMap(Checker& c, const std::string& expectedId);
// The shares of the moves that earn two and three stars (levels.json's default, or a level's own).
std::optional<StarThresholds> ReadStars(Checker& c, const Json& j, const std::string& where,
                                        StarThresholds base);
// One entry of levels.json, against the maps already read; the colours its recipes use go to
// `uses` for the catalogue's check.
std::optional<AuthoredLevel> ReadLevel(Checker& c, const Json& j, const std::string& where,
                                       const AuthoredContent& content, const std::set<std::string>& mapFiles,
                                       std::vector<ColourUse>& uses);
// tips.json, against the levels already read.
void ReadTips(Checker& c, const Json& j, AuthoredContent& content);
// difficulty.json, against the levels already read.
void ReadDifficulty(Checker& c, const Json& j, AuthoredContent& content);

}  // namespace fw::content_reading
