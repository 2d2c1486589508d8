// The shell around a play: the frontier that a replay never moves back, the pause that stops
// the clock and keeps every tap off the board, the game-over panel's guarded buttons, and the
// move that a won level no longer takes.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "app/GameScene.h"
#include "board/Bubble.h"
#include "board/BubbleController.h"
#include "board/ExplosiveBubble.h"
#include "core/GameManager.h"
#include "core/InputManager.h"
#include "core/SessionStats.h"
#include "levels/LevelManager.h"
#include "platform/Audio.h"
#include "platform/Input.h"
#include "platform/Render.h"
#include "platform/Storage.h"
#include "platform/TextMetrics.h"
#include "platform/Time.h"
#include "pool/PoolingManager.h"
#include "progress/BoosterStore.h"
#include "progress/LevelChoice.h"
#include "progress/StarsStore.h"
#include "progress/UserDataController.h"
#include "support/GameFixture.h"
#include "ui/GameUIController.h"
#include "ui/GoalUI.h"
#include "ui/LevelMap.h"
#include "ui/PauseController.h"

namespace fw {
namespace {

class ShellTest : public GameFixture {
 protected:
  GameManager& Gm() { return *BuiltScene().game; }
  PauseController& Pause() { return *Gm().gameUIController->pauseController; }
  LevelMapController& Map() { return *Gm().gameUIController->levelMap; }
  bool Logged(const std::string& line) const { return std::find(log.begin(), log.end(), line) != log.end(); }
  void CompleteLevel() {
    LevelManager* lm = BuiltScene().levels;
    for (int guard = 0; guard < 500 && !lm->CurrentLevel()->IsCompleted(); ++guard) {
      for (const auto& g : lm->CurrentLevel()->GetGoals()) lm->UpdateScores.Invoke(g->type, 0);
      for (const auto& m : lm->CurrentLevel()->levelMaps)
        for (const auto& g : m.GetGoals()) lm->UpdateScores.Invoke(g->type, 0);
      Frames(1);
    }
  }
  void Win() {
    CompleteLevel();
    Gm().CheckGameStateWithDelay(3);
    Seconds(3.2f);
  }
  // A player who has won levels 1 to frontier - 1.
  void RecordUpTo(int frontier) {
    std::string entries;
    for (int l = 1; l <= frontier; ++l)
      entries += (l > 1 ? "," : "") + std::string("{\"level\":") + std::to_string(l) +
                 ",\"state\":" + (l < frontier ? "2" : "1") + "}";
    std::ofstream(dataDir + "/UserData.json")
        << "{\"version\":\"1.0\",\"lives\":5,\"levelDatas\":[" << entries << "]}";
  }
  Vec2 ScreenOf(const SceneObject& obj) { return Camera::Main()->WorldToScreen(obj.Position().xy()); }
  Vec2 ScreenOfButton(const UIButton& b) { return Screen::CanvasToScreen(CanvasPointOf(b.Object())); }
};

// A level picked on the map records its win like any other, but the stored level, which the app
// opens on, stays at the frontier; NEXT after a replay plays the frontier.
TEST_F(ShellTest, AReplayNeverMovesTheFrontierBack) {
  struct Case {
    int frontier, chosen;
    std::optional<int> nextChoice;
  } cases[] = {{4, 2, std::nullopt}, {4, 3, std::nullopt}, {5, 1, std::nullopt}};
  for (const Case& c : cases) {
    SCOPED_TRACE("frontier " + std::to_string(c.frontier) + ", replaying " + std::to_string(c.chosen));
    TearDown();
    SetUp();
    RecordUpTo(c.frontier);
    Preferences::SetInt("Level", c.frontier);
    LevelChoice::Choose(c.chosen);
    StartGame(c.frontier);
    ASSERT_EQ(Gm().level, c.chosen);
    PressPlay();
    Win();
    // The lines of a win are those of any win.
    EXPECT_TRUE(Logged("Level: " + std::to_string(c.chosen) + " |\u00A0State: 2"));
    EXPECT_TRUE(Logged("Level: " + std::to_string(c.chosen + 1) + " |\u00A0State: 1"));
    EXPECT_EQ(Files::ReadAll(dataDir + "/preferences.json").ValueOr(""),
              "{\"Level\":" + std::to_string(c.frontier) + "}");
    EXPECT_EQ(UserDataController::GetUserLevelData(c.chosen)->state, UserDataController::kStateCompleted);
    EXPECT_EQ(LevelChoice::Chosen(), c.nextChoice);
    EXPECT_EQ(LevelChoice::LevelToPlay(), c.frontier) << "NEXT plays the stored level";
    EXPECT_GE(StarsStore::Get(c.chosen), 1);
  }
}

TEST_F(ShellTest, TheFrontierItselfIsNoChoice) {
  Preferences::SetInt("Level", 3);
  LevelChoice::Choose(3);
  EXPECT_FALSE(LevelChoice::Chosen());
  LevelChoice::Choose(0);
  EXPECT_FALSE(LevelChoice::Chosen());
  LevelChoice::Choose(2);
  EXPECT_EQ(LevelChoice::LevelToPlay(), 2);
}

TEST_F(ShellTest, AWinEarnsStarsKeptInTheirOwnFileAndTheRecordKeepsItsForm) {
  StartGame(3);
  PressPlay();
  Win();
  EXPECT_EQ(Gm().starsEarned, 3) << "every move left";
  EXPECT_EQ(Files::ReadAll(dataDir + "/stars.json").ValueOr(""), "{\"levels\":[{\"level\":3,\"stars\":3}]}");
  EXPECT_EQ(
      Files::ReadAll(dataDir + "/UserData.json").ValueOr(""),
      "{\"version\":\"1.0\",\"lives\":5,\"levelDatas\":[{\"level\":1,\"state\":1},{\"level\":3,\"state\":2},"
      "{\"level\":4,\"state\":1}]}");
}

TEST_F(ShellTest, WhilePausedTimeStandsStillAndNoTapReachesTheBoard) {
  StartOnClearBoard();
  Bubble* a = Place(BubbleType::Red, {0, -2});
  Place(BubbleType::Red, {0.9f, -2});
  Bubble* rolling = Place(BubbleType::Yellow, {-3, 0});
  rolling->bubbleRigidbody->SetVelocity({2, 0});
  Frames(2);
  const int moves = MovesLeft();
  Pause().Pause();
  ASSERT_TRUE(Gm().isPaused);
  const double t0 = Time::time;
  const Vec2 rollingAt = rolling->Object().Position().xy();
  const Vec2 tap = ScreenOf(a->Object());
  // Straight onto the bubble, through the dimmed panel.
  Pointer::QueueTap(tap);
  Seconds(2);
  EXPECT_EQ(MovesLeft(), moves);
  EXPECT_TRUE(a->Object().ActiveInHierarchy()) << "the bubble under the panel was not popped";
  EXPECT_EQ(Time::time, t0);
  EXPECT_EQ(rolling->Object().Position().xy(), rollingAt) << "no physics step ran";
  Pause().Resume();
  Frames(2);
  EXPECT_GT(Time::time, t0);
  Pointer::QueueTap(ScreenOf(a->Object()));
  Frames(3);
  EXPECT_EQ(MovesLeft(), moves - 1) << "after resuming, the same tap plays";
}

TEST_F(ShellTest, EscAndThePauseButtonPauseAndAPressOnTheButtonPopsNothingUnderIt) {
  StartOnClearBoard();
  Keyboard::Set(Key::Escape, true);
  Keyboard::Set(Key::Escape, false);
  Frames(1);
  EXPECT_TRUE(Pause().IsPaused());
  Keyboard::Set(Key::Escape, true);
  Keyboard::Set(Key::Escape, false);
  Frames(1);
  EXPECT_FALSE(Pause().IsPaused());
  EXPECT_EQ(Time::timeScale, 1.0f);
  // A run being recorded keeps the pointer only: a pause by key would be missing from it.
  Pointer::SetObserver([](const PointerTransition&) {});
  Keyboard::Set(Key::Escape, true);
  Keyboard::Set(Key::Escape, false);
  Frames(1);
  EXPECT_FALSE(Pause().IsPaused());
  Pointer::SetObserver(nullptr);

  // Two bubbles right under the pause button.
  UIButton* pause = Pause().pauseButton.Get()->Get<UIButton>();
  const Vec2 at = Camera::Main()->ScreenToWorld(ScreenOfButton(*pause));
  Bubble* under = Place(BubbleType::Red, at);
  Place(BubbleType::Red, at + Vec2{0.9f, 0});
  Frames(1);
  const int moves = MovesLeft();
  Pointer::QueueTap(ScreenOfButton(*pause));
  Frames(3);
  EXPECT_TRUE(Pause().IsPaused());
  EXPECT_EQ(MovesLeft(), moves);
  EXPECT_TRUE(under->Object().ActiveInHierarchy());
}

TEST_F(ShellTest, TheGameOverButtonsTakeNoTapForHalfASecondNorOneThatBeganOnTheBoard) {
  StartGame();
  PressPlay();
  Seconds(1);
  GameUIController& hud = *Gm().gameUIController;
  const Vec2 next = ScreenOfButton(*hud.playButton.Get()) * 1.0f;
  // The panel is closed: this press lands on the board, and is held while the panel opens.
  Gm().inputManager->SetMovesLeft(0);
  Gm().CheckGameStateWithDelay(3);
  Seconds(2.9f);
  Pointer::QueuePress(next);
  Seconds(1.5f);
  ASSERT_TRUE(hud.IsPanelOpen());
  Pointer::QueueRelease(next);
  Frames(2);
  EXPECT_EQ(SessionStats::Get().playsEnded, 0) << "a press that began on the board";
  // A reload would follow a press that counts; a fresh panel shows the guard.
  TearDown();
  SetUp();
  StartGame();
  PressPlay();
  Seconds(1);
  GameUIController& hud2 = *Gm().gameUIController;
  Gm().inputManager->SetMovesLeft(0);
  Gm().CheckGameStateWithDelay(3);
  Seconds(3.35f);  // the panel has grown and is open to the eye
  ASSERT_TRUE(hud2.IsPanelOpen());
  ASSERT_TRUE(hud2.ButtonsGuarded());
  Pointer::QueueTap(ScreenOfButton(*hud2.playButton.Get()));
  Frames(3);
  EXPECT_EQ(SessionStats::Get().playsEnded, 0) << "within the first half second";
  Seconds(0.5f);
  EXPECT_FALSE(hud2.ButtonsGuarded());
  Pointer::QueueTap(ScreenOfButton(*hud2.playButton.Get()));
  Frames(3);
  EXPECT_EQ(SessionStats::Get().playsEnded, 1);
}

TEST_F(ShellTest, ALossSaysWhatWasMissingAndAWinTheMovesLeft) {
  StartGame();
  PressPlay();
  Gm().inputManager->SetMovesLeft(0);
  Gm().CheckGameStateWithDelay(3);
  Seconds(3.5f);
  EXPECT_EQ(Gm().gameUIController->resultText->text, "Still needed: 22 Blue");
  TearDown();
  SetUp();
  StartGame(3);
  PressPlay();
  Gm().inputManager->SetMovesLeft(9);
  Win();
  EXPECT_EQ(Gm().gameUIController->resultText->text, "Moves left: 9");
  EXPECT_EQ(Gm().starsEarned, 2) << "9 of 30 moves";
}

// The start panel holds the board already: no pause panel stacks on it, by button or by Esc.
TEST_F(ShellTest, NoPauseOverTheStartPanel) {
  StartGame();
  Seconds(1);
  ASSERT_TRUE(Gm().gameUIController->IsStartPanelOpen());
  Pause().Pause();
  EXPECT_FALSE(Pause().IsPaused());
  Keyboard::Set(Key::Escape, true);
  Keyboard::Set(Key::Escape, false);
  Frames(2);
  EXPECT_FALSE(Pause().IsPaused());
  PressPlay();
  Pause().Pause();
  EXPECT_TRUE(Pause().IsPaused()) << "in play it pauses";
}

// After a win the map rings the level NEXT plays, and a tap on a locked level says why.
TEST_F(ShellTest, TheMapRingsTheNextPlayAndAnswersALockedTap) {
  RecordUpTo(2);
  Preferences::SetInt("Level", 2);
  StartGame(2);
  PressPlay();
  Win();
  LevelMapController& map = Map();
  map.Open();
  Frames(2);
  auto ringed = [&] {
    std::string at;
    for (SceneObject* stone : map.content.Get()->Children())
      for (SceneObject* child : stone->Children())
        if (child->Name() == "Current") at = stone->Name();
    return at;
  };
  EXPECT_EQ(ringed(), "LevelNode3") << "not the level just won";
  UIText& note = *map.lockedNote.Get();
  EXPECT_FALSE(note.Object().ActiveInHierarchy());
  EXPECT_FALSE(map.Pick(5));
  Frames(1);
  EXPECT_TRUE(note.Object().ActiveInHierarchy()) << "a locked tap shows an answer";
  EXPECT_EQ(note.text, "Win level 3 to open it");
  Seconds(LevelMapController::kLockedNoteSeconds + 0.2f);
  EXPECT_FALSE(note.Object().ActiveInHierarchy());
}

// The win's headline keeps clear of the panel's rim: a long one is drawn smaller.
TEST_F(ShellTest, TheHeadlineFitsInsideThePanel) {
  StartGame();
  PressPlay();
  Win();
  const UIText& headline = *Gm().gameUIController->messageText.Get();
  ASSERT_EQ(headline.text, "Level Completed!");
  const std::optional<float> width = TextMetrics::LineWidth(headline.text, headline.fontSize, headline.bold);
  ASSERT_TRUE(width) << "no font to measure with";
  EXPECT_LE(*width, GameUIController::kHeadlineWidth + 0.5f);
  EXPECT_LT(headline.fontSize, GameUIController::kHeadlineSize);
}

// Lost at a padlock with the level's own goal met: the panel shows the padlock's goal that was
// missed, not just the ticked level goal.
TEST_F(ShellTest, ALossAtAPadlockShowsThePadlockGoalStillMissed) {
  StartGame(kPadlockLevel);
  PressPlay();
  LevelManager* lm = BuiltScene().levels;
  for (int i = 0; i < 40; ++i) lm->UpdateScores.Invoke(GoalType::Blue, 0);
  for (int i = 0; i < 4; ++i) lm->UpdateScores.Invoke(GoalType::Red, 0);
  Frames(2);
  Gm().inputManager->SetMovesLeft(0);
  Gm().CheckGameStateWithDelay(3);
  Seconds(3.5f);
  GameUIController& hud = *Gm().gameUIController;
  EXPECT_EQ(hud.resultText->text, "Still needed: 6 Red");
  SceneObject* row = hud.padlockGoalRow.Get();
  ASSERT_TRUE(row && row->ActiveInHierarchy()) << "the padlock row is shown";
  int shown = 0;
  for (const Ref<GoalUI>& ref : hud.padlockGoalUIs)
    if (const GoalUI* slot = ref.Get(); slot && slot->Object().ActiveInHierarchy()) {
      ++shown;
      ASSERT_TRUE(slot->scoreText);
      EXPECT_EQ(slot->scoreText->text, "6");
    }
  EXPECT_EQ(shown, 1);
}

// An explosive bubble tapped just before the last goal is met takes its move when its blink
// ends, after the win, even below 0; the moves event says so, and the stars are those of the
// moves left when the level was completed (the plain level: 26 moves, 3 stars from 11 on).
TEST_F(ShellTest, ALateBlinkTakesItsMoveAfterTheWinButNoStar) {
  struct Case {
    const char* name;
    int moves;             // before the explosive bubble is tapped
    bool pairDuringBlink;  // a pair tapped during the blink takes the last move
    bool completeDuringBlink;
    int movesAfter;
    int stars;
  } const cases[] = {
      {"goals open", 11, false, false, 10, 0},
      {"goals met during the blink", 11, false, true, 10, 3},
      {"the last move and the goals during the blink", 1, true, true, -1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    StartOnClearBoard();
    BubbleController& bc = *Gm().bubbleController;
    bc.explosiveBubblePosiiton = {0, -2};
    bc.CreateExplosiveBubble(4);
    Bubble* bomb = BuiltScene().pool->ExplosiveBubbles().back().Get();
    Place(BubbleType::Red, {1.2f, -2});
    Bubble* pair = Place(BubbleType::Green, {-3, -6});
    Place(BubbleType::Green, {-2.2f, -6});
    Frames(2);
    Gm().inputManager->SetMovesLeft(c.moves);
    bc.CheckBubble(bomb, true);
    if (c.pairDuringBlink) bc.CheckBubble(pair, true);
    if (c.completeDuringBlink) {
      LevelManager* lm = BuiltScene().levels;
      for (const auto& g : lm->CurrentLevel()->GetGoals())
        while (!g->IsCompleted()) lm->UpdateScores.Invoke(g->type, 0);
      ASSERT_TRUE(lm->CurrentLevel()->IsCompleted());
    }
    Seconds(0.6f);
    EXPECT_EQ(MovesLeft(), c.movesAfter);
    Seconds(3.5f);
    EXPECT_EQ(Gm().IsFinished(), c.completeDuringBlink);
    if (!c.completeDuringBlink) continue;
    EXPECT_TRUE(Logged("LevelMoves : Level : Level1 ||\u00A0 Moves : " + std::to_string(c.movesAfter)));
    EXPECT_EQ(Gm().starsEarned, c.stars);
    EXPECT_EQ(StarsStore::Get(1), c.stars);
  }
}

TEST_F(ShellTest, TheMapShowsEachLevelsStateAndAPickStartsIt) {
  RecordUpTo(3);
  Preferences::SetInt("Level", 3);
  StartGame(3);
  StarsStore::Record(1, 2);
  EXPECT_EQ(LevelStateOf(1, 3), LevelState::Completed);
  EXPECT_EQ(LevelStateOf(3, 3), LevelState::Unlocked);
  EXPECT_EQ(LevelStateOf(4, 3), LevelState::Locked);
  LevelMapController& map = Map();
  map.Open();
  Frames(2);
  EXPECT_TRUE(map.IsOpen());
  EXPECT_EQ(map.starsText->text, "2 / " + std::to_string(3 * BuiltScene().levels->GetLevelsCount()));
  EXPECT_FALSE(map.Pick(4)) << "locked";
  EXPECT_FALSE(LevelChoice::Chosen());
  EXPECT_TRUE(map.Pick(1));
  EXPECT_EQ(LevelChoice::Chosen(), 1);
  Seconds(4);
  EXPECT_EQ(Gm().level, 1) << "the scene reloaded on the picked level";
  EXPECT_EQ(Preferences::GetInt("Level"), 3);
  EXPECT_EQ(SessionStats::Get().playsEnded, 0) << "a pick ends no play";
}

TEST_F(ShellTest, TheMapScrollsByWheelAndDragAndADragPicksNothing) {
  RecordUpTo(3);
  StartGame(3);
  LevelMapController& map = Map();
  map.Open();
  Frames(1);
  const float start = map.Scroll();
  Pointer::QueueWheel(2);
  Frames(1);
  EXPECT_FLOAT_EQ(map.Scroll(), start + 2 * LevelMapController::kWheelStep)
      << "the wheel away from the player scrolls up";
  // A drag that starts on level 1's stone moves the path and does not start level 1.
  const float y1 = map.StoneY(1, map.Scroll());
  const Vec2 stone =
      Screen::CanvasToScreen({Screen::CanvasSize().x * 0.5f, y1 + Screen::CanvasSize().y * 0.5f});
  const float before = map.Scroll();
  Pointer::QueuePress(stone);
  for (int i = 1; i <= 10; ++i) Pointer::QueueMove(stone + Vec2{0, -8.f * static_cast<float>(i)});
  Frames(12);
  Pointer::QueueRelease(stone + Vec2{0, -80});
  Frames(2);
  EXPECT_NE(map.Scroll(), before);
  EXPECT_FALSE(LevelChoice::Chosen());
  EXPECT_TRUE(map.IsOpen());
}

// A record whose boosters were lost earns every milestone again at once: a hundred levels of
// three stars each pay fifty, and the note counts them by kind inside the footer.
TEST_F(ShellTest, TheMapsBoosterNoteCountsNewBoostersByKindAndFitsTheFooter) {
  StartGame();
  using B = std::vector<Booster>;
  const struct {
    B earned;
    std::string note;
  } cases[] = {
      {{}, "Next at 6 stars"},
      {{Booster::Blast}, "New: BLAST! Next at 6 stars"},
      {{Booster::Blast, Booster::Shuffle, Booster::Blast}, "New: 2 BLAST, SHUFFLE! Next at 6 stars"},
  };
  for (const auto& c : cases) EXPECT_EQ(LevelMapController::BoosterNote(c.earned), c.note);
  const B all = BoosterStore::EarnForStars(300);
  ASSERT_EQ(all.size(), 50u);
  const std::string note = LevelMapController::BoosterNote(all);
  EXPECT_EQ(note, "New: 25 BLAST, 25 SHUFFLE! Next at 306 stars");
  const UIText& shown = *Map().boosterNote.Get();
  const std::optional<float> width = TextMetrics::LineWidth(note, shown.fontSize, shown.bold);
  ASSERT_TRUE(width) << "no font to measure with";
  EXPECT_LE(*width, 480.f) << "the footer is 500 wide";
}

TEST_F(ShellTest, PastTheLastLevelACardShowsOnceAndTheFirstTapTakesItAway) {
  StartGame(1000);
  GameUIController& hud = *Gm().gameUIController;
  EXPECT_TRUE(hud.IsAllLevelsCardOpen());
  EXPECT_NE(Files::ReadAll(dataDir + "/settings.json").ValueOr("").find("\"allLevelsCardShown\":true"),
            std::string::npos);
  Seconds(1);
  Pointer::QueueTap(Screen::CanvasToScreen(Screen::CanvasSize() * 0.5f));
  Seconds(1);
  EXPECT_FALSE(hud.IsAllLevelsCardOpen());
  EXPECT_TRUE(hud.IsPanelOpen()) << "the tap only took the card away: the start panel waits";
  EXPECT_EQ(Gm().level, 1000) << "the replay cycle of levels past the end goes on";
  // The next start past the end shows no card.
  hud.Reload(false);
  Seconds(4);
  EXPECT_FALSE(Gm().gameUIController->IsAllLevelsCardOpen());
}

TEST_F(ShellTest, TheSoundSwitchIsKeptAndMutes) {
  StartOnClearBoard();
  Pause().Pause();
  Pause().ToggleSound();
  EXPECT_TRUE(Audio::Muted());
  EXPECT_EQ(Pause().soundText->text, "SOUND: OFF");
  EXPECT_EQ(Files::ReadAll(dataDir + "/settings.json").ValueOr(""),
            "{\"sound\":false,\"allLevelsCardShown\":false}");
  Pause().ToggleSound();
  EXPECT_FALSE(Audio::Muted());
}

}  // namespace
}  // namespace fw
