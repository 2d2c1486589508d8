// A win's score on a real headless game scene: counted from what the board collected, saved
// with the stars before the record, and counted up on the win panel.
#include <gtest/gtest.h>

#include "app/GameScene.h"
#include "board/Bubble.h"
#include "board/BubbleController.h"
#include "core/GameManager.h"
#include "core/InputManager.h"
#include "levels/LevelManager.h"
#include "platform/Render.h"
#include "platform/Storage.h"
#include "progress/ScoreStore.h"
#include "support/GameFixture.h"
#include "ui/GameUIController.h"

namespace fw {
namespace {

class Score : public GameFixture {
 protected:
  void SetUp() override {
    GameFixture::SetUp();
    StartOnClearBoard();
  }
  GameManager& Gm() { return *BuiltScene().game; }
  // Neighbours are 0.9 apart and ordinary bubbles 0.91 wide, so each touches the next and the row
  // is one group. Checking its first bubble therefore takes all n.
  void Tap(BubbleType type, int n, float y) {
    std::vector<Bubble*> row;
    for (int i = 0; i < n; ++i) row.push_back(Place(type, {-3.f + 0.9f * static_cast<float>(i), y}));
    Gm().bubbleController->CheckBubble(row.front(), true);
  }
  // Each pass scores one for every goal and steps a frame. The guard ends the loop after 500
  // passes if the level does not complete.
  void CompleteLevel() {
    LevelManager* lm = BuiltScene().levels;
    for (int guard = 0; guard < 500 && !lm->CurrentLevel()->IsCompleted(); ++guard) {
      for (const auto& g : lm->CurrentLevel()->GetGoals()) lm->UpdateScores.Invoke(g->type, 0);
      Frames(1);
    }
  }
};

TEST_F(Score, AWinIsScoredFromWhatTheBoardCollectedAndCountedUp) {
  // The rows differ in colour and lie two apart, so they stay separate groups.
  Tap(BubbleType::Red, 2, -4);    // two popped
  Tap(BubbleType::Green, 4, -2);  // four merged into an explosive bubble
  Frames(2);
  // Bubbles that merge count as pops too: 2 + 4 = 6.
  EXPECT_EQ(Gm().scoreTally.pops, 6);
  EXPECT_EQ(Gm().scoreTally.merges, 1);
  EXPECT_EQ(Gm().scoreTally.blasts, 0);
  // Read before the win, because the moves left are part of the score.
  const int movesLeft = MovesLeft();
  CompleteLevel();
  Gm().CheckGameStateWithDelay(3);
  Seconds(3.2f);
  ASSERT_TRUE(Gm().IsFinished());
  // Still six pops: the goal events sent by CompleteLevel finish the level without adding to the
  // tally, which counts what the board collected.
  const int expected = 6 * ScoreRules::kPerPop + ScoreRules::kPerMerge + movesLeft * ScoreRules::kPerMoveLeft;
  EXPECT_EQ(Gm().scoreEarned, expected);
  EXPECT_EQ(Files::ReadAll(dataDir + "/scores.json").ValueOr(""),
            "{\"levels\":[{\"level\":1,\"score\":" + std::to_string(expected) + "}]}");
  UIText* text = Gm().gameUIController->scoreText.Get();
  ASSERT_TRUE(text && text->Object().ActiveInHierarchy());
  // The file is written while the panel is still counting, so the saved score does not depend on
  // the count reaching its end.
  EXPECT_NE(text->text, GameUIController::ScoreLine(expected, expected, expected)) << "still counting up";
  Seconds(GameUIController::kScoreCountSeconds + 2.f);
  EXPECT_EQ(text->text, "Score " + std::to_string(expected) + "  New best!");
}

// The arguments are the number shown, the score earned and the best, which already includes this
// win. While the shown number is below the earned one there is no ending. At 900 of 900 with a
// best of 900 the win is the record; at 700 with a best of 1230 the old best is named.
TEST(ScoreLine, SaysWhetherTheWinBeatTheBest) {
  EXPECT_EQ(GameUIController::ScoreLine(0, 900, 900), "Score 0");
  EXPECT_EQ(GameUIController::ScoreLine(450, 900, 900), "Score 450");
  EXPECT_EQ(GameUIController::ScoreLine(900, 900, 900), "Score 900  New best!");
  EXPECT_EQ(GameUIController::ScoreLine(700, 700, 1230), "Score 700  Best 1230");
}

}  // namespace
}  // namespace fw
