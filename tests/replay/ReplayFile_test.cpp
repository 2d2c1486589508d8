// The replay file on its own: what is written reads back the same, every damaged member is
// refused with a message that names it, and the digests are stable.
#include "replay/ReplayFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <limits>
#include <nlohmann/json.hpp>

#include "reliability/GameProcess.h"
#include "support/TempDir.h"

namespace fw {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;

// The valid replay the other tests start from. The rows of RefusesEveryDamagedMember depend on its
// numbers: frame 12 on events[1] is refused because events[0] already has 12, and an end at 399 is
// refused because events[2] is at 400. A change to an event, the window or the frame count here
// has to be checked against those rows.
ReplayData Sample() {
  ReplayData r;
  r.game = "1.0";
  r.content = "0123456789abcdef";
  // The largest 64-bit value fits neither a signed integer nor a double exactly, so it reads back
  // equal only if the seed stays an unsigned integer all the way through the JSON.
  r.seed = std::numeric_limits<uint64_t>::max();
  r.width = 540;
  r.height = 960;
  // Quotes, a line break and characters beyond ASCII have to survive being a string inside the
  // JSON, because the player files must read back byte for byte.
  r.files = {{"preferences.json", "{\"Level\":6}"}, {"UserData.json", "{\"n\":\"caf\u00e9 \u2019\"}\n"}};
  // A tap, then a press held and dragged (a "down" while down is a move of the held pointer).
  r.events = {{12, true, 270.f, 615.5f},
              {13, false, 270.f, 615.5f},
              {400, true, 0.f, 960.f},
              {401, true, 10.f, 950.25f},
              {402, true, 30.f, 900.f}};
  // The end must not lie before the last event, at 402. The focus tests lean on 500 too: a change
  // at 450 is accepted and one at 501 is refused.
  r.check.frames = 500;
  // Zero and the maximum are the two ends of a digest's range. Zero has to be written with all its
  // leading zeros, since the reader takes only 16 hex digits.
  r.check.log = {Fnv1a64("Scene : Splash"), 0, std::numeric_limits<uint64_t>::max()};
  r.check.files = {{"preferences.json", 7}, {"analytics.jsonl", 0xfedcba9876543210ull}};
  return r;
}

// Sample has no focus changes and ends with the pointer still down, so this also shows that a
// replay may stop in the middle of a press.
TEST(ReplayFile, ReadsBackWhatItWrote) {
  const ReplayData in = Sample();
  const auto out = ParseReplay(WriteReplay(in));
  ASSERT_TRUE(out) << out.Error();
  EXPECT_EQ(out->game, in.game);
  EXPECT_EQ(out->content, in.content);
  EXPECT_EQ(out->seed, in.seed);
  EXPECT_EQ(out->width, in.width);
  EXPECT_EQ(out->height, in.height);
  EXPECT_EQ(out->files, in.files);
  // The sizes must agree before the loop indexes both lists with the same i.
  ASSERT_EQ(out->events.size(), in.events.size());
  for (size_t i = 0; i < in.events.size(); ++i) {
    EXPECT_EQ(out->events[i].frame, in.events[i].frame);
    EXPECT_EQ(out->events[i].down, in.events[i].down);
    EXPECT_EQ(out->events[i].x, in.events[i].x);
    EXPECT_EQ(out->events[i].y, in.events[i].y);
  }
  EXPECT_EQ(out->check.frames, in.check.frames);
  EXPECT_EQ(out->check.log, in.check.log);
  EXPECT_EQ(out->check.files, in.check.files);
}

TEST(ReplayFile, KeepsTheFocusOnlyWhenThereIsAny) {
  ReplayData in = Sample();
  // The search covers the whole text, so it works only while nothing else in Sample contains this
  // word.
  EXPECT_EQ(WriteReplay(in).find("focus"), std::string::npos) << "a replay without focus reads as before";
  // Two changes share frame 0, which events may not do: focus frames may be zero and may repeat,
  // but they may not go back.
  in.focus = {{0, false}, {0, true}, {450, false}};
  const auto out = ParseReplay(WriteReplay(in));
  ASSERT_TRUE(out) << out.Error();
  EXPECT_EQ(out->focus, in.focus);
}

TEST(ReplayFile, KeepsTheExactFloatOfEveryPosition) {
  ReplayData in = Sample();
  // 959.99994 is the last float below 960, so a writer that rounds to a few digits would turn it
  // into 960 itself, and a third has no finite decimal at all. Nine significant digits are enough
  // to bring any float back exactly.
  in.events = {{1, true, 186.14114379882813f, 0.1f}, {2, false, 1.0f / 3.0f, 959.99994f}};
  const auto out = ParseReplay(WriteReplay(in));
  ASSERT_TRUE(out) << out.Error();
  for (size_t i = 0; i < 2; ++i) {
    EXPECT_EQ(out->events[i].x, in.events[i].x);
    EXPECT_EQ(out->events[i].y, in.events[i].y);
  }
}

// One row of the table below: change edits the parsed JSON of a valid replay, and message is a
// text the parser's error must contain, often with the path of the member at fault.
struct Damage {
  const char* what;
  std::function<void(Json&)> change;
  const char* message;  // part of the error
};

// An edit can break more than one rule at once, so the expected text also fixes which refusal
// comes first. Reordering the checks in the parser can therefore fail a row.
TEST(ReplayFile, RefusesEveryDamagedMember) {
  const Damage cases[] = {
      {"format missing", [](Json& j) { j.erase("format"); }, "\"format\" is missing"},
      {"later format", [](Json& j) { j["format"] = 2; }, "format 2 is not one this game reads"},
      {"format a string", [](Json& j) { j["format"] = "1"; }, "format: not a whole number"},
      {"unknown member", [](Json& j) { j["extra"] = 1; }, "unknown member \"extra\""},
      {"game missing", [](Json& j) { j.erase("game"); }, "\"game\" is missing"},
      {"game empty", [](Json& j) { j["game"] = ""; }, "game: not a version string"},
      {"content short", [](Json& j) { j["content"] = "abc"; }, "content: not 16 hex digits"},
      {"content upper case", [](Json& j) { j["content"] = "0123456789ABCDEF"; },
       "content: not 16 hex digits"},
      {"seed negative", [](Json& j) { j["seed"] = -1; }, "seed:"},
      {"seed fraction", [](Json& j) { j["seed"] = 1.5; }, "seed:"},
      {"window one number", [](Json& j) { j["window"] = {540}; }, "window:"},
      {"window too small",
       [](Json& j) {
         // A width of 63 also leaves the events at x 270 outside the window, yet the error must
         // name the window: its size is judged before the positions that depend on it.
         j["window"] = {63, 960};
       },
       "window:"},
      {"window too large",
       [](Json& j) {
         // Every position of Sample still lies inside a window this high, so only the upper limit
         // on the size can refuse it.
         j["window"] = {540, 9000};
       },
       "window:"},
      {"window strings",
       [](Json& j) {
         // These are the sample's own width and height, so only their type is at fault: digits in
         // a string are not converted.
         j["window"] = {"540", "960"};
       },
       "window:"},
      {"files an array", [](Json& j) { j["files"] = Json::array(); }, "files: not an object"},
      {"file a number", [](Json& j) { j["files"]["preferences.json"] = 3; },
       "files.preferences.json: not a string"},
      {"file outside the folder", [](Json& j) { j["files"]["../x.json"] = "{}"; },
       "not the name of a player file"},
      {"file not a player file", [](Json& j) { j["files"]["a.exe"] = ""; }, "not the name of a player file"},
      {"file too long",
       [](Json& j) { j["files"]["big.json"] = std::string(ReplayData::kMaxPlayerFileBytes + 1, ' '); },
       "files.big.json: longer than"},
      {"events an object", [](Json& j) { j["events"] = Json::object(); }, "events: not an array"},
      {"event member missing", [](Json& j) { j["events"][0].erase("x"); },
       "events[0]: the member \"x\" is missing"},
      {"event member extra", [](Json& j) { j["events"][1]["button"] = 1; },
       "events[1]: unknown member \"button\""},
      {"frame zero", [](Json& j) { j["events"][0]["frame"] = 0; }, "events[0].frame:"},
      {"frame fraction", [](Json& j) { j["events"][0]["frame"] = 1.5; }, "events[0].frame:"},
      {"frames not increasing", [](Json& j) { j["events"][1]["frame"] = 12; },
       "events[1].frame: 12 is not after"},
      {"two releases", [](Json& j) { j["events"][2]["down"] = false; },
       "events[2].down: a release while the pointer is up"},
      {"starts with a release", [](Json& j) { j["events"][0]["down"] = false; },
       "events[0].down: a release while"},
      {"down a number", [](Json& j) { j["events"][0]["down"] = 1; }, "events[0].down: not true or false"},
      {"x negative", [](Json& j) { j["events"][0]["x"] = -0.5; }, "events[0].x:"},
      {"x past the window", [](Json& j) { j["events"][0]["x"] = 541; }, "events[0].x:"},
      {"y past the window", [](Json& j) { j["events"][2]["y"] = 960.5; }, "events[2].y:"},
      {"y a string", [](Json& j) { j["events"][0]["y"] = "1"; }, "events[0].y:"},
      {"event after the end", [](Json& j) { j["check"]["frames"] = 399; }, "comes after the run's end"},
      {"check missing", [](Json& j) { j.erase("check"); }, "\"check\" is missing"},
      {"check frames missing", [](Json& j) { j["check"].erase("frames"); },
       "check: the member \"frames\" is missing"},
      {"check frames too many", [](Json& j) { j["check"]["frames"] = ReplayData::kMaxFrames + 1; },
       "check.frames:"},
      {"log digest short", [](Json& j) { j["check"]["log"][1] = "00"; }, "check.log[1]: not 16 hex digits"},
      {"log a string", [](Json& j) { j["check"]["log"] = "x"; }, "check.log: not an array"},
      {"file digest a number", [](Json& j) { j["check"]["files"]["preferences.json"] = 7; },
       "check.files.preferences.json"},
      {"focus an object", [](Json& j) { j["focus"] = Json::object(); }, "focus: not an array"},
      {"focus member extra",
       [](Json& j) { j["focus"] = Json::parse(R"([{"frame":1,"focused":true,"x":0}])"); },
       "focus[0]: unknown member \"x\""},
      {"focus frames going back",
       [](Json& j) {
         // Both frames lie within the run's 500, so only their order is wrong: 8 follows 9.
         j["focus"] = Json::parse(R"([{"frame":9,"focused":false},{"frame":8,"focused":true}])");
       },
       "focus[1].frame: 8 is before"},
      {"focus after the end", [](Json& j) { j["focus"] = Json::parse(R"([{"frame":501,"focused":false}])"); },
       "focus[0].frame: 501 comes after the run's end"},
      {"focused a number", [](Json& j) { j["focus"] = Json::parse(R"([{"frame":1,"focused":0}])"); },
       "focus[0].focused: not true or false"},
      {"file digest for no player file",
       [](Json& j) { j["check"]["files"]["/etc/passwd"] = "0000000000000000"; },
       "not the name of a player file"},
  };
  // The starting point comes from the writer itself, so the rows damage what WriteReplay really
  // produces and not a copy kept by hand.
  const Json valid = Json::parse(WriteReplay(Sample()));
  for (const Damage& d : cases) {
    // A fresh copy for each row keeps the damage of one from reaching the next.
    Json j = valid;
    d.change(j);
    const auto r = ParseReplay(j.dump());
    // An accepted replay has no error to look into, so the test ends here. A wrong message on the
    // next line is only recorded, and the remaining rows still run.
    ASSERT_FALSE(r) << d.what;
    EXPECT_NE(r.Error().find(d.message), std::string::npos) << d.what << ": " << r.Error();
  }
}

TEST(ReplayFile, RefusesTextThatIsNoReplay) {
  // The 100000 brackets are never closed, so that text is invalid JSON as well. The expected
  // reason shows that depth is judged before the missing end is noticed. The last case is well
  // formed, so there the depth alone refuses it.
  const std::pair<std::string, const char*> cases[] = {
      {"", "not valid JSON"},
      {"{\"format\":1,", "not valid JSON"},
      {"[1]", "not a JSON object"},
      {std::string(100000, '['), "nested deeper"},
      {"{\"format\":1,\"x\":[[[[[[[[[[1]]]]]]]]]]}", "nested deeper"},
  };
  for (const auto& [text, message] : cases) {
    const auto r = ParseReplay(text);
    // One case is 100000 characters long, so a failure shows only the first 40.
    ASSERT_FALSE(r) << text.substr(0, 40);
    EXPECT_NE(r.Error().find(message), std::string::npos) << r.Error();
  }
}

// ReadEventLines reports no error: it stops at the first line it cannot take and returns the
// events before it. EventLine ends each line with its newline, so joining the results gives the
// whole text.
TEST(ReplayFile, EventLinesReadUpToTheLineACrashCutShort) {
  const ReplayEvent events[] = {{5, true, 1.5f, 2.f}, {6, false, 1.5f, 2.f}, {90, true, 100.25f, 3.f}};
  std::string text;
  for (const ReplayEvent& e : events) text += EventLine(e);
  // The member read is the number of events expected back. Without its final newline the third
  // event does not count, although its text is complete, so 2 remain. Nothing is taken after a bad
  // line either: the good line behind the garbage is dropped, which leaves 1.
  const struct {
    std::string text;
    size_t read;
  } cases[] = {
      {text, 3},
      {text + EventLine({91, false, 4.f, 5.f}).substr(0, 12), 3},  // the last write was cut
      {text.substr(0, text.size() - 1), 2},                        // its newline was not written
      {EventLine(events[0]) + "garbage\n" + EventLine(events[1]), 1},
      {"", 0},
  };
  for (const auto& c : cases) {
    const std::vector<ReplayEvent> read = ReadEventLines(c.text);
    ASSERT_EQ(read.size(), c.read) << c.text;
    // In each case the events read are the first ones of the array, so one index fits both, and
    // the bound of 3 keeps it inside the array.
    for (size_t i = 0; i < read.size() && i < 3; ++i) {
      EXPECT_EQ(read[i].frame, events[i].frame);
      EXPECT_EQ(read[i].down, events[i].down);
      EXPECT_EQ(read[i].x, events[i].x);
    }
  }
}

// Replay files store these digests, so a hash that gave other values would no longer match the
// files already written.
TEST(ReplayFile, DigestsAreFnv1a64) {
  // With no bytes to mix in, the result is the hash's starting value.
  EXPECT_EQ(Fnv1a64(""), 0xcbf29ce484222325ull);
  // One step of the hash: the starting value is XORed with the byte 0x61, then multiplied by
  // 0x100000001b3, keeping the low 64 bits.
  EXPECT_EQ(Fnv1a64("a"), 0xaf63dc4c8601ec8cull);
  EXPECT_EQ(Fnv1a64("foobar"), 0x85944171f73967e8ull);
  // 255 is ff, padded with zeros to 16 digits, the only length ParseReplay takes for a digest.
  EXPECT_EQ(DigestHex(0x00000000000000ffull), "00000000000000ff");
}

TEST(ReplayFile, NotificationDigestLeavesOutOnlyTheDueTimes) {
  // The second text differs from this one only in its due time and the third only in its message,
  // so each comparison below turns on a single member.
  const std::string today = R"([{"id":0,"due":"2026-12-24T01:02:03Z","title":"Fizzwhirl","message":"a"}])";
  const std::string later = R"([{"id":0,"due":"2027-01-01T00:00:00Z","title":"Fizzwhirl","message":"a"}])";
  const std::string other = R"([{"id":0,"due":"2026-12-24T01:02:03Z","title":"Fizzwhirl","message":"b"}])";
  EXPECT_EQ(PlayerFileDigest("notifications.json", today), PlayerFileDigest("notifications.json", later));
  EXPECT_NE(PlayerFileDigest("notifications.json", today), PlayerFileDigest("notifications.json", other));
  // Only that file: a "due" anywhere else counts.
  EXPECT_NE(PlayerFileDigest("UserData.json", today), PlayerFileDigest("UserData.json", later));
  // Text that does not parse has no due time to leave out, so the digest falls back to the plain
  // bytes.
  EXPECT_EQ(PlayerFileDigest("notifications.json", "not json"), Fnv1a64("not json"));
}

// The steps build on each other. Each digest is compared with the first one, so apart from the
// change under test the counted files must be as they were at the start.
TEST(ReplayFile, ContentDigestFollowsNamesAndBytesButNotNotes) {
  const TempDir folder("fizz-replay-content");
  const std::string dir = folder.Path();
  // One file lies in a subfolder, so the later changes to it are seen only if the digest walks
  // down the tree.
  fs::create_directories(dir + "/maps");
  reliability::WriteText(dir + "/levels.json", "{}");
  reliability::WriteText(dir + "/maps/basin.json", "[1]");
  const auto first = ContentDigest(dir);
  ASSERT_TRUE(first) << first.Error();
  EXPECT_EQ(*ContentDigest(dir), *first);
  reliability::WriteText(dir + "/README.md", "notes");
  EXPECT_EQ(*ContentDigest(dir), *first);
  reliability::WriteText(dir + "/maps/basin.json", "[2]");
  EXPECT_NE(*ContentDigest(dir), *first);
  // Puts the old bytes back, so that the rename alone accounts for the next difference.
  reliability::WriteText(dir + "/maps/basin.json", "[1]");
  fs::rename(dir + "/maps/basin.json", dir + "/maps/basin2.json");
  EXPECT_NE(*ContentDigest(dir), *first);
  // A folder that does not exist is an error, not the digest of an empty folder.
  EXPECT_FALSE(ContentDigest(dir + "/none"));
}

TEST(ReplayFile, PlayerFilesAreTheJsonFilesOfTheFolderOnly) {
  // The end of the name decides, not whether .json occurs in it: UserData.json.damaged and
  // preferences.json.tmp are left out. A leading dot, a step up to the parent folder, a space and
  // an empty name are refused too.
  const std::pair<const char*, bool> names[] = {
      {"UserData.json", true},
      {"preferences.json", true},
      {"analytics.jsonl", true},
      {"notifications.json", true},
      {"stars.json", true},
      {"UserData.json.damaged", false},
      {"UserData.json.damaged.2", false},
      {"preferences.json.tmp", false},
      {".hidden.json", false},
      {"fizzwhirl.lock", false},
      {"../UserData.json", false},
      {"a b.json", false},
      {"", false},
  };
  for (const auto& [name, player] : names) EXPECT_EQ(IsPlayerFileName(name), player) << name;
}

}  // namespace
}  // namespace fw
