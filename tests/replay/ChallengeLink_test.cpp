// A challenge link on its own: what is encoded decodes to the same play and claim from any form
// of address, the payload's bytes stay as they are (links already shared must keep opening),
// and every damaged, foreign or impossible link is refused with the reason.
#include "replay/ChallengeLink.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace fw {
namespace {

Challenge SampleChallenge() {
  Challenge c;
  ReplayData& p = c.play;
  p.game = "1.0";
  p.content = "0123456789abcdef";
  p.seed = 18446744073709551615ull;
  p.width = 540;
  p.height = 960;
  p.files = {{"preferences.json", "{\"Level\":6}"}, {"UserData.json", "{\"n\":\"caf\u00e9 \u2019\"}"}};
  // A tap, a press dragged before its release, a press held past the win.
  p.events = {{249, true, 340.f, 642.f},
              {250, false, 340.f, 642.f},
              {433, true, 361.4968566894531f, 143.9117431640625f},
              {441, false, 0.1f, 960.f},
              {1459, true, 1.f / 3.f, 0.f}};
  p.focus = {{0, false}, {0, true}, {900, false}, {1200, true}};
  c.claim = {6, 3, 3, 1459};
  p.check.frames = c.claim.frame;
  return c;
}

void ExpectSamePlay(const Challenge& got, const Challenge& want) {
  EXPECT_EQ(got.claim, want.claim);
  EXPECT_EQ(got.play.game, want.play.game);
  EXPECT_EQ(got.play.content, want.play.content);
  EXPECT_EQ(got.play.seed, want.play.seed);
  EXPECT_EQ(got.play.width, want.play.width);
  EXPECT_EQ(got.play.height, want.play.height);
  EXPECT_EQ(got.play.files, want.play.files);
  ASSERT_EQ(got.play.events.size(), want.play.events.size());
  for (size_t i = 0; i < want.play.events.size(); ++i) {
    EXPECT_EQ(got.play.events[i].frame, want.play.events[i].frame) << i;
    EXPECT_EQ(got.play.events[i].down, want.play.events[i].down) << i;
    EXPECT_EQ(got.play.events[i].x, want.play.events[i].x) << i;  // the exact float
    EXPECT_EQ(got.play.events[i].y, want.play.events[i].y) << i;
  }
  EXPECT_EQ(got.play.focus, want.play.focus);
  EXPECT_EQ(got.play.check.frames, want.claim.frame);
  EXPECT_TRUE(got.play.check.log.empty());
}

// Packed bytes in the link's alphabet.
std::string InAlphabet(const std::string& packed) {
  static const char* kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
  std::string out;
  uint32_t acc = 0;
  int bits = 0;
  for (unsigned char ch : packed) {
    acc = acc << 8 | ch;
    for (bits += 8; bits >= 6;) out.push_back(kAlphabet[(acc >> (bits -= 6)) & 63]);
  }
  if (bits > 0) out.push_back(kAlphabet[(acc << (6 - bits)) & 63]);
  return out;
}

// A payload of chosen bytes, as the game writes one: the bytes and their checksum as one run of
// literals (which the unpacker takes like any other), in the link's alphabet.
std::string ByHand(const std::string& raw, bool withChecksum = true) {
  std::string body = raw;
  if (withChecksum) {
    uint64_t sum = Fnv1a64(raw);
    for (int i = 0; i < 8; ++i, sum >>= 8) body.push_back(static_cast<char>(sum & 0xff));
  }
  auto varint = [](std::string& out, uint64_t v) {
    for (; v >= 0x80; v >>= 7) out.push_back(static_cast<char>((v & 0x7f) | 0x80));
    out.push_back(static_cast<char>(v));
  };
  std::string packed;
  varint(packed, body.size());
  varint(packed, body.size());
  return InAlphabet(packed + body);
}

TEST(ChallengeLink, DecodesWhatItEncodedFromEveryFormOfAddress) {
  const Challenge in = SampleChallenge();
  const std::string payload = EncodeChallenge(in);
  for (const std::string& link :
       {payload, "https://example.org/fizz/?challenge=" + payload,
        "http://127.0.0.1:8123/index.html?mute&challenge=" + payload + "&headless#top",
        "challenge=" + payload, "  " + payload + "\n"}) {
    SCOPED_TRACE(link.substr(0, 50));
    const auto out = DecodeChallenge(link);
    ASSERT_TRUE(out) << out.Error();
    ExpectSamePlay(*out, in);
  }
}

TEST(ChallengeLink, ThePayloadsBytesStayAsTheyAre) {
  // Links already shared must keep opening: a change here is a new link format.
  EXPECT_EQ(EncodeChallenge(SampleChallenge()),
            "kwEOAQMxLjDvzauJZ0UjAf8EADcBnATABwYDA7MLAg1Vc2VyRGF0YS5qc29uEXsibiI6ImNhZsOpIOKAmSJ9EHByZWZlcmVu"
            "Y2VzASJBC3siTGV2ZWwiOjZ9"
            "BfkBqAWECgEAtwEBmb-0QwFo6Q9DCAEBzczMPYAP-gcBq6qqPgAEAAGIDtkErakR25TLeXA");
}

TEST(ChallengeLink, KeepsTheDragsOfAHeldPointer) {
  // A "down" while down is a move of the held pointer: a drag of the level map. Each kind of
  // event after a press: moves, a release past the last move, one where the drag ended.
  Challenge c = SampleChallenge();
  c.play.events = {{249, true, 340.f, 642.f},  {250, false, 340.f, 642.f}, {433, true, 361.5f, 143.25f},
                   {434, true, 300.f, 200.5f}, {436, true, 300.f, 900.f},  {441, false, 0.1f, 960.f},
                   {600, true, 10.f, 10.f},    {601, true, 20.f, 20.f},    {602, false, 20.f, 20.f},
                   {1459, true, 1.f / 3.f, 0.f}};
  const auto out = DecodeChallenge(EncodeChallenge(c));
  ASSERT_TRUE(out) << out.Error();
  ExpectSamePlay(*out, c);
}

TEST(ChallengeLink, IsCompactForALongPlay) {
  // 300 taps, each a press and a release at a whole pixel, with a start of three player files.
  Challenge c = SampleChallenge();
  c.play.events.clear();
  for (uint64_t i = 0; i < 300; ++i) {
    const float x = static_cast<float>(20 + (i * 37) % 500), y = static_cast<float>(150 + (i * 53) % 700);
    c.play.events.push_back({400 + i * 180, true, x, y});
    c.play.events.push_back({401 + i * 180, false, x, y});
  }
  c.claim.frame = c.play.check.frames = 400 + 300 * 180;
  c.play.files["stars.json"] = R"({"1":3,"2":3,"3":2,"4":3,"5":1,"6":3,"7":3,"8":2,"9":3,"10":3})";
  const std::string payload = EncodeChallenge(c);
  // Some 9 characters a tap; the events alone take some 33 KB in a replay file.
  EXPECT_EQ(payload.size(), 2623u);
  const auto out = DecodeChallenge(payload);
  ASSERT_TRUE(out) << out.Error();
  ExpectSamePlay(*out, c);
}

TEST(ChallengeLink, ChoosesTheWinsPlayOutOfTheRecordedRun) {
  Challenge recorded = SampleChallenge();
  recorded.play.check.log = {1, 2, 3};
  recorded.play.check.files = {{"stars.json", 4}};
  const Challenge c = ChallengeOfWin(recorded.play, {6, 3, 3, 441});
  ASSERT_EQ(c.play.events.size(), 4u) << "what came after the win is no part of it";
  EXPECT_EQ(c.play.focus.size(), 2u);
  EXPECT_EQ(c.play.check.frames, 441u);
  EXPECT_TRUE(c.play.check.log.empty());
  EXPECT_TRUE(c.play.check.files.empty());
  EXPECT_EQ(c.play.files, recorded.play.files);
  EXPECT_EQ(EncodeChallengeOfWin(recorded.play, c.claim), EncodeChallenge(c));
}

TEST(ChallengeLink, SaysTheClaimAsAPersonWould) {
  const std::pair<ChallengeClaim, const char*> cases[] = {
      {{6, 3, 3, 1}, "won level 6 with 3 moves left, 3 stars"},
      {{12, 1, 1, 1}, "won level 12 with 1 move left, 1 star"},
      {{2, 0, 2, 1}, "won level 2 with 0 moves left, 2 stars"},
  };
  for (const auto& [claim, line] : cases) EXPECT_EQ(ClaimLine(claim), line);
}

TEST(ChallengeLink, TellsALinkFromAReplayFile) {
  EXPECT_TRUE(LooksLikeChallengeLink("https://x/?challenge=AAAA"));
  EXPECT_TRUE(LooksLikeChallengeLink("\n qQFYAQMx\n"));
  EXPECT_FALSE(LooksLikeChallengeLink("{\n  \"format\": 1,"));
  EXPECT_FALSE(LooksLikeChallengeLink("  {}"));
  EXPECT_FALSE(LooksLikeChallengeLink("[[[[")) << "a damaged replay is refused as one";
  EXPECT_FALSE(LooksLikeChallengeLink(""));
}

struct LinkRefusal {
  const char* what;
  std::string link;
  const char* message;  // part of the reason
};

TEST(ChallengeLink, RefusesDamagedAndForeignLinksWithTheReason) {
  const std::string good = EncodeChallenge(SampleChallenge());
  std::string flipped = good;
  flipped[good.size() / 2] = flipped[good.size() / 2] == 'A' ? 'B' : 'A';
  // The payload's bytes start with the format, then the game's version.
  const std::string shortBody = std::string(
      "\x01\x03"
      "1.0",
      5);
  std::string wrongSum = ByHand(shortBody + std::string(40, '\0'), false);
  const LinkRefusal cases[] = {
      {"nothing after the key", "https://x/?challenge=&mute", "holds no play"},
      {"a character of no link", good.substr(0, 10) + "+" + good.substr(11),
       "the character '+' is none a link is written with"},
      {"a space inside", good.substr(0, 10) + " " + good.substr(10), "the character ' '"},
      {"cut short", good.substr(0, good.size() - 7), "damaged"},
      {"one character changed", flipped, "damaged"},
      {"a stray last character", good + "A", "damaged"},
      {"longer than any link", std::string(ChallengeLimits::kMaxLinkBytes + 1, 'A'), "longer than"},
      {"unpacks to too much", InAlphabet(std::string("\xff\xff\xff\xff\x0f\x01", 6)),
       "more than a challenge holds"},
      {"a later format", ByHand(std::string("\x02", 1) + "rest"),
       "a challenge of format 2, which this game does not read"},
      {"the checksum does not match", wrongSum, "its checksum does not match"},
      {"the body ends early", ByHand(shortBody), "damaged: it ends early"},
  };
  for (const LinkRefusal& r : cases) {
    const auto out = DecodeChallenge(r.link);
    ASSERT_FALSE(out) << r.what;
    EXPECT_NE(out.Error().find(r.message), std::string::npos) << r.what << ": " << out.Error();
  }
}

TEST(ChallengeLink, RefusesAPlayNoRunCouldHaveGiven) {
  struct Impossible {
    const char* what;
    std::function<void(Challenge&)> change;
    const char* message;
  };
  const Impossible cases[] = {
      {"no stars", [](Challenge& c) { c.claim.stars = 0; },
       "it claims level 6 with 3 moves left and 0 stars"},
      {"four stars", [](Challenge& c) { c.claim.stars = 4; }, "and 4 stars"},
      {"level 0", [](Challenge& c) { c.claim.level = 0; }, "it claims level 0 with"},
      {"a window too large", [](Challenge& c) { c.play.height = 9000; }, "in a window of 540x9000"},
      {"a window too small", [](Challenge& c) { c.play.width = 10; }, "window:"},
      {"a tap outside the window", [](Challenge& c) { c.play.events[0].x = 541; }, "events[0].x:"},
      {"a tap after the win", [](Challenge& c) { c.claim.frame = 1000; }, "comes after the run's end"},
      {"two events in one frame", [](Challenge& c) { c.play.events[1].frame = 249; },
       "events[1].frame: 249 is not after"},
      {"no player file", [](Challenge& c) { c.play.files["../x.json"] = "{}"; },
       "not the name of a player file"},
      {"a player file not text", [](Challenge& c) { c.play.files["stars.json"] = "{\"1\":\x81}"; },
       "is not UTF-8"},
      {"a version not text", [](Challenge& c) { c.play.game = "1.\xff"; }, "is not UTF-8"},
  };
  for (const Impossible& i : cases) {
    Challenge c = SampleChallenge();
    i.change(c);
    const auto out = DecodeChallenge(EncodeChallenge(c));
    ASSERT_FALSE(out) << i.what;
    EXPECT_NE(out.Error().find("the play in it is impossible: "), std::string::npos)
        << i.what << ": " << out.Error();
    EXPECT_NE(out.Error().find(i.message), std::string::npos) << i.what << ": " << out.Error();
  }
}

}  // namespace
}  // namespace fw
