// Challenge links through the real binary: a recorded win shared by its SHARE button gives a link
// that --replay confirms with the win's real figures, and a link with a tap moved, made on other
// content or by another version, or damaged is refused with the reason; --verify-replays takes
// links beside replays.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "reliability/GameProcess.h"
#include "replay/ChallengeLink.h"
#include "support/TempDir.h"
#include "support/TestContent.h"

namespace fw {
namespace {

namespace fs = std::filesystem;
using reliability::GameRun;
using reliability::ReadText;
using reliability::WriteText;

// Runs the game's binary as a child process and judges it by exit status and printed text. Before
// each test SetUp records a won play with its share link; Check then replays a link or a link
// file, and Changed decodes the link, edits it and encodes it again. Status 0 goes with a
// confirmed win, 1 with a play that does not bear out the claim, and 2 with a link refused for its
// content, version or damage.
class ChallengeRun : public ::testing::Test {
 protected:
  // Level 6 won by the built-in player with seed 10 (the golden chain reaction's play), shared.
  void SetUp() override {
    const std::string data = root + "/data";
    fs::create_directories(data);
    WriteText(data + "/preferences.json", R"({"Level":6})");
    // The stored level must be on disk before this run starts, since no argument names level 6.
    // The link file takes its name from the --record path: play.json gives play-level-6.link.
    recorded = reliability::RunToEnd(
        reliability::GameCommand({"--headless", "--autoplay", "--autoplay-share", "--plays", "1", "--seed",
                                  "10", "--content", kTestContentDir, "--data-dir", data, "--record",
                                  root + "/play.json", "--share-page", "https://example.org/fizz/"}));
    // A fatal failure in SetUp makes gtest skip the test body, so no test works on a missing link.
    ASSERT_EQ(recorded.status, 0) << recorded.err;
    linkFile = root + "/play-level-6.link";
    ASSERT_TRUE(fs::exists(linkFile)) << recorded.err;
    link = ReadText(linkFile);
    while (!link.empty() && link.back() == '\n') link.pop_back();
  }
  GameRun Check(const std::string& linkOrFile, const std::string& content = kTestContentDir) {
    return reliability::RunToEnd(reliability::GameCommand(
        {"--headless", "--replay", linkOrFile, "--content", content}, {"env", "TMPDIR=" + root}));
  }
  // The result is encoded afresh, so it is a well-formed link and a refusal comes from the edit
  // itself, not from damage.
  std::string Changed(const std::function<void(Challenge&)>& change) {
    auto c = DecodeChallenge(link);
    EXPECT_TRUE(c) << c.Error();
    change(*c);
    return "https://example.org/fizz/?challenge=" + EncodeChallenge(*c);
  }

  TempDir folder{"fizz-challenge-test"};
  // Must stay below folder: members are initialised in declaration order, and this one reads
  // folder's path.
  std::string root = folder.Path();
  GameRun recorded;
  std::string linkFile, link;
};

TEST_F(ChallengeRun, ASharedWinIsConfirmedWithItsRealFigures) {
  // Searching backwards from position 0 can match only at the start, so this is a prefix test.
  EXPECT_EQ(link.rfind("https://example.org/fizz/?challenge=", 0), 0u) << link;
  EXPECT_NE(recorded.out.find("share: " + link + "\n"), std::string::npos) << "the link is printed";
  const auto claim = DecodeChallenge(link);
  ASSERT_TRUE(claim) << claim.Error();
  // The figures the play's own log gave.
  EXPECT_EQ(claim->claim.level, 6);
  EXPECT_NE(recorded.out.find("LevelMoves : Level : Level6 ||\u00a0 Moves : " +
                              std::to_string(claim->claim.movesLeft) + "\n"),
            std::string::npos)
      << recorded.out;
  const std::string confirmed = "confirmed: " + ClaimLine(claim->claim);
  for (const std::string& given : {link, linkFile}) {
    const GameRun run = Check(given);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.err.find(confirmed), std::string::npos) << run.err;
  }
}

TEST_F(ChallengeRun, AChangedOrForeignLinkIsRefusedWithTheReason) {
  struct Case {
    const char* what;
    std::string link;
    std::string content;
    int status;
    const char* message;
  };
  // Press and release move by the same 50, so the pair stays one tap. The sign depends on the side
  // of x 270: 300 becomes 250, and 200 becomes 250 too.
  const std::string tapMoved = Changed([](Challenge& c) {
    // The first tap on the board, right after PLAY's press and release.
    for (int i : {2, 3}) c.play.events[i].x += c.play.events[i].x > 270 ? -50.f : 50.f;
  });
  // The play is left alone, so its replay ends with one move fewer than the link claims.
  const std::string moreMoves = Changed([](Challenge& c) { ++c.claim.movesLeft; });
  const std::string otherVersion = Changed([](Challenge& c) { c.play.game = "0.1"; });
  std::string damaged = link;
  // Swaps one character for one sure to differ: an x becomes y, anything else becomes x.
  damaged[damaged.size() - 20] = damaged[damaged.size() - 20] == 'x' ? 'y' : 'x';
  const Case cases[] = {
      {"a tap moved", tapMoved, kTestContentDir, 1, "refused: the link says it won level 6 with"},
      {"more moves claimed", moreMoves, kTestContentDir, 1, "refused: the link says it won level 6 with"},
      {"other content", link, FIZZ_SOURCE_ASSETS, 2, "refused: recorded on other content"},
      {"another version", otherVersion, kTestContentDir, 2, "refused: recorded with Fizzwhirl 0.1"},
      {"damaged", damaged, kTestContentDir, 2, "refused: damaged"},
  };
  for (const Case& c : cases) {
    const GameRun run = Check(c.link, c.content);
    EXPECT_EQ(run.status, c.status) << c.what << "\n" << run.err;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << c.what << "\n" << run.err;
  }
}

TEST_F(ChallengeRun, AFolderOfLinksAndReplaysStopsAtTheFirstThatDiffers) {
  const std::string dir = root + "/shared";
  fs::create_directories(dir);
  fs::copy_file(linkFile, dir + "/a.link");
  fs::copy_file(root + "/play.json", dir + "/b.json");
  const auto verify = [&] {
    return reliability::RunToEnd(reliability::GameCommand(
        {"--verify-replays", dir, "--content", kTestContentDir}, {"env", "TMPDIR=" + root}));
  };
  const GameRun all = verify();
  EXPECT_EQ(all.status, 0) << all.err;
  EXPECT_NE(all.err.find("all 2 as recorded"), std::string::npos) << all.err;
  // Changing a.link rather than b.json leaves a file after the first difference, which lets the
  // last check see that the run stopped there.
  WriteText(dir + "/a.link", Changed([](Challenge& c) {
                               c.play.events[2].y += 80;
                               c.play.events[3].y += 80;
                             }) + "\n");
  const GameRun changed = verify();
  EXPECT_EQ(changed.status, 1) << changed.err;
  EXPECT_NE(changed.err.find("a.link: refused: the link says"), std::string::npos) << changed.err;
  EXPECT_EQ(changed.err.find("b.json"), std::string::npos) << "the check stops at the first that differs";
}

}  // namespace
}  // namespace fw
