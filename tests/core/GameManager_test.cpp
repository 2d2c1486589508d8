// One play of a level: the start in its order, the level choice with its fallback, the
// debounced state check, and what a win or a loss records and reports.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "app/GameScene.h"
#include "board/Bubble.h"
#include "board/BubbleController.h"
#include "core/GameManager.h"
#include "core/InputManager.h"
#include "levels/LevelManager.h"
#include "platform/Input.h"
#include "platform/Render.h"
#include "platform/Storage.h"
#include "platform/Time.h"
#include "pool/PoolingManager.h"
#include "progress/UserDataController.h"
#include "support/GameFixture.h"
#include "ui/GameUIController.h"

namespace fw {
namespace {

// Shared helpers for driving one play and reading its traces: the log lines, the analytics file
// and the goals of the current level.
class GameManagerTest : public GameFixture {
 protected:
  GameManager& Gm() { return *BuiltScene().game; }
  // Matches a whole log line, not a part of it, so an expected text must be exact down to its
  // spaces.
  bool Logged(const std::string& line) const { return std::find(log.begin(), log.end(), line) != log.end(); }
  // Reads the file afresh on each call; if it cannot be opened the result is an empty string.
  std::string Analytics() const {
    std::ifstream in(dataDir + "/analytics.jsonl");
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  // Completes every goal of the level by broadcasting until nothing is left to count.
  void CompleteLevel() {
    LevelManager* lm = BuiltScene().levels;
    // The guard ends the loop after 500 rounds, so goals that never complete make the caller's
    // expectations fail instead of hanging the test.
    for (int guard = 0; guard < 500 && !lm->CurrentLevel()->IsCompleted(); ++guard) {
      // The maps carry goals of their own beside the level's, so both lists are broadcast in each
      // round.
      for (const auto& g : lm->CurrentLevel()->GetGoals()) lm->UpdateScores.Invoke(g->type, 0);
      for (const auto& m : lm->CurrentLevel()->levelMaps)
        for (const auto& g : m.GetGoals()) lm->UpdateScores.Invoke(g->type, 0);
      Frames(1);
    }
  }
};

TEST_F(GameManagerTest, FirstStartSavesTheStarterRecordAndPlaysLevelOne) {
  StartGame();
  // The whole file is compared as text, so key order and spacing count as well as the values.
  EXPECT_EQ(*Files::ReadAll(dataDir + "/UserData.json"),
            "{\"version\":\"1.0\",\"lives\":5,\"levelDatas\":[{\"level\":1,\"state\":1}]}");
  EXPECT_TRUE(Logged("Starter User Data"));
  EXPECT_TRUE(Logged("LevelStarted : Level : Level1"));
  EXPECT_EQ(Gm().level, 1);
  const std::string a = Analytics();
  EXPECT_NE(a.find("{\"sdk\":\"analytics\",\"call\":\"screen\",\"name\":\"Level1\",\"class\":\"Level1\"}"),
            std::string::npos)
      << a;
  EXPECT_NE(a.find("{\"sdk\":\"social\",\"call\":\"appEvent\",\"name\":\"LevelStarted\",\"params\":{"
                   "\"Level\":\"Level1\"}}"),
            std::string::npos)
      << a;
}

TEST_F(GameManagerTest, ALevelPastTheEndPlaysAPositionFromFifteenToTwentyNine) {
  constexpr int kStored = 1000;  // far past the end of the test content
  StartGame(kStored);
  EXPECT_EQ(Gm().level, kStored);
  // The remainder runs from 0 to 14, hence positions 15 to 29. Here 1000 % 15 is 10, which gives
  // position 25, while the manager's level and the logged event keep the stored 1000.
  const int position = kStored % 15 + 15;
  EXPECT_TRUE(Logged(std::to_string(BuiltScene().levels->GetLevel(position)->level)))
      << "the asset's own number is logged";
  EXPECT_EQ(BuiltScene().levels->CurrentLevel()->moves, BuiltScene().levels->GetLevel(position)->moves);
  EXPECT_TRUE(Logged("LevelStarted : Level : Level1000"));
}

TEST_F(GameManagerTest, RequestsPushTheCheckBackAndKeepTheLargestDelay) {
  StartGame();
  PressPlay();
  GameManager& gm = Gm();
  gm.play.movesLeft = 0;  // a check that runs ends the level as lost
  // 3 s at 0 and 3 s at 2: one check at 5.
  const double t0 = Time::time;
  gm.CheckGameStateWithDelay(3);
  Seconds(2);
  gm.CheckGameStateWithDelay(3);
  // The clock is now at 4.9 s: past 3 s, when the first request alone would have run, and just
  // short of 5 s.
  Seconds(2.9f);
  EXPECT_FALSE(gm.IsFinished());
  Seconds(0.2f);
  EXPECT_TRUE(gm.IsFinished());
  // The steps add up to 2 + 2.9 + 0.2 = 5.1 s; the tolerance leaves room for rounding to whole
  // frames.
  EXPECT_NEAR(Time::time - t0, 5.1, 0.05);
  EXPECT_TRUE(Logged("LevelFailed : Level : Level1"));
}

TEST_F(GameManagerTest, ASmallerLaterRequestKeepsTheLargerDelay) {
  StartGame();
  PressPlay();
  GameManager& gm = Gm();
  gm.play.movesLeft = 0;
  gm.CheckGameStateWithDelay(3);
  Seconds(1);
  // With the larger delay kept, the check is due at 1 + 3 = 4 s. Taking the new delay would end
  // the play at 2 s, and not pushing back would end it at 3 s; the probes at 3.9 s and 4.1 s rule
  // out both.
  gm.CheckGameStateWithDelay(1);
  Seconds(2.9f);
  EXPECT_FALSE(gm.IsFinished()) << "the check runs 3 s after the second request, not 1 s";
  Seconds(0.2f);
  EXPECT_TRUE(gm.IsFinished());
}

TEST_F(GameManagerTest, ACheckWithMovesAndOpenGoalsOnlyResetsTheDelay) {
  StartGame();
  PressPlay();
  Gm().CheckGameStateWithDelay(3);
  Seconds(3.2f);
  EXPECT_FALSE(Gm().IsFinished());
  // The check has run and found nothing to decide, so the play goes on with no request
  // outstanding.
  EXPECT_FALSE(Gm().HasPendingStateCheck());
}

TEST_F(GameManagerTest, AWinRecordsTheLevelAndTheNextReportsMovesAndSaves) {
  StartGame(3);
  PressPlay();
  // Read before the goals are completed. No tap is made afterwards, so the reported number must
  // equal it.
  const int moves = MovesLeft();
  CompleteLevel();
  Gm().CheckGameStateWithDelay(3);
  // The flag is set inside the request itself, while the result is logged and saved only once the
  // delay has passed.
  EXPECT_TRUE(Gm().isGameCompleted) << "a completing request stops taps at once";
  Seconds(3.2f);
  EXPECT_TRUE(Logged("LevelCompleted : Level : Level3"));
  // A non-breaking space follows the bars here and in the next two lines; an ordinary space would
  // not match.
  EXPECT_TRUE(Logged("LevelMoves : Level : Level3 ||\u00A0 Moves : " + std::to_string(moves)));
  EXPECT_TRUE(Logged("Level: 3 |\u00A0State: 2"));
  EXPECT_TRUE(Logged("Level: 4 |\u00A0State: 1"));
  // The win moves the stored level on to 4, and the saved record holds both the finished level 3
  // and the newly opened level 4.
  EXPECT_EQ(Preferences::GetInt("Level"), 4);
  const std::string file = *Files::ReadAll(dataDir + "/UserData.json");
  EXPECT_NE(file.find("{\"level\":3,\"state\":2},{\"level\":4,\"state\":1}"), std::string::npos) << file;
  // A later request (an explosion set off earlier) must not decide the play again.
  const size_t lines = log.size();
  Gm().CheckGameStateWithDelay(3);
  Seconds(3.2f);
  // Counting starts at the remembered log size, because the first win's line is already in the
  // log.
  EXPECT_EQ(std::count(log.begin() + static_cast<long>(lines), log.end(), "LevelCompleted : Level : Level3"),
            0);
}

TEST_F(GameManagerTest, AWinPastTheEndSendsNoMovesEvent) {
  StartGame(1000);
  PressPlay();
  CompleteLevel();
  Gm().CheckGameStateWithDelay(3);
  Seconds(3.2f);
  EXPECT_TRUE(Logged("LevelCompleted : Level : Level1000"));
  // rfind with position 0 can match only at the start of a line, so this is a prefix test for the
  // event whatever its level and number.
  EXPECT_TRUE(std::none_of(log.begin(), log.end(),
                           [](const std::string& l) { return l.rfind("LevelMoves", 0) == 0; }));
  // The stored level keeps counting past the end of the content, from 1000 to 1001.
  EXPECT_EQ(Preferences::GetInt("Level"), 1001);
}

TEST_F(GameManagerTest, ALossReportsFailureAndSavesNothing) {
  StartGame();
  PressPlay();
  // Taken after the start, which has already written the starter record, so a difference later
  // could only come from the loss.
  const std::string before = *Files::ReadAll(dataDir + "/UserData.json");
  Gm().inputManager->SetMovesLeft(0);
  Gm().CheckGameStateWithDelay(3);
  Seconds(3.2f);
  EXPECT_TRUE(Logged("LevelFailed : Level : Level1"));
  EXPECT_EQ(*Files::ReadAll(dataDir + "/UserData.json"), before);
  EXPECT_FALSE(Preferences::HasKey("Level"));
}

TEST_F(GameManagerTest, TapsAreTakenOnlyAfterPlayAndUntilTheMovesRunOut) {
  StartGame();
  Seconds(3);
  InputManager& input = *Gm().inputManager;
  EXPECT_FALSE(input.IsActive()) << "the start panel holds the taps back";
  PressPlay();
  EXPECT_TRUE(input.IsActive());
  // The value goes below zero before it reaches zero, which tells a test for exactly 0 from a test
  // for 0 or less.
  input.SetMovesLeft(-1);
  EXPECT_TRUE(input.IsActive()) << "only exactly 0 switches taps off";
  input.SetMovesLeft(0);
  EXPECT_FALSE(input.IsActive());
}

TEST_F(GameManagerTest, APressHeldDownChecksOnce) {
  StartGame();
  PressPlay();
  Seconds(4);
  BubbleController& bc = *Gm().bubbleController;
  std::vector<BubbleController::Group> groups;
  bc.FindGroups(groups);
  // A pair is the smallest group that can be tapped; pressing a lone bubble would leave the move
  // count unable to prove anything.
  auto it = std::find_if(groups.begin(), groups.end(), [](const auto& g) { return g.size >= 2; });
  ASSERT_NE(it, groups.end());
  // Presses are queued in screen coordinates, so the bubble's world position goes through the main
  // camera first.
  const Vec2 screen = Camera::Main()->WorldToScreen(it->tapped->Object().Position().xy());
  const int moves = MovesLeft();
  Pointer::QueuePress(screen);
  // Thirty frames pass without a release. Acting on the held state in each frame could spend a
  // move more than once; the release afterwards must cost nothing either.
  Frames(30);  // held down
  EXPECT_EQ(MovesLeft(), moves - 1);
  Pointer::QueueRelease(screen);
  Frames(2);
  EXPECT_EQ(MovesLeft(), moves - 1);
}

}  // namespace
}  // namespace fw

namespace fw {
namespace {

// The play's end is heard once: the board stops (the blocker up, the bag empty) and the HUD opens
// the game-over panel, and a second decision tells nobody again.
TEST_F(GameManagerTest, ThePlaysEndStopsTheBoardAndOpensThePanelOnce) {
  StartGame();
  PressPlay();
  GameManager& gm = Gm();
  BubbleController& bc = *gm.bubbleController;
  GameUIController& hud = *gm.gameUIController;
  std::vector<std::string> heard;
  bool stoppedAndShown = false;
  // Subscribed after the scene's own listeners, so it hears after both of them.
  gm.play.ended.Subscribe([&](const PlayResult& r) {
    heard.push_back(std::string(r.won ? "won" : "lost") + " " + std::to_string(r.stars));
    // Read inside the listener, so it records the board and the panel at the moment of the event
    // and not half a second later.
    stoppedAndShown = bc.blocker->ActiveSelf() && bc.BubbleStack().empty() && hud.IsGameOverShown();
  });
  gm.play.movesLeft = 0;
  gm.CheckGameStateWithDelay(0.1f);
  Seconds(0.5f);
  gm.LoseForNoMoves();  // decided already: nobody hears it again
  // Comparing the whole list checks the result, the zero stars and, by its single entry, that the
  // second decision reached no listener.
  EXPECT_EQ(heard, (std::vector<std::string>{"lost 0"}));
  EXPECT_TRUE(stoppedAndShown);
}

}  // namespace
}  // namespace fw
