/*
 * Turns a recorded play into replay text and back, and computes the digests that tell whether two
 * runs or two content folders are alike. ParseReplay refuses text at the first broken rule and
 * fills one ReplayData through the helpers above it; WriteReplay lays the same members out in a
 * fixed order. ReadPlayerFiles and GrowingFileEnds capture a data folder's state, and
 * DigestRunFiles later digests that folder, counting only what was added to the growing log.
 * Fnv1a64 and DigestHex underlie the digests, and IsPlayerFileName decides which names count, both
 * in a folder and in a replay.
 */
#include "replay/ReplayFile.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <nlohmann/json.hpp>

#include "platform/Json.h"
#include "platform/Storage.h"

namespace fw {
namespace fs = std::filesystem;
using Json = nlohmann::json;
using OrderedJson = nlohmann::ordered_json;

namespace {

// PlayerFileDigest digests this file by its parsed content instead of its raw text.
constexpr const char* kNotificationsFile = "notifications.json";
// This log is never kept in a replay's starting files. A run is judged only by the bytes appended
// to it, so its length must be noted before the run starts.
constexpr const char* kServiceLogFile = "analytics.jsonl";
constexpr int kMaxNesting = 8;  // the deepest member is check.files' values, at depth 3

// nlohmann's parser recurses once per nesting level: a damaged file of a million '[' would
// take the stack with it, so the depth is measured before parsing.
bool NestsTooDeep(std::string_view text) {
  int depth = 0;
  // Brackets inside strings are not counted, because a replay's "files" member holds whole files
  // as strings, and their text may be full of brackets that cost the parser no recursion.
  bool inString = false, escaped = false;
  for (char c : text) {
    if (inString) {
      // The character after a backslash is passed over, so \" does not end the string, while in
      // \\" the second backslash is the escaped one and the quote does end it.
      if (escaped)
        escaped = false;
      else if (c == '\\')
        escaped = true;
      else if (c == '"')
        inString = false;
      continue;
    }
    if (c == '"')
      inString = true;
    else if (c == '[' || c == '{') {
      // Depth 8 passes and the ninth bracket open at once stops the scan.
      if (++depth > kMaxNesting) return true;
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
  return false;
}

// Takes exactly the form DigestHex writes: 16 digits, lower case only, so a digest has a single
// spelling. On false, out may already hold part of the value, so callers must give up on it.
bool ParseHex(const Json& j, uint64_t& out) {
  if (!j.is_string()) return false;
  const std::string& s = j.get_ref<const std::string&>();
  if (s.size() != 16) return false;
  out = 0;
  for (char c : s) {
    int v;
    if (c >= '0' && c <= '9')
      v = c - '0';
    else if (c >= 'a' && c <= 'f')
      v = c - 'a' + 10;
    else
      return false;
    // Each digit moves the earlier ones up four bits: ...1f gives 1, then 1 << 4 | 15 = 31.
    // Sixteen digits fill the 64 bits exactly, so nothing is shifted out.
    out = out << 4 | static_cast<uint64_t>(v);
  }
  return true;
}

// Accepts whole numbers only: 3.0 and 1e3 are floating point to the JSON library and are refused,
// as are negative numbers. A value above max is still stored in out before false is returned.
bool ParseUnsigned(const Json& j, uint64_t max, uint64_t& out) {
  if (j.is_number_unsigned())
    out = j.get<uint64_t>();
  else if (j.is_number_integer() && j.get<int64_t>() >= 0)
    out = static_cast<uint64_t>(j.get<int64_t>());
  else
    return false;
  return out <= max;
}

// All of the listed members and no other: a member the reader does not know is a damaged file
// or a later format, never something to pass over.
Result<void> OnlyMembers(const Json& j, std::initializer_list<const char*> names, const std::string& where) {
  // Missing members are looked for first. Callers rely on this: operator[] on a const Json needs
  // the key to exist, so they index members only after this check has passed.
  for (const char* n : names)
    if (!j.contains(n)) return Fail(where + ": the member \"" + n + "\" is missing");
  for (const auto& item : j.items()) {
    const std::string& key = item.key();
    if (std::find_if(names.begin(), names.end(), [&](const char* n) { return key == n; }) == names.end())
      return Fail(where + ": unknown member \"" + key + "\"");
  }
  return {};
}

// Needs r.width and r.height already set, since positions are checked against the window. It
// checks the events' order among themselves; whether they fit within the run's length is left to
// ParseReplay.
Result<void> ParseEvents(const Json& j, ReplayData& r) {
  if (!j.is_array()) return Fail("events: not an array");
  if (j.size() > ReplayData::kMaxEvents)
    return Fail("events: " + std::to_string(j.size()) + " events, more than " +
                std::to_string(ReplayData::kMaxEvents));
  r.events.reserve(j.size());
  // The pointer starts up, so the first event must be a press. Press, move, release is down true,
  // true, false; a second release after that is refused. A run may end with the pointer still
  // held.
  bool held = false;
  uint64_t lastFrame = 0;
  for (size_t i = 0; i < j.size(); ++i) {
    const Json& e = j[i];
    const std::string where = "events[" + std::to_string(i) + "]";
    if (!e.is_object()) return Fail(where + ": not an object");
    if (auto ok = OnlyMembers(e, {"frame", "down", "x", "y"}, where); !ok) return Fail(ok.Error());
    ReplayEvent ev;
    if (!ParseUnsigned(e["frame"], ReplayData::kMaxFrames, ev.frame) || ev.frame == 0)
      return Fail(where + ".frame: not a frame number from 1 to " + std::to_string(ReplayData::kMaxFrames));
    // The pointer takes one transition or move a frame, so two events never share one.
    if (ev.frame <= lastFrame)
      return Fail(where + ".frame: " + std::to_string(ev.frame) + " is not after the frame before");
    if (!e["down"].is_boolean()) return Fail(where + ".down: not true or false");
    ev.down = e["down"].get<bool>();
    // A "down" while the pointer is down is the held pointer moved (a drag).
    if (!ev.down && !held) return Fail(where + ".down: a release while the pointer is up");
    for (const char* axis : {"x", "y"}) {
      const Json& v = e[axis];
      // Both ends are allowed: in a window 800 wide, x may be 0 or 800, but not 800.5. The test is
      // made on the double, before it is narrowed to float.
      const double limit = axis[0] == 'x' ? r.width : r.height;
      if (!v.is_number() || !std::isfinite(v.get<double>()) || v.get<double>() < 0 || v.get<double>() > limit)
        return Fail(where + "." + axis + ": not a number from 0 to " +
                    std::to_string(static_cast<int>(limit)) + " (the window)");
    }
    ev.x = static_cast<float>(e["x"].get<double>());
    ev.y = static_cast<float>(e["y"].get<double>());
    held = ev.down;
    lastFrame = ev.frame;
    r.events.push_back(ev);
  }
  return {};
}

// Needs r.check.frames already set, so ParseCheck must run first. Frames may repeat but not go
// back: 0, 0, 5 is accepted and 5, 4 is refused. Two changes in a row to the same state are
// accepted too.
Result<void> ParseFocus(const Json& j, ReplayData& r) {
  if (!j.is_array()) return Fail("focus: not an array");
  if (j.size() > ReplayData::kMaxEvents)
    return Fail("focus: " + std::to_string(j.size()) + " changes, more than " +
                std::to_string(ReplayData::kMaxEvents));
  r.focus.reserve(j.size());
  uint64_t lastFrame = 0;
  for (size_t i = 0; i < j.size(); ++i) {
    const Json& e = j[i];
    const std::string where = "focus[" + std::to_string(i) + "]";
    if (!e.is_object()) return Fail(where + ": not an object");
    if (auto ok = OnlyMembers(e, {"frame", "focused"}, where); !ok) return Fail(ok.Error());
    ReplayFocus f;
    // Frame 0: before the first frame ran. Several changes may come between two frames.
    if (!ParseUnsigned(e["frame"], ReplayData::kMaxFrames, f.frame))
      return Fail(where + ".frame: not a frame number from 0 to " + std::to_string(ReplayData::kMaxFrames));
    if (f.frame < lastFrame)
      return Fail(where + ".frame: " + std::to_string(f.frame) + " is before the frame before");
    if (f.frame > r.check.frames)
      return Fail(where + ".frame: " + std::to_string(f.frame) + " comes after the run's end (check.frames " +
                  std::to_string(r.check.frames) + ")");
    if (!e["focused"].is_boolean()) return Fail(where + ".focused: not true or false");
    f.focused = e["focused"].get<bool>();
    lastFrame = f.frame;
    r.focus.push_back(f);
  }
  return {};
}

// The name is checked before anything is stored, so a replay can name only plain files without a
// folder part. The size limit counts the bytes of the decoded string, not its escaped form in the
// JSON.
Result<void> ParseFiles(const Json& j, ReplayData& r) {
  if (!j.is_object()) return Fail("files: not an object");
  if (j.size() > ReplayData::kMaxPlayerFiles)
    return Fail("files: more than " + std::to_string(ReplayData::kMaxPlayerFiles) + " files");
  for (const auto& [name, text] : j.items()) {
    if (!IsPlayerFileName(name)) return Fail("files: \"" + name + "\" is not the name of a player file");
    if (!text.is_string()) return Fail("files." + name + ": not a string");
    if (text.get_ref<const std::string&>().size() > ReplayData::kMaxPlayerFileBytes)
      return Fail("files." + name + ": longer than " + std::to_string(ReplayData::kMaxPlayerFileBytes) +
                  " bytes");
    r.files[name] = text.get<std::string>();
  }
  return {};
}

// Reads what the run should end with. ParseFocus and the last test in ParseReplay compare against
// the frame count set here.
Result<void> ParseCheck(const Json& j, ReplayData& r) {
  if (!j.is_object()) return Fail("check: not an object");
  if (auto ok = OnlyMembers(j, {"frames", "log", "files"}, "check"); !ok) return Fail(ok.Error());
  if (!ParseUnsigned(j["frames"], ReplayData::kMaxFrames, r.check.frames))
    return Fail("check.frames: not a frame count from 0 to " + std::to_string(ReplayData::kMaxFrames));
  const Json& log = j["log"];
  if (!log.is_array()) return Fail("check.log: not an array");
  if (log.size() > ReplayData::kMaxLogLines)
    return Fail("check.log: more than " + std::to_string(ReplayData::kMaxLogLines) + " lines");
  // Sized up front so that each digest is parsed straight into its place; the order of the lines
  // is kept.
  r.check.log.resize(log.size());
  for (size_t i = 0; i < log.size(); ++i)
    if (!ParseHex(log[i], r.check.log[i]))
      return Fail("check.log[" + std::to_string(i) + "]: not 16 hex digits");
  const Json& files = j["files"];
  if (!files.is_object()) return Fail("check.files: not an object");
  if (files.size() > ReplayData::kMaxPlayerFiles)
    return Fail("check.files: more than " + std::to_string(ReplayData::kMaxPlayerFiles) + " files");
  for (const auto& [name, digest] : files.items()) {
    if (!IsPlayerFileName(name))
      return Fail("check.files: \"" + name + "\" is not the name of a player file");
    // The subscript creates the entry that ParseHex then fills. A failure leaves a half-read entry
    // behind, which does no harm because ParseReplay then returns an error and drops r.
    if (!ParseHex(digest, r.check.files[name])) return Fail("check.files." + name + ": not 16 hex digits");
  }
  return {};
}

// The JSON library throws a type_error when asked to write a string that is not valid UTF-8, so a
// trial dump serves as the test. WriteReplay would throw on the same text.
bool IsUtf8Text(const std::string& text) {
  try {
    (void)Json(text).dump();
    return true;
  } catch (const Json::type_error&) {
    return false;
  }
}

}  // namespace

// The checks run from cheap to costly: size, nesting, then parsing. After that the order of the
// members matters: the window comes before the events, and check before the focus, because the
// later parsers read what the earlier ones stored.
Result<ReplayData> ParseReplay(std::string_view text) {
  if (text.size() > ReplayData::kMaxFileBytes)
    return Fail("longer than " + std::to_string(ReplayData::kMaxFileBytes) + " bytes");
  if (NestsTooDeep(text)) return Fail("not a replay: nested deeper than any replay is");
  // Read as every file of the game is: a member named twice is a damaged replay, since which of
  // the two was meant is unknown.
  JsonFault fault;
  Result<Json> parsed = ParseJsonStrict<Json>(text, &fault);
  if (!parsed) return Fail(fault.repeatedKey.empty() ? "not valid JSON" : fault.where + ": " + fault.what);
  const Json& j = *parsed;
  if (!j.is_object()) return Fail("not a JSON object");
  ReplayData r;
  // The format first: a later format may have other members, and saying so is the better message.
  if (!j.contains("format")) return Fail("the member \"format\" is missing");
  if (!j["format"].is_number_integer()) return Fail("format: not a whole number");
  if (j["format"].get<int64_t>() != ReplayData::kFormat)
    return Fail("format " + j["format"].dump() + " is not one this game reads (it reads " +
                std::to_string(ReplayData::kFormat) + ")");
  // The focus is there only when the window's focus changed while the run was recorded.
  if (auto ok =
          j.contains("focus")
              ? OnlyMembers(
                    j, {"format", "game", "content", "seed", "window", "files", "events", "focus", "check"},
                    "replay")
              : OnlyMembers(j, {"format", "game", "content", "seed", "window", "files", "events", "check"},
                            "replay");
      !ok)
    return Fail(ok.Error());
  if (!j["game"].is_string() || j["game"].get_ref<const std::string&>().empty() ||
      j["game"].get_ref<const std::string&>().size() > 64)
    return Fail("game: not a version string");
  r.game = j["game"].get<std::string>();
  // The content digest is parsed only to prove its form; the text itself is kept, since ReplayData
  // holds it as a string.
  uint64_t ignored;
  if (!ParseHex(j["content"], ignored)) return Fail("content: not 16 hex digits");
  r.content = j["content"].get<std::string>();
  // With this maximum no size is refused, so only the type and the sign are tested: the full
  // 64-bit range is a valid seed.
  if (!ParseUnsigned(j["seed"], UINT64_MAX, r.seed)) return Fail("seed: not a whole number from 0");
  const Json& window = j["window"];
  uint64_t w = 0, h = 0;
  // The order of the tests matters: the elements are indexed only once the array is known to hold
  // two, and w and h are compared with the minimum only after they were read.
  if (!window.is_array() || window.size() != 2 || !ParseUnsigned(window[0], ReplayData::kMaxSide, w) ||
      !ParseUnsigned(window[1], ReplayData::kMaxSide, h) || w < ReplayData::kMinSide ||
      h < ReplayData::kMinSide)
    return Fail("window: not [width, height] between " + std::to_string(ReplayData::kMinSide) + " and " +
                std::to_string(ReplayData::kMaxSide) + " pixels");
  r.width = static_cast<int>(w);
  r.height = static_cast<int>(h);
  if (auto ok = ParseFiles(j["files"], r); !ok) return Fail(ok.Error());
  if (auto ok = ParseCheck(j["check"], r); !ok) return Fail(ok.Error());
  if (auto ok = ParseEvents(j["events"], r); !ok) return Fail(ok.Error());
  if (j.contains("focus"))
    if (auto ok = ParseFocus(j["focus"], r); !ok) return Fail(ok.Error());
  // ParseEvents has made sure that frames strictly rise, so testing the last event covers all of
  // them. An event on the final frame itself is accepted.
  if (!r.events.empty() && r.events.back().frame > r.check.frames)
    return Fail("events: the last event, at frame " + std::to_string(r.events.back().frame) +
                ", comes after the run's end (check.frames " + std::to_string(r.check.frames) + ")");
  return r;
}

// Expects file texts in UTF-8, which ReadPlayerFiles makes sure of; the JSON library throws on
// others. OrderedJson keeps the members in the order they are added here, where the plain Json
// type would sort them.
std::string WriteReplay(const ReplayData& r) {
  OrderedJson files = OrderedJson::object();
  for (const auto& [name, text] : r.files) files[name] = text;
  OrderedJson events = OrderedJson::array();
  // Each event goes through EventLine, so a replay and a file of event lines spell an event the
  // same way. The parser passes over the newline at the end.
  for (const ReplayEvent& e : r.events) events.push_back(OrderedJson::parse(EventLine(e)));
  OrderedJson log = OrderedJson::array();
  for (uint64_t d : r.check.log) log.push_back(DigestHex(d));
  OrderedJson endFiles = OrderedJson::object();
  for (const auto& [name, digest] : r.check.files) endFiles[name] = DigestHex(digest);
  OrderedJson j;
  j["format"] = r.format;
  j["game"] = r.game;
  j["content"] = r.content;
  j["seed"] = r.seed;
  // Two plain numbers in braces become an array, [width, height]; the braces further down hold
  // pairs that start with a string and so become objects.
  j["window"] = {r.width, r.height};
  j["files"] = std::move(files);
  j["events"] = std::move(events);
  // Left out when empty, not written as []. ParseReplay accepts a replay either with or without
  // this member.
  if (!r.focus.empty()) {
    OrderedJson focus = OrderedJson::array();
    for (const ReplayFocus& f : r.focus)
      focus.push_back(OrderedJson{{"frame", f.frame}, {"focused", f.focused}});
    j["focus"] = std::move(focus);
  }
  j["check"] = {{"frames", r.check.frames}, {"log", std::move(log)}, {"files", std::move(endFiles)}};
  // One event or digest a line: a replay stays readable and a change to one shows as one line.
  std::string out = "{\n";
  bool first = true;
  for (const auto& [key, value] : j.items()) {
    out += first ? "" : ",\n";
    first = false;
    out += "  " + OrderedJson(key).dump() + ": ";
    if (key == "events" || key == "focus" || key == "check") {
      if (value.is_array()) {
        out += value.empty() ? "[]" : "[\n";
        // The last item closes the array instead of adding a comma, which is why the empty array
        // is handled separately above: this loop would never close it.
        for (size_t i = 0; i < value.size(); ++i)
          out += "    " + value[i].dump() + (i + 1 < value.size() ? ",\n" : "\n  ]");
      } else {
        std::string nested = value.dump(2);
        // The nested text was indented as if it stood alone, so each of its lines after the first
        // is moved in by two. Newlines within strings are escaped as \n in a dump, so the ones
        // found here are only layout.
        for (size_t at = nested.find('\n'); at != std::string::npos; at = nested.find('\n', at + 1))
          nested.insert(at + 1, "  ");
        out += nested;
      }
    } else {
      // The remaining members stay on one line each, the player files with their whole text
      // included.
      out += value.dump();
    }
  }
  return out + "\n}\n";
}

// Gives one event as a complete line, such as {"frame":12,"down":true,"x":10.0,"y":20.5}. The
// newline marks it as whole: ReadEventLines drops a last line without one. Coordinates survive the
// trip, as a float widens to double exactly and is written with enough digits to get it back.
std::string EventLine(const ReplayEvent& e) {
  return OrderedJson{{"frame", e.frame}, {"down", e.down}, {"x", e.x}, {"y", e.y}}.dump() + "\n";
}

// Returns the events up to the first line that is cut short or malformed, and nothing after it, so
// the result is an unbroken beginning of the play. Only the shape of a line is checked here; frame
// order and window limits are tested by ParseEvents.
std::vector<ReplayEvent> ReadEventLines(std::string_view text) {
  std::vector<ReplayEvent> out;
  size_t at = 0;
  while (at < text.size()) {
    const size_t end = text.find('\n', at);
    if (end == std::string_view::npos) break;         // a line without its end was cut short
    if (out.size() >= ReplayData::kMaxEvents) break;  // as many as a replay takes
    const Result<Json> line = ParseJsonStrict<Json>(text.substr(at, end - at));
    at = end + 1;
    if (!line) break;
    const Json& j = *line;
    if (!j.is_object() || !j.contains("frame") || !j["frame"].is_number_unsigned() || !j.contains("down") ||
        !j["down"].is_boolean() || !j.contains("x") || !j["x"].is_number() || !j.contains("y") ||
        !j["y"].is_number())
      break;
    out.push_back(
        {j["frame"].get<uint64_t>(), j["down"].get<bool>(), j["x"].get<float>(), j["y"].get<float>()});
  }
  return out;
}

// Continues from the hash given, so data may come in pieces: hashing "ab" and then "c" equals
// hashing "abc", and empty data returns the hash unchanged. The product wraps at 64 bits, as
// FNV-1a intends. The bytes must be unsigned: a negative char would flip the upper bits as well.
uint64_t Fnv1a64(std::string_view data, uint64_t hash) {
  for (unsigned char c : data) {
    hash ^= c;
    hash *= 0x100000001b3ull;
  }
  return hash;
}

std::string DigestHex(uint64_t digest) {
  static const char* kDigits = "0123456789abcdef";
  std::string s(16, '0');
  // Filled from the last digit backwards, with leading zeros kept: 31 gives fourteen zeros and
  // then 1f. ParseHex depends on the fixed width.
  for (int i = 15; i >= 0; --i, digest >>= 4) s[static_cast<size_t>(i)] = kDigits[digest & 0xf];
  return s;
}

// Digests every regular file under the folder except .md files and the top-level "proofs" folder.
// Any error while listing or reading fails the whole digest, since a partial one would look like
// other content.
Result<std::string> ContentDigest(const std::string& dir) {
  std::error_code ec;
  std::vector<std::string> names;
  for (fs::recursive_directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    // The levels' proofs are replays of this content, not what a play reads: a proof added
    // must not turn every replay recorded before it into one of other content.
    if (it.depth() == 0 && it->path().filename() == "proofs" && it->is_directory(ec)) {
      // Keeps the iterator from entering the folder; without it, continue would skip only the
      // folder's own entry and its files would still be listed.
      it.disable_recursion_pending();
      continue;
    }
    if (it->is_regular_file(ec) && it->path().extension() != ".md")
      names.push_back(fs::relative(it->path(), dir, ec).generic_string());
  }
  if (ec) return Fail(dir + ": " + ec.message());
  // Directory order is not specified and may differ between machines, so the names are sorted.
  // They are relative and written with forward slashes, so the folder's own place does not affect
  // the digest either.
  std::sort(names.begin(), names.end());
  uint64_t hash = Fnv1a64("");
  for (const std::string& name : names) {
    const auto bytes = Files::ReadAll((fs::path(dir) / name).string());
    if (!bytes) return Fail(bytes.Error());
    // The name and the length go in before the bytes, so no two folders run together alike.
    hash = Fnv1a64(name, hash);
    // The length must be given: the bare literal would be taken as an empty string and add
    // nothing. A file "a" holding "hi" goes in as a, NUL, 2, NUL, hi.
    hash = Fnv1a64(std::string_view("\0", 1), hash);
    hash = Fnv1a64(std::to_string(bytes->size()), hash);
    hash = Fnv1a64(std::string_view("\0", 1), hash);
    hash = Fnv1a64(*bytes, hash);
  }
  return DigestHex(hash);
}

// Used both for names found in a folder and for names read from a replay. No slash is allowed and
// no leading dot, so a name cannot point to another folder, and ".json" alone is refused.
bool IsPlayerFileName(std::string_view name) {
  if (name.empty() || name.size() > 64 || name.front() == '.') return false;
  for (char c : name)
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '_' || c == '-')) return false;
  const auto endsWith = [&](std::string_view s) {
    return name.size() >= s.size() && name.substr(name.size() - s.size()) == s;
  };
  // Looked for anywhere in the name, not only at its end: "save.damaged.json" has an accepted
  // ending and is refused here.
  if (name.find(".damaged") != std::string_view::npos || name.find(".tmp") != std::string_view::npos)
    return false;
  return endsWith(".json") || endsWith(".jsonl");
}

// Applies the same limits on names, sizes and count as ParseFiles, so what is gathered here can be
// read back from a replay. One file that breaks a limit fails the whole call; leaving it out would
// give a replay with another starting state.
Result<std::map<std::string, std::string>> ReadPlayerFiles(const std::string& dataDir) {
  std::map<std::string, std::string> out;
  std::error_code ec;
  for (fs::directory_iterator it(dataDir, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (!IsPlayerFileName(name) || GrowsWithPlay(name) || !it->is_regular_file(ec)) continue;
    auto text = Files::ReadAll(it->path().string());
    if (!text) return Fail(text.Error());
    if (text->size() > ReplayData::kMaxPlayerFileBytes)
      return Fail(it->path().string() + ": longer than a replay keeps (" +
                  std::to_string(ReplayData::kMaxPlayerFileBytes) + " bytes)");
    if (!IsUtf8Text(*text)) return Fail(it->path().string() + ": not UTF-8 text, so a replay cannot keep it");
    out[name] = std::move(*text);
  }
  // A folder that does not exist is no error: it gives an empty map, as for a player who has no
  // files yet. An existing folder that cannot be listed is one.
  if (ec && Files::IsDirectory(dataDir)) return Fail(dataDir + ": " + ec.message());
  if (out.size() > ReplayData::kMaxPlayerFiles)
    return Fail(dataDir + ": more player files than a replay keeps");
  return out;
}

bool GrowsWithPlay(std::string_view name) { return name == kServiceLogFile; }

// Call it before the run, and hand the result to DigestRunFiles afterwards. A log that does not
// exist yet gets no entry, which is read there as starting at 0.
std::map<std::string, int64_t> GrowingFileEnds(const std::string& dataDir) {
  std::map<std::string, int64_t> ends;
  std::error_code ec;
  const fs::path path = fs::path(dataDir) / kServiceLogFile;
  if (const auto size = fs::file_size(path, ec); !ec && fs::is_regular_file(path, ec))
    ends[kServiceLogFile] = static_cast<int64_t>(size);
  return ends;
}

Result<std::map<std::string, uint64_t>> DigestRunFiles(const std::string& dataDir,
                                                       const std::map<std::string, int64_t>& ends) {
  auto files = ReadPlayerFiles(dataDir);
  if (!files) return Fail(files.Error());
  std::map<std::string, uint64_t> digests = DigestPlayerFiles(*files);
  const std::string path = (fs::path(dataDir) / kServiceLogFile).string();
  std::error_code ec;
  if (!fs::is_regular_file(path, ec)) return digests;
  const auto end = ends.find(kServiceLogFile);
  // If the log was 1000 bytes long at the start and is 1300 now, only the last 300 are digested,
  // so what earlier runs logged does not matter.
  const int64_t from = end == ends.end() ? 0 : end->second;
  uint64_t hash = Fnv1a64("");
  bool added = false;
  const Result<void> read = Files::ReadFrom(path, from, [&](std::string_view bytes) {
    // The bytes may come in several pieces; since the hash carries on from one to the next, where
    // they are split does not change the digest.
    hash = Fnv1a64(bytes, hash);
    added = true;
  });
  if (!read) return Fail(read.Error());
  // A file the run added nothing to is as if it were not there, as in a folder it started without.
  if (added) digests[kServiceLogFile] = hash;
  return digests;
}

// For the notifications file, two texts that differ only in the records' "due" values, in spacing
// or in member order get the same digest. [{"id":1,"due":5}] and [{"due":9, "id":1}] are both
// hashed as [{"id":1}].
uint64_t PlayerFileDigest(const std::string& name, const std::string& text) {
  if (name == kNotificationsFile) {
    Json j;
    // Text that is too deep or does not parse leaves j null. It then fails the array test below
    // and is digested as raw text, so a damaged file still gets a digest and no error.
    if (!FindShapeFault(text, kMaxNesting))
      if (Result<Json> parsed = ParseJsonStrict<Json>(text)) j = std::move(*parsed);
    if (j.is_array()) {
      for (Json& record : j)
        if (record.is_object()) record.erase("due");
      return Fnv1a64(j.dump());
    }
  }
  return Fnv1a64(text);
}

std::map<std::string, uint64_t> DigestPlayerFiles(const std::map<std::string, std::string>& files) {
  std::map<std::string, uint64_t> out;
  for (const auto& [name, text] : files) out[name] = PlayerFileDigest(name, text);
  return out;
}

}  // namespace fw
