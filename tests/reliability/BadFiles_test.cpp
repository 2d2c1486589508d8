// Damaged files through the real binary: every damaged form of the player's files and of the
// authored content gives its documented outcome, never a crash or a hang. Content: one
// "content error: <file>: ..." line per fault and exit 2. The player's files: the damaged
// file is kept aside as <file>.damaged, untouched, and the game starts afresh and plays on.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "reliability/GameProcess.h"
#include "support/TempDir.h"
#include "support/TestContent.h"

namespace fw::reliability {
namespace {

namespace fs = std::filesystem;

#if defined(__SANITIZE_ADDRESS__)
// GCC announces AddressSanitizer with the macro __SANITIZE_ADDRESS__, clang through __has_feature.
// The second test is nested rather than joined with &&, because a preprocessor without
// __has_feature could not parse the call even after a false defined(). The constant decides
// whether the runs below get an address space limit; AddressSanitizer reserves far more than 2 GiB
// of shadow space, so a limited run could not start.
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

// The outcome picks the branch of checks at the end of BadFile's test. kKeptAside and
// kKeptReadable share that branch up to the comparison with Row::kept; past it, the fresh start
// checks run for kKeptAside alone.
enum class Outcome {
  kContentError,    // exit 2, a content error naming the file
  kContentWarning,  // exit 0, a content warning naming the file, and the game plays
  kKeptAside,       // exit 0, the file moved aside untouched, a fresh start
  kKeptReadable,    // exit 0, the file moved aside untouched, what could be read of it written back
  kReadAsIs,        // exit 0, the file is read as it stands (values no part of the game trusts blindly)
};

// A new target needs a case in FileName, Valid and Deep, a place in IsContent if it is authored
// content, and a place in needsGameScene if the game reads it late.
enum class Target {
  kUserData,
  kPreferences,
  kNotifications,
  kLevels,
  kMap,
  kCatalogue,
  kStars,
  kSettings,
  kScores,
  kBoosters
};

// The path is relative to the folder the row damages, the content copy or the data folder, and
// also serves as the first part of the test's name.
const char* FileName(Target t) {
  switch (t) {
    case Target::kUserData:
      return "UserData.json";
    case Target::kPreferences:
      return "preferences.json";
    case Target::kNotifications:
      return "notifications.json";
    case Target::kLevels:
      return "levels.json";
    case Target::kMap:
      return "maps/basin.json";
    case Target::kCatalogue:
      return "bubbles.json";
    case Target::kStars:
      return "stars.json";
    case Target::kSettings:
      return "settings.json";
    case Target::kScores:
      return "scores.json";
    case Target::kBoosters:
      return "boosters.json";
  }
  // The switch has no default, so a compiler can warn when an enumerator is left out; this return
  // keeps the function defined for a value outside the enum.
  return "";
}

// Three things hang on this answer: which folder holds the damaged file, whether the run gets its
// own copy of the content, and whether common damage is expected to end in a content error or in a
// file moved aside.
bool IsContent(Target t) { return t == Target::kLevels || t == Target::kMap || t == Target::kCatalogue; }

// What a damaged file holds; the other forms are set up instead of written: a directory, an
// unreadable file, a FIFO (with no writer: a read that waits on it never ends), a link to a
// device that never ends.
enum class Form { kText, kDirectory, kUnreadable, kFifo, kZeroLink, kRandomLink };

// Rows are filled by position, so a new member belongs at the end: one put in the middle would
// shift the values of the rows that reach past it. The members with defaults let a row stop at the
// last one it needs.
struct Row {
  Target target;
  const char* damage;
  Form form;
  // It is nullptr for the forms that are set up instead of written. The test calls it under
  // Form::kText alone, since calling an empty std::function throws.
  std::function<std::string(const std::string& valid)> text;  // from the file's valid text
  Outcome outcome;
  // An empty message is found at position 0 of whatever was printed, so the check for it passes.
  // For kReadAsIs a message that is not empty also switches on the check that the file is named.
  const char* message = "";  // part of standard error, besides the file's name
  // It is compared with the whole file byte for byte, so the order of the members and the absence
  // of blanks count too.
  const char* kept = "";     // kKeptReadable: the file written back
  int level = 0;             // the level the game then starts on (0: not checked)
  // It is written as UserData.json in the data folder after the damage, so a row that damages
  // UserData.json itself must leave it empty. A row that sets it also skips the check that a fresh
  // start plays level 1.
  const char* record = "";   // a record put beside the preferences
  // The content file the message names, when the fault shows only in how another file uses
  // the damaged one (a map that cannot be the bottom map of a level).
  const char* reportedIn = nullptr;
};

// The player's files are spelled out here, while the content comes from the source assets, so that
// content rows damage what is really shipped. The assets are read when a row's text is made, not
// when the table is built.
std::string Valid(Target t) {
  switch (t) {
    case Target::kUserData:
      return R"({"version":"1.0","lives":5,"levelDatas":[{"level":1,"state":2},{"level":2,"state":1}]})";
    case Target::kPreferences:
      return R"({"Level":2})";
    case Target::kNotifications:
      return R"([{"id":0,"due":"2030-01-01T00:00:00Z","title":"Fizzwhirl","message":"m","ticker":"Ticker",)"
             R"("sound":true,"vibrate":true,"light":true,"smallIcon":"heart","smallIconColor":[0,0.5,0,1],)"
             R"("largeIcon":"app_icon"}])";
    case Target::kLevels:
      return ReadText(std::string(FIZZ_SOURCE_ASSETS) + "/levels.json");
    case Target::kMap:
      return ReadText(std::string(FIZZ_SOURCE_ASSETS) + "/maps/basin.json");
    case Target::kCatalogue:
      return ReadText(std::string(FIZZ_SOURCE_ASSETS) + "/bubbles.json");
    case Target::kStars:
      return R"({"levels":[{"level":1,"stars":3},{"level":2,"stars":1}]})";
    case Target::kSettings:
      return R"({"sound":false,"allLevelsCardShown":false})";
    case Target::kScores:
      return R"({"levels":[{"level":1,"score":1230},{"level":2,"score":480}]})";
    case Target::kBoosters:
      return R"({"milestones":2,"blast":1,"shuffle":1})";
  }
  return "";
}

// The text is captured by value because the closure outlives the call: it stays in a Row until its
// test runs. The argument, the valid text, is ignored, which also lets SwapNumber take a Fixed
// closure as its replacement.
auto Fixed(std::string text) {
  return [text](const std::string&) { return text; };
}
// The length is rounded down. The valid preferences, {"Level":2}, are 11 bytes: a third gives
// 3.67, so 3 bytes remain, {"L, and two thirds give 7.33, so 7 remain, {"Level.
auto Cut(double fraction) {
  return [fraction](const std::string& v) {
    return v.substr(0, static_cast<size_t>(static_cast<double>(v.size()) * fraction));
  };
}
// Cuts the last byte that matters (a final line break would leave the text whole).
auto CutLast() {
  // The index found is that of the last byte that is not blank, and substr takes that many bytes,
  // which leaves out this byte and the blanks after it. In {"Level":2} the index is 10, so the
  // closing brace goes.
  return [](const std::string& v) { return v.substr(0, v.find_last_not_of(" \n\r\t")); };
}
// Replaces the first occurrence of `from` in the valid text.
auto Swap(std::string from, std::string to) {
  return [from, to](const std::string& v) {
    std::string s = v;
    const size_t at = s.find(from);
    // Without this failure a row whose text is no longer in the assets would run the game on
    // undamaged content. The closure runs inside the test body, so the failure lands on the row
    // that needs mending.
    if (at == std::string::npos) {
      ADD_FAILURE() << "the shipped content no longer holds " << from << "; the row damages nothing";
      return s;
    }
    s.replace(at, from.size(), to);
    return s;
  };
}
// Replaces the first number given to `member`, so that the row damages the shipped file whatever
// value the designers give that member.
// `occurrence` counts from 0: the second number given to `member` is occurrence 1.
auto SwapNumber(std::string member, std::function<std::string(const std::string& number)> to,
                int occurrence = 0) {
  return [member, to, occurrence](const std::string& v) {
    // The quotes around the name keep "level" from matching "levels". Group 1 holds the number
    // alone, so the name, the colon and the blanks after it survive the replacement.
    const std::regex number("\"" + member + "\":\\s*(-?[0-9][0-9.eE+-]*)");
    auto it = std::sregex_iterator(v.begin(), v.end(), number);
    // Stepping stops at the end iterator, because moving past it is undefined; too few matches
    // then reach the failure below. With occurrence 2 the iterator steps twice and stands on the
    // third match.
    for (int i = 0; i < occurrence && it != std::sregex_iterator(); ++i) ++it;
    if (it == std::sregex_iterator()) {
      ADD_FAILURE() << "the shipped content no longer gives " << member
                    << " a number; the row damages nothing";
      return v;
    }
    const std::smatch& m = *it;
    // The match holds iterators into v, so the change is made on a copy and v stays as it was
    // while m is read.
    std::string s = v;
    // Positions count from the start of v, for later matches too. With Quoted, a text "moves": 25
    // becomes "moves": "25"; with Fixed the old number is dropped and the given text stands in its
    // place.
    s.replace(static_cast<size_t>(m.position(1)), static_cast<size_t>(m.length(1)), to(m[1].str()));
    return s;
  };
}
// Changes the parsed file and writes it back, for damage that depends on what the file holds.
auto Edit(std::function<void(nlohmann::json&)> change) {
  return [change](const std::string& v) {
    // Content that does not parse throws here and fails the row. The parsed form holds one value
    // for a name, so rows that need a repeated member change the text with Swap instead. The dump
    // also sorts the members by name, while arrays keep their order.
    nlohmann::json j = nlohmann::json::parse(v);
    change(j);
    return j.dump(1);
  };
}
// The first level that `pick` accepts (the rows must not hang on a shipped level's number).
nlohmann::json& FirstLevel(nlohmann::json& levels, const std::function<bool(const nlohmann::json&)>& pick) {
  // The result is a reference into the parsed file, so a change made through it lands in the text
  // that Edit writes back.
  for (nlohmann::json& level : levels["levels"])
    if (pick(level)) return level;
  // ADD_FAILURE records the failure but does not leave the function, and a reference must still be
  // returned, so the first level stands in. The row then fails whatever the game does with it.
  ADD_FAILURE() << "the shipped levels hold no level the row needs";
  return levels["levels"][0];
}
// A goal's type may be written as a name or as a number, and both spellings are accepted.
// Comparing a JSON string with a number gives false rather than an error, so the two tests can
// stand side by side. A level without goals counts as having none.
bool HasDropGoal(const nlohmann::json& level) {
  for (const auto& g : level.value("goals", nlohmann::json::array()))
    if (g["type"] == "DropObject" || g["type"] == 20000) return true;
  return false;
}
std::string Quoted(const std::string& number) { return "\"" + number + "\""; }
// Nested 100000 deep where the file's main member is (the whole file for the notifications).
std::string Deep(Target t) {
  // The brackets are balanced, so the text is well-formed JSON of 200000 bytes, and what is wrong
  // with it is its depth and not a missing end.
  const std::string nest = std::string(100000, '[') + std::string(100000, ']');
  switch (t) {
    case Target::kUserData:
      return "{\"version\":\"1.0\",\"lives\":5,\"levelDatas\":" + nest + "}";
    case Target::kPreferences:
      return "{\"Level\":" + nest + "}";
    case Target::kNotifications:
      return nest;
    case Target::kLevels:
      return "{\"levels\":" + nest + "}";
    case Target::kMap:
      return "{\"id\":\"basin\",\"walls\":" + nest + "}";
    case Target::kCatalogue:
      return "{\"bubbles\":" + nest + "}";
    case Target::kStars:
      return "{\"levels\":" + nest + "}";
    case Target::kSettings:
      return "{\"sound\":" + nest + "}";
    case Target::kScores:
      return "{\"levels\":" + nest + "}";
    case Target::kBoosters:
      return "{\"blast\":" + nest + "}";
  }
  return nest;
}

// A row's place in this list ends its test's name, so putting a row in the middle renames the
// tests after it. The list is built when GoogleTest registers the tests; closures that make text
// run later, in the test.
std::vector<Row> Rows() {
  std::vector<Row> rows;
  // These five go through the full set of common damage. The stars, settings, scores and boosters
  // get a shorter set further down, and the catalogue has rows of its own.
  const Target all[] = {Target::kUserData, Target::kPreferences, Target::kNotifications, Target::kLevels,
                        Target::kMap};
  for (Target t : all) {
    const Outcome bad = IsContent(t) ? Outcome::kContentError : Outcome::kKeptAside;
    rows.push_back({t, "empty", Form::kText, Fixed(""), bad});
    rows.push_back({t, "truncated after one byte", Form::kText,
                    [](const std::string& v) { return v.substr(0, 1); }, bad});
    rows.push_back({t, "truncated at a third", Form::kText, Cut(1.0 / 3), bad});
    rows.push_back({t, "truncated at two thirds", Form::kText, Cut(2.0 / 3), bad});
    rows.push_back({t, "truncated before the last byte", Form::kText, CutLast(), bad});
    rows.push_back({t, "not JSON", Form::kText, Fixed("this is not JSON\n"), bad});
    // Content rows leave the message empty here, but the test still demands exit 2 and a content
    // error line naming the file.
    rows.push_back({t, "deeply nested", Form::kText, Fixed(Deep(t)), bad,
                    IsContent(t) ? "" : "nested deeper than 64 levels"});
    rows.push_back({t, "a directory in its place", Form::kDirectory, nullptr, bad});
    rows.push_back({t, "no read permission", Form::kUnreadable, nullptr, bad});
    rows.push_back({t, "a FIFO in its place", Form::kFifo, nullptr, bad, "is a FIFO, not a regular file"});
    rows.push_back({t, "a link to /dev/zero", Form::kZeroLink, nullptr, bad,
                    "is a character device, not a regular file"});
    rows.push_back({t, "a link to /dev/urandom", Form::kRandomLink, nullptr, bad, "is a character device"});
  }

  const Outcome aside = Outcome::kKeptAside, content = Outcome::kContentError, asIs = Outcome::kReadAsIs;
  const Form text = Form::kText;
  // The shape: an array where an object belongs (an object for the notifications' array).
  rows.push_back(
      {Target::kUserData, "an array, not an object", text, Fixed("[1,2,3]"), aside, "not a JSON object"});
  rows.push_back({Target::kPreferences, "an array, not an object", text, Fixed("[1,2,3]"), aside});
  rows.push_back({Target::kNotifications, "an object, not an array", text, Fixed(R"({"id":1})"), aside,
                  "not a JSON array"});
  rows.push_back(
      {Target::kLevels, "an array, not an object", text, Fixed("[1,2,3]"), content, "must be an object"});
  rows.push_back(
      {Target::kMap, "an array, not an object", text, Fixed("[1,2,3]"), content, "must be an object"});
  // Members of the wrong type.
  rows.push_back({Target::kUserData, "members of the wrong type", text,
                  Fixed(R"({"version":1,"lives":"five","levelDatas":{"level":1}})"), aside,
                  "is not a string"});
  rows.push_back({Target::kUserData, "an entry of the wrong type", text,
                  Fixed(R"({"version":"1.0","lives":5,"levelDatas":[{"level":"1","state":2}]})"), aside,
                  "\"level\" is not an integer"});
  // The one member cannot be read, so nothing is left to write back and the file is set aside with
  // a fresh start. With a good Level beside a bad member, as in the rows on "Other" below, the
  // outcome is kKeptReadable instead.
  rows.push_back({Target::kPreferences, "members of the wrong type", text, Fixed(R"({"Level":"3"})"), aside});
  rows.push_back({Target::kNotifications, "members of the wrong type", text, Fixed(R"([{"id":"1"}])"), aside,
                  "not a notification record"});
  // The first "moves" in the file is expected to be that of the first level, hence levels[0] in
  // the message. Quoted keeps the shipped digits and makes a string of them, so the type is the
  // sole change.
  rows.push_back({Target::kLevels, "members of the wrong type", text, SwapNumber("moves", Quoted), content,
                  "levels[0].moves"});
  rows.push_back(
      {Target::kMap, "members of the wrong type", text, SwapNumber("width", Quoted), content, "width"});
  // Huge numbers.
  rows.push_back({Target::kUserData, "a huge number", text,
                  Fixed(R"({"version":"1.0","lives":123456789012345678901234567890,"levelDatas":[]})"),
                  aside});
  rows.push_back({Target::kUserData, "a number past the double range", text,
                  Fixed(R"({"version":"1.0","lives":1e999,"levelDatas":[]})"), aside});
  // The number is 2^32. Cut down to 32 bits it would become 0, so the row holds only if the range
  // is checked before the value is narrowed.
  rows.push_back({Target::kUserData, "a level past the int range", text,
                  Fixed(R"({"version":"1.0","lives":5,"levelDatas":[{"level":4294967296,"state":2}]})"),
                  aside, "out of range"});
  rows.push_back({Target::kPreferences, "a huge number", text, Fixed(R"({"Level":99999999999})"), aside});
  // The number is 2^64 - 1, which the JSON library stores as unsigned; read as a signed 64-bit
  // value it would be -1. The check has to look at the value before such a conversion.
  rows.push_back({Target::kPreferences, "a number past the signed 64-bit range", text,
                  Fixed(R"({"Level":18446744073709551615})"), aside,
                  "\"Level\" is not an integer of the int range"});
  rows.push_back({Target::kNotifications, "a huge number", text, Fixed(R"([{"id":1e999}])"), aside});
  rows.push_back({Target::kLevels, "a huge number", text,
                  SwapNumber("moves", Fixed("123456789012345678901234567890")), content, "levels[0].moves"});
  rows.push_back(
      {Target::kMap, "a huge number", text, SwapNumber("width", Fixed("1e300")), content, "width"});
  // Negative counts; the stored level runs from 1 to 1000000, a record's levels up to 1000000.
  rows.push_back({Target::kUserData, "negative lives and state", text,
                  Fixed(R"({"version":"1.0","lives":-5,"levelDatas":[{"level":1,"state":-1}]})"), asIs});
  rows.push_back({Target::kUserData, "a negative level", text,
                  Fixed(R"({"version":"1.0","lives":5,"levelDatas":[{"level":-3,"state":1}]})"), asIs});
  // A member an entry lacks keeps the value of a new entry: read, said, and the file kept.
  rows.push_back({Target::kUserData, "an entry without its level", text,
                  Fixed(R"({"version":"1.0","lives":5,"levelDatas":[{"level":1,"state":2},{"state":1}]})"),
                  asIs, "an element of \"levelDatas\" has no \"level\"; it is kept as level 0"});
  // This value fits an int, so a check of the type alone would let it through; the refusal has to
  // come from the range of levels. One more than it would overflow.
  rows.push_back({Target::kUserData, "the largest int as a level", text,
                  Fixed(R"({"version":"1.0","lives":5,"levelDatas":[{"level":2147483647,"state":1}]})"),
                  aside, "member \"level\" is out of range"});
  // The same kind of value is treated differently in the two files: a negative level in the record
  // is read as it stands, as the row on level -3 above shows, while in the preferences it puts the
  // file aside.
  rows.push_back({Target::kPreferences, "a negative level", text, Fixed(R"({"Level":-4})"), aside,
                  "member \"Level\" is -4, out of the range 1 to 1000000"});
  rows.push_back({Target::kPreferences, "the largest int as the level", text,
                  Fixed(R"({"Level":2147483647})"), aside,
                  "member \"Level\" is 2147483647, out of the range 1 to 1000000", "", 1});
  // A key twice in one object: which was meant is unknown.
  rows.push_back(
      {Target::kUserData, "a key twice", text,
       Fixed(R"({"version":"1.0","lives":5,"levelDatas":[{"level":3,"state":2}],"levelDatas":[]})"), aside,
       "duplicate key \"levelDatas\""});
  rows.push_back({Target::kPreferences, "a key twice", text, Fixed(R"({"Level":3,"Level":5})"), aside,
                  "duplicate key \"Level\""});
  rows.push_back({Target::kNotifications, "a key twice", text, Fixed(R"([{"id":1,"id":2}])"), aside,
                  "duplicate key \"id\""});
  // One member that cannot be read costs only itself.
  const Outcome readable = Outcome::kKeptReadable;
  rows.push_back({Target::kPreferences, "one member of the wrong type", text,
                  Fixed(R"({"Level":3,"Other":"x"})"), readable, "member \"Other\" is not an integer",
                  R"({"Level":3})", 3});
  // The value 3.0 is a whole number in the wrong spelling. It still counts: the run is to start on
  // level 3, and the file is written back with the integer.
  rows.push_back({Target::kPreferences, "the level as 3.0", text, Fixed(R"({"Level":3.0})"), readable,
                  "member \"Level\" is not written as an integer", R"({"Level":3})", 3});
  // The preferences give no level here, so the start must come from the record: levels 1 to 7 have
  // state 2 and level 8 has state 1, and the run is expected on level 8 rather than on level 1.
  rows.push_back(
      {Target::kPreferences, "damaged, the record at level 8", text, Fixed("{\"Level\":"), aside,
       "not valid JSON", "", 8,
       R"({"version":"1.0","lives":5,"levelDatas":[{"level":1,"state":2},{"level":2,"state":2},)"
       R"({"level":3,"state":2},{"level":4,"state":2},{"level":5,"state":2},{"level":6,"state":2},)"
       R"({"level":7,"state":2},{"level":8,"state":1}]})"});
  rows.push_back(
      {Target::kUserData, "lives as 5.0", text,
       Fixed(R"({"version":"1.0","lives":5.0,"levelDatas":[{"level":1,"state":2},{"level":2,"state":1}]})"),
       readable, "member \"lives\" is not written as an integer",
       R"({"version":"1.0","lives":5,"levelDatas":[{"level":1,"state":2},{"level":2,"state":1}]})", 2});
  // Both levels have state 2, so the run is expected on level 3, one past them. In the row above,
  // level 2 has state 1 and is itself the expected start. The null version comes back as an empty
  // string, while the lives and levels are kept.
  rows.push_back(
      {Target::kUserData, "version null", text,
       Fixed(R"({"version":null,"lives":5,"levelDatas":[{"level":1,"state":2},{"level":2,"state":2}]})"),
       readable, "member \"version\" is not a string",
       R"({"version":"","lives":5,"levelDatas":[{"level":1,"state":2},{"level":2,"state":2}]})", 3});
  rows.push_back({Target::kNotifications, "a negative id", text, Fixed(R"([{"id":-1}])"), asIs});
  rows.push_back({Target::kLevels, "negative moves", text, SwapNumber("moves", Fixed("-1")), content,
                  "levels[0].moves"});
  rows.push_back({Target::kMap, "a negative size", text, SwapNumber("width", Fixed("-9")), content, "width"});
  // Text that is not UTF-8.
  rows.push_back({Target::kUserData, "invalid UTF-8", text,
                  Fixed("{\"version\":\"1.\xff\xfe\",\"lives\":5,\"levelDatas\":[]}"), aside});
  // The byte c3 opens a two-byte sequence, and the v after it cannot continue one. The escape ends
  // there because v is no hexadecimal digit; a letter from a to f in that place would be swallowed
  // by it.
  rows.push_back({Target::kPreferences, "invalid UTF-8", text, Fixed("{\"Le\xc3vel\":3}"), aside});
  // These three bytes would encode the surrogate U+D800. They have the shape of a three-byte
  // sequence, but UTF-8 forbids surrogates, so a check of lead and continuation bytes alone would
  // miss them.
  rows.push_back({Target::kNotifications, "invalid UTF-8", text,
                  Fixed("[{\"id\":1,\"title\":\"\xed\xa0\x80\"}]"), aside});
  rows.push_back({Target::kLevels, "invalid UTF-8", text, Swap("\"levelMaps\"", "\"level\xffMaps\""), content,
                  "not valid JSON"});
  rows.push_back(
      {Target::kMap, "invalid UTF-8", text, Swap("\"basin\"", "\"bas\xffin\""), content, "not valid JSON"});
  // Content the game's rules take though it could never be won or never move down (warnings, and
  // it plays); faults the game takes in its own way (warnings too); names used and never
  // defined; repeated members; strings echoed from a file.
  const Outcome warn = Outcome::kContentWarning;
  rows.push_back({Target::kLevels, "a repeated level number", text, SwapNumber("level", Fixed("1"), 1), warn,
                  "levels[1].level: repeats level 1 of levels[0]"});
  // Occurrence 2 is the third "level" in the file, so the numbers begin 1, 2, 4. The message mixes
  // two ways of counting: levels[2] counts from 0, position 3 from 1.
  rows.push_back({Target::kLevels, "a gap in the numbering", text, SwapNumber("level", Fixed("4"), 2), warn,
                  "levels[2].level: is 4 at position 3; level 3 is missing"});
  rows.push_back(
      {Target::kLevels, "no moves", text, SwapNumber("moves", Fixed("0")), warn, "levels[0].moves: is 0"});
  rows.push_back({Target::kLevels, "a top recipe without two of a colour", text, Edit([](nlohmann::json& j) {
                    // The last entry of levelMaps is the top map. With a count of 1 in its
                    // records, no single record gives a colour twice.
                    for (auto& record : j["levels"][0]["levelMaps"].back()["bubbleStack"])
                      record["count"] = 1;
                  }),
                  warn, "gives no colour twice"});
  rows.push_back({Target::kLevels, "an upper map without a padlock", text, Edit([](nlohmann::json& j) {
                    nlohmann::json& level =
                        FirstLevel(j, [](const nlohmann::json& l) { return l["levelMaps"].size() >= 2; });
                    // The top map becomes a basin without goals, which leaves it no padlock to
                    // open the way down. The level must have two maps or more, or there would be
                    // nothing below to warn about.
                    level["levelMaps"].back()["map"] = "basin";
                    level["levelMaps"].back()["goals"] = nlohmann::json::array();
                  }),
                  warn, "the maps below would never be played"});
  rows.push_back({Target::kLevels, "a drop goal on an upper map's padlock", text, Edit([](nlohmann::json& j) {
                    nlohmann::json& level = FirstLevel(j, HasDropGoal);
                    // Copying the level's bottom map gives the new upper one a complete entry, so
                    // that the map name and the goal set next are what the warning is about.
                    // Pushed at the back, it lies above the maps already there.
                    nlohmann::json upper = level["levelMaps"][0];
                    upper["map"] = "shelf";
                    upper["goals"] = {{{"type", "DropObject"}, {"score", 1}}};
                    level["levelMaps"].push_back(upper);
                  }),
                  warn, "a padlock of a map above it could never open"});
  rows.push_back({Target::kMap, "no floor", text, Edit([](nlohmann::json& j) {
                    // Two walls of two points each: upright lines at x = -4.3 and x = 4.3, from y
                    // = 24 down to y = -7. Nothing joins them, so there is no wall below the space
                    // between.
                    j["walls"] = {{{-4.3, 24}, {-4.3, -7}}, {{4.3, 24}, {4.3, -7}}};
                  }),
                  content, "map \"basin\" is the bottom map but has no wall under its spawn point", "", 0, "",
                  "levels.json"});
  rows.push_back({Target::kMap, "a camera stop far from the heap", text, Edit([](nlohmann::json& j) {
                    j["cameraMax"] = {0, 300};
                  }),
                  warn, "cameraMax: lies outside the map's bounds"});
  // The replacement puts a second "moves" in front of the shipped one and leaves that one's value
  // in place. The swap works on the text, since a parsed object could not hold both.
  rows.push_back({Target::kLevels, "a repeated member", text, Swap("\"moves\":", "\"moves\": 5, \"moves\":"),
                  content, "levels[0].moves: repeats the member \"moves\""});
  rows.push_back({Target::kMap, "a repeated member", text, Swap("\"width\":", "\"width\": 9, \"width\":"),
                  content, "width: repeats the member \"width\""});
  rows.push_back({Target::kCatalogue, "a repeated member", text,
                  Swap("\"sprite\":", "\"sprite\": \"x\", \"sprite\":"), content,
                  "bubbles[0].sprite: repeats the member \"sprite\""});
  rows.push_back({Target::kLevels, "a map name 100000 bytes long", text, Edit([](nlohmann::json& j) {
                    // The message counts 100002 bytes because the two quotes are included. It
                    // shows just the start of the name, which the limit of 600 bytes a line
                    // further down also demands.
                    j["levels"][0]["levelMaps"][0]["map"] = std::string(100000, 'm');
                  }),
                  content, "mmmm... (100002 bytes) (there is no maps/mmmm"});
  rows.push_back({Target::kCatalogue, "a sprite no art defines", text,
                  Edit([](nlohmann::json& j) { j["bubbles"][1]["sprite"] = "bubble_purple"; }), content,
                  "bubbles[1].sprite: no art is named \"bubble_purple\""});
  // The copy names art that does not exist, which the row before this one treats as an error. A
  // mere warning here therefore shows that the sprite of the second entry is not looked up.
  rows.push_back({Target::kCatalogue, "a kind described twice", text, Edit([](nlohmann::json& j) {
                    nlohmann::json again = j["bubbles"][0];
                    again["sprite"] = "bubble_purple";  // not used: the first entry is
                    j["bubbles"].push_back(again);
                  }),
                  warn, "repeats Yellow, already described by bubbles[0]; the game uses that first entry"});
  rows.push_back({Target::kLevels, "a negative count", text, SwapNumber("count", Fixed("-18"), 1), warn,
                  "levels[0].levelMaps[0].bubbleStack[1].count: is -18; a negative count adds nothing"});
  // Files whose reading once cost far more than their size: memory (nesting, under the cap on
  // the run's address space below), or time (the square of a length: the run's time limit).
  // Made only when the row runs.
  for (Target t : {Target::kUserData, Target::kPreferences, Target::kNotifications}) {
    // The text is 40 million bytes, under the 64 MiB that are read, so it must be refused for its
    // depth and not for its size. Fixed would have held it in memory from the building of the
    // table on.
    rows.push_back(
        {t, "nested 20 million deep", text,
         [](const std::string&) { return std::string(20000000, '[') + std::string(20000000, ']'); }, aside,
         "nested deeper than 64 levels"});
  }
  // The entries come to about 6 MB of text. Each lacks its level, yet the file counts as readable:
  // it must stay in place, byte for byte, with nothing moved aside.
  rows.push_back({Target::kUserData, "2 million empty entries", text,
                  [](const std::string&) {
                    std::string entries;
                    for (int i = 0; i < 2000000; ++i) entries += i ? ",{}" : "{}";
                    return R"({"version":"1.0","lives":5,"levelDatas":[)" + entries + "]}";
                  },
                  asIs, "an element of \"levelDatas\" has no \"level\"; it is kept as level 0"});
  rows.push_back({Target::kNotifications, "300000 records of one reminder's id", text,
                  [](const std::string&) {
                    std::string records;
                    for (int i = 0; i < 300000; ++i) records += i ? R"(,{"id":1})" : R"({"id":1})";
                    return "[" + records + "]";
                  },
                  asIs});
  // The names k0 to k99999 are all different, so the refusal must come from the count of members
  // and not from the check for duplicate keys.
  rows.push_back({Target::kNotifications, "a record of 100000 members", text,
                  [](const std::string&) {
                    std::string members = R"([{"id":1)";
                    for (int i = 0; i < 100000; ++i) members += ",\"k" + std::to_string(i) + "\":0";
                    return members + "}]";
                  },
                  aside, "an object of more than 64 members"});
  // The message is matched on the first ten letters of the name alone. The test also limits a line
  // to under 600 bytes, so the name has to be cut short when it is printed.
  rows.push_back(
      {Target::kPreferences, "a member name a million bytes long", text,
       [](const std::string&) { return R"({"Level":2,")" + std::string(1000000, 'k') + R"(":"x"})"; },
       readable, "member \"kkkkkkkkkk", R"({"Level":2})", 2});
  // The files of our own beside the record: every damaged form, and what is kept of one.
  for (Target t : {Target::kStars, Target::kSettings, Target::kScores, Target::kBoosters}) {
    rows.push_back({t, "empty", text, Fixed(""), aside, "empty file"});
    rows.push_back({t, "truncated at two thirds", text, Cut(2.0 / 3), aside, "not valid JSON"});
    rows.push_back({t, "not JSON", text, Fixed("this is not JSON\n"), aside});
    rows.push_back({t, "deeply nested", text, Fixed(Deep(t)), aside});
    rows.push_back({t, "an array, not an object", text, Fixed("[1,2,3]"), aside, "not a JSON object"});
    // The same text serves the settings and the boosters, whose valid texts have no "levels" at
    // all: a repeated key is to be refused before its meaning matters.
    rows.push_back({t, "a key twice", text, Fixed(R"({"levels":[],"levels":[]})"), aside, "duplicate key"});
    rows.push_back({t, "a directory in its place", Form::kDirectory, nullptr, aside});
    rows.push_back({t, "a FIFO in its place", Form::kFifo, nullptr, aside, "is a FIFO, not a regular file"});
    rows.push_back({t, "a link to /dev/zero", Form::kZeroLink, nullptr, aside, "is a character device"});
  }
  rows.push_back({Target::kStars, "four stars for one level", text,
                  Fixed(R"({"levels":[{"level":1,"stars":4},{"level":2,"stars":2}]})"), readable,
                  "level 1 has 4 stars; a win earns 1 to 3", R"({"levels":[{"level":2,"stars":2}]})"});
  // The first and last scores lie just outside the range, 0 below 1 and 10000001 above 10000000,
  // so both ends are tried. Level 2, between them, must survive alone.
  rows.push_back(
      {Target::kScores, "a score of nothing and one past the largest", text,
       Fixed(R"({"levels":[{"level":1,"score":0},{"level":2,"score":480},{"level":3,"score":10000001}]})"),
       readable, "level 1 has the score 0; a win scores 1 to 10000000",
       R"({"levels":[{"level":2,"score":480}]})"});
  rows.push_back({Target::kScores, "a score as text", text,
                  Fixed(R"({"levels":[{"level":1,"score":"1230"}]})"), aside,
                  "an entry of \"levels\" is not {\"level\": n, \"score\": n}"});
  // The bad count is written back as 0, while the milestones and the shuffle keep their values. In
  // the next row none of the three members can be read, and the file is set aside instead.
  rows.push_back({Target::kBoosters, "a count below zero", text,
                  Fixed(R"({"milestones":2,"blast":-1,"shuffle":1})"), readable,
                  "member \"blast\" is not a whole number from 0 to 99",
                  R"({"milestones":2,"blast":0,"shuffle":1})"});
  rows.push_back({Target::kBoosters, "a booster count as text", text,
                  Fixed(R"({"milestones":"2","blast":"1","shuffle":"1"})"), aside,
                  "member \"milestones\" is not a whole number from 0 to 10000"});
  rows.push_back({Target::kSettings, "a switch of the wrong type", text,
                  Fixed(R"({"sound":"off","allLevelsCardShown":true})"), readable,
                  "member \"sound\" is not true or false", R"({"sound":true,"allLevelsCardShown":true})"});
  // The settings card's members: a value out of its range is dropped, the rest kept.
  rows.push_back({Target::kSettings, "an effects volume above 1", text,
                  Fixed(R"({"sound":false,"effectsVolume":2,"colourMarks":false})"), readable,
                  "member \"effectsVolume\" is not a number from 0 to 1",
                  R"({"sound":false,"allLevelsCardShown":false,"colourMarks":false})"});
  // The damaged text has no "sound", yet the file written back is to hold it as true. The volume
  // comes before reducedMotion there, although the damaged text has them the other way round: the
  // order is that of the writer.
  rows.push_back({Target::kSettings, "a marks switch as text", text,
                  Fixed(R"({"colourMarks":"yes","reducedMotion":true,"effectsVolume":0.25})"), readable,
                  "member \"colourMarks\" is not true or false",
                  R"({"sound":true,"allLevelsCardShown":false,"effectsVolume":0.25,"reducedMotion":true})"});
  // An unknown member is no damage: the run must leave the file byte for byte as it was, "theme"
  // included. The volume of 0 is the lowest value allowed.
  rows.push_back({Target::kSettings, "every member set, and one unknown", text,
                  Fixed(R"({"sound":true,"allLevelsCardShown":false,"effectsVolume":0,"colourMarks":false,)"
                        R"("reducedMotion":true,"theme":{"dark":true}})"),
                  asIs});
  return rows;
}

// GoogleTest finds this function by its argument's type and prints a failing row with it;
// otherwise it would show the bytes of the struct.
void PrintTo(const Row& row, std::ostream* os) { *os << FileName(row.target) << ": " << row.damage; }

// GoogleTest takes letters, digits and underscores in a parameter's name and refuses duplicates.
// The index keeps two rows apart when their names become equal after the replacement. A key given
// twice in the preferences becomes preferences_json_a_key_twice_ and its index. The cast matters
// because isalnum is undefined for a negative char.
std::string RowName(const testing::TestParamInfo<Row>& info) {
  std::string name = std::string(FileName(info.param.target)) + "_" + info.param.damage;
  for (char& c : name)
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  return name + "_" + std::to_string(info.index);
}

class BadFile : public testing::TestWithParam<Row> {
 protected:
  // TearDown runs even after an ASSERT has left the test body early, so the folder object is
  // destroyed whichever way the test ends.
  void TearDown() override { folder.reset(); }
  std::optional<TempDir> folder;
  std::string root;
};

// The test damages one file, runs the game once, and then judges in two stages: first what holds
// for each row, no hang, no crash, short lines and the expected message, then what the row's
// outcome asks for. An exit status means nothing after a hang or a crash, so those two checks are
// ASSERTs and come first.
TEST_P(BadFile, GivesItsDocumentedOutcome) {
  const Row& row = GetParam();
  root = folder.emplace("fizz-badfile").Path();
  const std::string data = root + "/data", contentDir = root + "/content";
  fs::create_directories(data);
  std::vector<std::string> args = {"--headless", "--data-dir", data};
  const std::string dir = IsContent(row.target) ? contentDir : data;
  if (IsContent(row.target)) {
    // The damage is done to a copy, so the assets stay whole for the other tests. The player's
    // data folder is empty for these rows, so a fault can only come from the content.
    CopyTree(FIZZ_SOURCE_ASSETS, contentDir);
    args.insert(args.end(), {"--content", contentDir});
  }
  // The player record, the stars and the settings are read when the game scene starts, about
  // 3.5 s into a run; the rest is read within the first second.
  const bool needsGameScene = row.target == Target::kUserData || row.target == Target::kPreferences ||
                              row.target == Target::kStars || row.target == Target::kSettings ||
                              row.target == Target::kScores || row.target == Target::kBoosters;
  args.insert(args.end(), {"--seconds", needsGameScene ? "5" : "1"});

  const std::string path = dir + "/" + FileName(row.target);
  // Text written to the file is remembered here and compared later with what was moved aside or
  // left in place. It stays empty for the directory, the FIFO and the links, which are judged by
  // their kind.
  std::string damaged;
  // It is declared outside the switch because the command is built from it further down; an object
  // local to its case would be gone by then.
  std::optional<ReadableCopy> asNobody;
  switch (row.form) {
    case Form::kText:
      damaged = row.text(Valid(row.target));
      WriteText(path, damaged);
      break;
    case Form::kDirectory:
      // For content the copied file stands at this path, and no directory could be made over it.
      // In the data folder there is nothing yet, and removing nothing is no error. The subfolder
      // makes the directory non-empty, so the later check can tell that it was moved with what it
      // held.
      fs::remove(path);
      fs::create_directories(path + "/inside");
      break;
    case Form::kFifo:
      fs::remove(path);
      ASSERT_EQ(mkfifo(path.c_str(), 0644), 0);
      break;
    case Form::kZeroLink:
    case Form::kRandomLink:
      fs::remove(path);
      fs::create_symlink(row.form == Form::kZeroLink ? "/dev/zero" : "/dev/urandom", path);
      break;
    case Form::kUnreadable:
      // Root reads every file whatever its mode, so the game runs as an ordinary user then.
      if (IsRoot()) {
        if (!CanRunAsNobody())
          GTEST_SKIP() << "running as root without setpriv: permissions cannot be tested";
        asNobody.emplace();
        ASSERT_EQ(asNobody->Error(), "");
      }
      damaged = Valid(row.target);
      // The mode is taken away last: once it is 0, an ordinary user could no longer open the file
      // to write the text.
      WriteText(path, damaged);
      GiveToNobody(root);
      chmod(path.c_str(), 0);
      break;
  }

  // It comes after the switch, so the record stands beside the damaged file by the time the game
  // starts.
  if (*row.record) WriteText(data + "/UserData.json", row.record);

  std::vector<std::string> command = asNobody ? asNobody->Command(args) : GameCommand(args);
  // Reading a damaged file must cost memory in step with its size (at most 64 MiB are read):
  // the run gets 2 GiB of address space, where the sanitizers do not need far more.
  if (!kSanitized && fs::exists("/usr/bin/prlimit"))
    command.insert(command.begin(), {"/usr/bin/prlimit", "--as=2147483648", "--"});
  const GameRun run = RunToEnd(command, 120);
  // For the table in docs/reliability.md (--gtest_output=json keeps these).
  RecordProperty("exit", run.status);
  RecordProperty("message", run.err.substr(0, run.err.find('\n')));
  SCOPED_TRACE("standard error:\n" + run.err.substr(0, 2000));
  ASSERT_FALSE(run.timedOut) << "hangs";
  ASSERT_FALSE(run.Crashed()) << "signal " << run.signal;
  // For the map without a floor this is levels.json, because the fault shows in the level that
  // uses the map. For the other rows it is the damaged file.
  const std::string reported = row.reportedIn ? dir + "/" + row.reportedIn : path;
  // A file read as it stands may pass in silence, so its name is demanded only when the row also
  // expects a message.
  if (row.outcome != Outcome::kReadAsIs || *row.message) {
    EXPECT_NE(run.err.find(reported), std::string::npos) << "the message names the file";
  }
  EXPECT_NE(run.err.find(row.message), std::string::npos) << "expected: " << row.message;
  // Every line is short, whatever the file held.
  for (size_t at = 0, end; at < run.err.size(); at = end + 1) {
    end = run.err.find('\n', at);
    // A last line without a line break ends where the text ends. The next start is then one past
    // the size, which ends the loop.
    if (end == std::string::npos) end = run.err.size();
    EXPECT_LT(end - at, 600u) << run.err.substr(at, 200);
  }
  const std::string aside = path + ".damaged";
  switch (row.outcome) {
    case Outcome::kContentError:
      EXPECT_EQ(run.status, 2);
      EXPECT_NE(run.err.find("content error: " + reported + ": "), std::string::npos);
      break;
    case Outcome::kContentWarning:
      EXPECT_EQ(run.status, 0);
      // The damaged file's own path is enough here: the one row with reportedIn expects an error,
      // not a warning.
      EXPECT_NE(run.err.find("content warning: " + path + ": "), std::string::npos);
      EXPECT_EQ(run.err.find("content error"), std::string::npos);
      EXPECT_NE(run.out.find("Scene : Splash"), std::string::npos) << "the game plays";
      break;
    // The status 0 and the notice of the move are wanted for both outcomes. What lies at the new
    // path is then judged by the form of the damage.
    case Outcome::kKeptAside:
    case Outcome::kKeptReadable: {
      EXPECT_EQ(run.status, 0);
      EXPECT_NE(run.err.find("moved to " + aside), std::string::npos);
      if (row.form == Form::kDirectory) {
        EXPECT_TRUE(fs::is_directory(aside + "/inside"));
      } else if (row.form == Form::kFifo) {
        // The kind of the file is checked without opening it, as reading a FIFO that has no writer
        // would block the test itself.
        EXPECT_TRUE(fs::is_fifo(aside)) << "the FIFO itself, moved aside";
      } else if (row.form == Form::kZeroLink || row.form == Form::kRandomLink) {
        // The check looks at the link and does not follow it. Reading through it would never come
        // to an end, since neither device has one.
        EXPECT_TRUE(fs::is_symlink(aside)) << "the link itself, moved aside";
      } else {
        EXPECT_TRUE(ReadText(aside) == damaged) << "kept aside untouched";
      }
      if (row.level) {
        // The line break in the text looked for keeps Level1 from matching Level10 or Level12.
        EXPECT_NE(run.out.find("LevelStarted : Level : Level" + std::to_string(row.level) + "\n"),
                  std::string::npos)
            << "plays level " << row.level;
      }
      if (row.outcome == Outcome::kKeptReadable) {
        EXPECT_EQ(ReadText(path), row.kept) << "what could be read, written back";
        // This leaves the outer switch, so the fresh start checks below apply to kKeptAside alone.
        break;
      }
      // A fresh start.
      if (row.target == Target::kUserData) {
        const std::string fresh = ReadText(path);
        EXPECT_TRUE(fresh == R"({"version":"1.0","lives":5,"levelDatas":[{"level":1,"state":1}]})")
            << "a starter record, not " << fresh.substr(0, 200);
      }
      // With a record beside the damaged preferences the level comes from that record, so the run
      // need not start on level 1; such a row gives its own level instead.
      if (row.target == Target::kPreferences && !*row.record) {
        EXPECT_NE(run.out.find("LevelStarted : Level : Level1\n"), std::string::npos) << "plays level 1";
      }
      if (row.target == Target::kNotifications) {
        // The last two arguments mean no callback and no exceptions: text that does not parse
        // gives a discarded value, which is not an array, so the check fails instead of the test
        // throwing.
        const auto j = nlohmann::json::parse(ReadText(path), nullptr, false);
        EXPECT_TRUE(j.is_array() && j.size() == 3) << "the reminders are scheduled again";
      }
      break;
    }
    case Outcome::kReadAsIs:
      EXPECT_EQ(run.status, 0);
      EXPECT_FALSE(fs::exists(aside));
      // The comparison covers the record and the settings. The notification rows with this outcome
      // are held to the exit status and to nothing having been moved aside.
      if (row.target == Target::kUserData || row.target == Target::kSettings) {
        EXPECT_TRUE(ReadText(path) == damaged) << "the file is kept as it is";
      }
      break;
  }
}

INSTANTIATE_TEST_SUITE_P(Table, BadFile, testing::ValuesIn(Rows()), RowName);

// ---------------------------------------------------------------- files the game is handed

// A playtest part or a replay, made by the game itself once, then damaged. Every damaged form
// stops the run with exit 2 and a message naming the file, within the same 2 GiB of address
// space, before anything is written.
struct HandedRow {
  const char* name;
  bool replay;  // else a playtest part
  // The ordered form of the JSON type keeps the members in the order the game wrote them, so the
  // damaged text differs from a real file in little but the damage.
  std::function<std::string(const nlohmann::ordered_json& valid)> text;
  const char* message;
};

// One large text, made only for the rows that want it.
std::string Brackets() { return std::string(60u << 20, '['); }

// The change is made on a copy, because the valid part and replay are made once and shared by the
// rows.
std::string WithPart(const nlohmann::ordered_json& valid,
                     const std::function<void(nlohmann::ordered_json&)>& change) {
  nlohmann::ordered_json j = valid;
  change(j);
  return j.dump(1);
}

// The valid text with one more member named again at its end (the JSON library would keep
// only one of the two).
std::string RepeatLast(const nlohmann::ordered_json& valid, const std::string& member) {
  std::string text = valid.dump();
  // The closing brace is dropped and put back after the extra member. The repeated member has the
  // same value as the first, so the fault is the repetition and not a conflict between two values.
  text.pop_back();
  return text + ",\"" + member + "\":" + valid[member].dump() + "}";
}

const HandedRow kHandedRows[] = {
    {"a part listing no levels", false,
     [](const auto& v) {
       return WithPart(v, [](auto& j) {
         // The plays are emptied with the levels, so the part still agrees with its own plan, no
         // levels and no plays, and must be refused for listing none.
         j["levels"] = nlohmann::ordered_json::array();
         j["plays"] = nlohmann::ordered_json::array();
       });
     },
     "not a playtest part (it lists no levels)"},
    {"a part of 2^31-1 plays a level", false,
     [](const auto& v) { return WithPart(v, [](auto& j) { j["playsPerLevel"] = 2147483647; }); },
     "\"playsPerLevel\" is not a whole number from 1 to 100000"},
    {"a part of 2^31-1 shards", false,
     [](const auto& v) { return WithPart(v, [](auto& j) {
                           j["shard"] = {1, 2147483647};
                         }); },
     "\"shard\" is not [K, N] with 1 <= K <= N <= 999999"},
    {"a part of 999999 shards, the others missing", false,
     [](const auto& v) {
       return WithPart(v, [](auto& j) {
         // The part claims to be shard 1 and keeps the one play that belongs to it, so it is sound
         // by itself. The fault shows when the shards are put together, and the first one missing
         // is named.
         j["shard"] = {1, 999999};
         j["plays"].erase(1);  // the careless play is shard 2's
       });
     },
     "shard 2 of 999999 is missing"},
    {"a part of 60 MB of brackets", false, [](const auto&) { return Brackets(); },
     "not a playtest part (nested deeper than 64 levels)"},
    {"a part naming a member twice", false, [](const auto& v) { return RepeatLast(v, "levels"); },
     "not a playtest part (duplicate key \"levels\")"},
    {"a part listing a level twice", false,
     [](const auto& v) {
       return WithPart(v, [](auto& j) {
         // A third play is added as well, but the doubled level must be reported first: levels[1]
         // is 2, and so is the level before it.
         j["levels"] = {2, 2};
         j["plays"].push_back(j["plays"][0]);
       });
     },
     "levels[1] is 2, not above the level before it"},
    {"a part holding a play twice", false,
     [](const auto& v) {
       return WithPart(v, [](auto& j) {
         // One level, two plays a level and two players make a plan of 4 plays. The two copies
         // bring the count to exactly 4, so the count check passes and the repetition itself has
         // to be found, at plays[2].
         j["playsPerLevel"] = 2;
         j["plays"].push_back(j["plays"][0]);
         j["plays"].push_back(j["plays"][1]);
       });
     },
     "plays[2] repeats the play of level 2 with the seed 2001"},
    {"a part of more plays than its plan", false,
     [](const auto& v) { return WithPart(v, [](auto& j) { j["plays"].push_back(j["plays"][0]); }); },
     "it holds 3 plays, and shard 1 of 1 of 1 levels played 1 times by each player plays 2"},
    {"a part of 2^31-1 reshuffles", false,
     [](const auto& v) { return WithPart(v, [](auto& j) { j["plays"][0]["reshuffles"] = 2147483647; }); },
     "plays[0]: \"reshuffles\" is not a whole number from 0 to"},
    {"a part of a fraction of moves", false,
     [](const auto& v) { return WithPart(v, [](auto& j) { j["plays"][0]["movesLeft"] = 1.5; }); },
     "plays[0]: \"movesLeft\" is not a whole number from 0 to 9999"},
    {"a part of a level past the range", false,
     [](const auto& v) { return WithPart(v, [](auto& j) { j["levels"] = {4294967298.0}; }); },
     "levels[0] is not a level number from 1 to 1000000"},
    {"a part of a seed of another level", false,
     [](const auto& v) { return WithPart(v, [](auto& j) { j["plays"][0]["seed"] = 1001; }); },
     "plays[0].seed is not the seed of a play of level 2"},
    {"a part not JSON", false, [](const auto& v) { return v.dump().substr(0, 40); },
     "not a playtest part (not valid JSON)"},
    {"a replay naming a member twice", true, [](const auto& v) { return RepeatLast(v, "seed"); },
     "repeats the member \"seed\" in one object"},
    {"a replay naming a player file twice", true,
     [](const auto& v) {
       std::string text = WithPart(v, [](auto& j) { j["files"]["stars.json"] = "{}"; });
       // The text looked for has a blank after the colon because WithPart dumps with indentation.
       // If the two ever differed, find would give npos and insert would throw.
       const std::string file = "\"stars.json\": \"{}\"";
       // Inserting the member and a comma in front of itself gives two equal members side by side,
       // which the parsed object could not have held.
       return text.insert(text.find(file), file + ",");
     },
     "files.stars.json: repeats the member \"stars.json\" in one object"},
    {"a replay of 60 MB of brackets", true, [](const auto&) { return Brackets(); },
     "nested deeper than any replay is"},
};

// What the game made: a part of shard 1 of 1 of one quick play by each player, and a replay of
// one second.
struct Handed {
  std::optional<TempDir> folder;
  nlohmann::ordered_json part, replay;
  // It is filled when one of the game's runs failed; the part and the replay are then unset, so
  // the error must be checked before they are used.
  std::string error;
};

const Handed& MadeByTheGame() {
  // A local static is made on first use and then kept, so the three runs of the game, two shards
  // and one recording, are paid for once per process and not once per row.
  static Handed made = [] {
    Handed h;
    const std::string root = h.folder.emplace("fizz-handed").Path();
    // Two shards, the good player's play and the careless one's, put together as one part.
    std::string err;
    bool made = true;
    // One level played once by each of two players gives two plays, so each of the two shards
    // holds one. The loop goes on after a failure to gather the standard error of both.
    for (const char* k : {"1/2", "2/2"}) {
      const GameRun shard =
          RunToEnd(GameCommand({"--headless", "--content", kTestContentDir, "--playtest", "1",
                                "--playtest-levels", std::to_string(kQuickWinLevel), "--playtest-shard", k,
                                "--playtest-out", root + "/part", "--data-dir", root + "/data"}));
      made = made && shard.status == 0;
      err += shard.err;
    }
    const GameRun record =
        RunToEnd(GameCommand({"--headless", "--content", kTestContentDir, "--seconds", "1", "--data-dir",
                              root + "/data", "--record", root + "/replay.json"}));
    if (!made || record.status != 0) {
      h.error = err + record.err;
      return h;
    }
    h.part = nlohmann::ordered_json::parse(ReadText(root + "/part/playtest-part-1-of-2.json"));
    // The careless player's play goes in second, so the rows can count on plays[0] being the good
    // player's and plays[1] the careless one's.
    h.part["plays"].push_back(
        nlohmann::ordered_json::parse(ReadText(root + "/part/playtest-part-2-of-2.json"))["plays"][0]);
    // With both plays inside, the part must call itself shard 1 of 1: one level, one play a level
    // and two players make the 2 plays its plan asks for.
    h.part["shard"] = {1, 1};
    h.replay = nlohmann::ordered_json::parse(ReadText(root + "/replay.json"));
    return h;
  }();
  return made;
}

class HandedFile : public testing::TestWithParam<HandedRow> {};

// Each row writes its damaged text into a new folder, hands it to --replay or --playtest-merge,
// and expects a refusal: exit 2, a short message and nothing on standard output.
TEST_P(HandedFile, IsRefusedNamingItself) {
  const HandedRow& row = GetParam();
  const Handed& made = MadeByTheGame();
  ASSERT_EQ(made.error, "");
  const TempDir folder("fizz-handed-row");
  const std::string root = folder;
  std::string path;
  std::vector<std::string> args = {"--headless", "--content", kTestContentDir, "--data-dir", root + "/data"};
  if (row.replay) {
    path = root + "/replay.json";
    args.insert(args.end(), {"--replay", path});
  } else {
    fs::create_directories(root + "/parts");
    // The file name says shard 1 of 1 for each of the part rows, also where the text inside claims
    // another shard.
    path = root + "/parts/playtest-part-1-of-1.json";
    args.insert(args.end(), {"--playtest-merge", root + "/parts", "--playtest-out", root + "/out"});
  }
  WriteText(path, row.text(row.replay ? made.replay : made.part));
  std::vector<std::string> command = GameCommand(args);
  if (!kSanitized && fs::exists("/usr/bin/prlimit"))
    command.insert(command.begin(), {"/usr/bin/prlimit", "--as=2147483648", "--"});
  const GameRun run = RunToEnd(command, 120);
  RecordProperty("message", run.err.substr(0, run.err.find('\n')));
  SCOPED_TRACE("standard error:\n" + run.err.substr(0, 2000));
  ASSERT_FALSE(run.timedOut) << "hangs";
  ASSERT_FALSE(run.Crashed()) << "signal " << run.signal;
  EXPECT_EQ(run.status, 2);
  EXPECT_NE(
      run.err.find(row.replay ? "fizzwhirl: --replay: " + path + ": " : "fizzwhirl: --playtest-merge: "),
      std::string::npos);
  // Searching backwards from position 0 tests whether the message starts with "shard ". That is so
  // for the missing shard, which belongs to no file that could be named. The message about a bad
  // "shard" member starts with a quote, so its file must be named.
  if (!row.replay && std::string(row.message).rfind("shard ", 0) != 0) {
    EXPECT_NE(run.err.find(path + ": "), std::string::npos) << "names the part";
  }
  EXPECT_NE(run.err.find(row.message), std::string::npos) << "expected: " << row.message;
  // The limit covers the whole of standard error, so a message that echoed the 60 MB of brackets
  // would fail here.
  EXPECT_LT(run.err.size(), 600u) << "one short message";
  EXPECT_EQ(run.out, "");
  EXPECT_FALSE(fs::exists(root + "/out/playtest.md")) << "nothing written";
}

INSTANTIATE_TEST_SUITE_P(Table, HandedFile, testing::ValuesIn(kHandedRows),
                         [](const testing::TestParamInfo<HandedRow>& info) {
                           // No index is added here, so the names in kHandedRows must still differ
                           // once their punctuation and blanks have become underscores.
                           std::string name = info.param.name;
                           for (char& c : name)
                             if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                           return name;
                         });

}  // namespace
}  // namespace fw::reliability
