#include "core/GameManager.h"

#include <algorithm>
#include <string>

#include "core/InputManager.h"
#include "core/SessionStats.h"
#include "levels/LevelManager.h"
#include "platform/Audio.h"
#include "platform/Log.h"
#include "platform/Time.h"
#include "progress/BoosterStore.h"
#include "progress/LevelChoice.h"
#include "progress/Settings.h"
#include "progress/StarsStore.h"
#include "progress/UserDataController.h"
#include "services/EventLogger.h"

namespace fw {

namespace {
constexpr int kFallbackCycle = 15;  // levels past the end replay positions 15..29
const char* const kAppVersion = FIZZ_VERSION;

// The logger of the whole run, found where it is kept: it may wake after this scene is built.
EventLogger* Reports() { return EventLogger::Instance.Get(); }
}  // namespace

GoalType GameManager::GetGoalTypeFromBubbleType(BubbleType type) { return GoalTypeFromBubbleType(type); }
BubbleType GameManager::GetBubbleTypeFromGoalType(GoalType type) { return BubbleTypeFromGoalType(type); }

void GameManager::Start() {
  if (!(UserDataController::HasLocalData() && UserDataController::GetLocalUserData())) {
    UserDataController::UpdateUserData(UserDataController::StarterUserData());
    UserDataController::UpdateVersion(kAppVersion);
    UserDataController::SaveUserData(nullptr);
  }
  // The player's files of our own, beside the record: read at every start like the record.
  StarsStore::Load();
  ScoreStore::Load();
  BoosterStore::Load();
  Settings::Load();
  Audio::SetMuted(!Settings::SoundOn());
  Audio::SetVolume(Settings::EffectsVolume());
  SetLevel();
  play.started();
  if (EventLogger* log = Reports()) {
    log->LogScreen();
    log->LogLevelStarted(level);
  }
}

void GameManager::SetLevel() {
  // The frontier, or the level picked on the level map.
  const int stored = LevelChoice::LevelToPlay();
  LevelManager* lm = levelManager;
  const LevelData* asset = lm->GetLevel(stored);
  if (asset) {
    level = asset->level;
  } else {
    level = stored;
    asset = lm->GetLevel((stored % kFallbackCycle) + kFallbackCycle);
  }
  pastTheLastLevel = !lm->GetLevel(stored);
  auto levelData = std::make_unique<LevelData>(*asset, lm->UpdateScores);
  // Heard after every goal has counted the broadcast: the first one that leaves the level
  // completed fixes the moves the stars are given for, whatever moves a late blink takes after.
  const Ref<GameManager> self(this);
  lm->UpdateScores.Subscribe([self](GoalType, float) {
    if (GameManager* gm = self.Get()) gm->NoteIfCompleted();
  });
  play.moveLimit = levelData->moves;
  starThresholds = levelData->stars;
  Log::Line(std::to_string(levelData->level));
  if (levelData->moves == 0) inputManager->active = false;
  play.movesLeft = levelData->moves;
  play.levelChosen(*levelData, level);
  lm->CreateMap(std::move(levelData));
  // Once, the first time the player goes past the last level: say so before the replays.
  if (pastTheLastLevel && !Settings::AllLevelsCardShown()) {
    Settings::SetAllLevelsCardShown();
    play.allLevelsCardWanted(lm->GetLevelsCount());
  }
}

void GameManager::NoteIfCompleted() {
  if (movesAtCompletion || !play.level.copy) return;
  if (play.level.copy->IsCompleted()) movesAtCompletion = play.movesLeft;
}

void GameManager::CheckGameStateWithDelay(float delay) {
  if (play.level.copy->IsCompleted()) {
    isGameCompleted = true;
    NoteIfCompleted();  // a level with no goal to count is completed without any broadcast
  }
  if (delay >= checkGameStateDelay) checkGameStateDelay = delay;
  CancelCall("CheckGameState");
  ScheduleCall("CheckGameState", checkGameStateDelay, [this] { CheckGameState(); });
}

void GameManager::CheckGameState() {
  // A play is decided once: explosions set off earlier can still request checks after the
  // panel is up, and a second decision would record and report the level twice.
  if (play.finished) {
    checkGameStateDelay = 0;
    return;
  }
  if (isGameCompleted) {
    if (EventLogger* log = Reports()) {
      log->LogLevelCompleted(level);
      if (level <= levelManager->GetLevelsCount()) log->LogLevelMoves(level, play.movesLeft);
    }
    // The win's saves go to disk in the order that a kill between any two of them costs nothing
    // earned: the stars first, then the record, then the stored level (SaveUserData). Stars
    // saved for a win the record never got are kept, and the level, not moved past, is played
    // again; stars saved after the record would be lost for good, as the game moves on.
    starsEarned = StarsForWin(movesAtCompletion.value_or(play.movesLeft), play.moveLimit, starThresholds);
    StarsStore::Record(level, starsEarned);
    scoreEarned = ScoreForWin(scoreTally, movesAtCompletion.value_or(play.movesLeft));
    ScoreStore::Record(level, scoreEarned);
    const int frontierBefore = UserDataController::GetRecentlyUnlockedLevel();
    UserDataController::SetUserLevelData(level, UserDataController::kStateCompleted);
    UserDataController::SetUserLevelData(UserDataController::NextLevel(level),
                                         UserDataController::kStateUnlocked);
    // A replayed level records its win like any other, but the frontier stays where it was.
    LevelChoice::AfterWin(level, frontierBefore);
    UserDataController::SaveUserData(nullptr);
    SessionStats::Get().lastWin = {level, std::max(0, play.movesLeft), starsEarned, Time::frameCount};
    FinishGame(true);
  } else if (play.movesLeft <= 0) {
    Lose();
  }
  checkGameStateDelay = 0;
}

void GameManager::Lose() {
  if (EventLogger* log = Reports()) log->LogLevelFailed(level);
  FinishGame(false);
}

void GameManager::LoseForNoMoves() {
  if (play.finished) return;
  // Ours, not the game's log: the log and the reports show the loss as any other.
  Log::Warning("No moves possible: the level is lost");
  Lose();
}

void GameManager::FinishGame(bool isSucceeded) {
  play.finished = true;
  if (isSucceeded)
    ++SessionStats::Get().wins;
  else
    ++SessionStats::Get().losses;
  play.ended({isSucceeded, isSucceeded ? starsEarned : 0, isSucceeded ? scoreEarned : 0,
              isSucceeded ? ScoreStore::Get(level) : 0});
}

}  // namespace fw
