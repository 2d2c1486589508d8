// Filling the HUD, opening and closing the panel, and the press that ends a play.
#include "ui/GameUIController.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>

#include "core/InputManager.h"
#include "core/LevelPlay.h"
#include "core/SessionStats.h"
#include "levels/CameraController.h"
#include "levels/Goal.h"
#include "levels/LevelData.h"
#include "levels/LevelManager.h"
#include "levels/Map.h"
#include "obstacles/Chain.h"
#include "obstacles/Padlock.h"
#include "platform/Audio.h"
#include "platform/Log.h"
#include "platform/Render.h"
#include "platform/Scheduler.h"
#include "platform/TextMetrics.h"
#include "platform/Tween.h"
#include "pool/PoolingManager.h"
#include "ui/GoalUI.h"
#include "ui/LevelMap.h"
#include "ui/LoadingManager.h"
#include "ui/SharePlay.h"

namespace fw {
namespace {
// How a goal is named where the player reads it.
std::string GoalDisplayName(GoalType type) {
  switch (type) {
    case GoalType::HorizontalExplosive:
    case GoalType::VerticalExplosive:
      return "explosive";
    case GoalType::CrossExplosive:
      return "cross";
    case GoalType::GiantExplosive:
      return "giant";
    case GoalType::DropObject:
      return "treasure";
    default:
      return std::string(GoalTypeName(type));
  }
}
}  // namespace

void GameUIController::ListenTo(LevelPlay& play) {
  const Ref<GameUIController> self(this);
  play.levelChosen.Subscribe([self](const LevelData& data, int level) {
    if (GameUIController* hud = self.Get()) {
      hud->SetLevelIdentities(data, level);
      hud->SetActiveStartPanel(true);
    }
  });
  play.allLevelsCardWanted.Subscribe([self](int levelsCount) {
    if (GameUIController* hud = self.Get()) hud->ShowAllLevelsCard(levelsCount);
  });
  play.movesChanged.Subscribe([self] {
    if (GameUIController* hud = self.Get()) hud->UpdateMoves();
  });
  play.ended.Subscribe([self](const PlayResult& result) {
    if (GameUIController* hud = self.Get()) {
      hud->starsEarned = result.stars;
      hud->scoreEarned = result.score;
      hud->bestScore = result.bestScore;
      hud->SetActiveGameOverPanel(true, result.won);
    }
  });
}

void GameUIController::SetLevelIdentities(const LevelData& data, int level) {
  // The player's level number, which differs from the asset's past the end of the levels.
  if (UIText* text = levelText.Get()) text->text = std::to_string(level);
  if (UIText* text = levelTextInGamePanel.Get()) text->text = "Level " + std::to_string(level);
  UpdateMoves();
  for (const std::shared_ptr<Goal>& goal : data.GetGoals()) AddGoal(goal);
  // Only a level of several maps starts on padlocks of its own; a single map's padlock is the
  // final one, which holds the level's goals already shown.
  topMapGoals_.clear();
  if (data.levelMaps.size() > 1) topMapGoals_ = data.levelMaps.back().GetGoals();
}

void GameUIController::UpdateMoves() {
  UIText* text = moveText.Get();
  if (!text || !inputManager) return;
  text->text = std::to_string(inputManager->GetMovesLeft());
}

void GameUIController::AddGoal(std::shared_ptr<Goal> goal) {
  if (!goal) return;
  for (Ref<GoalUI>& ref : goalUIs) {
    GoalUI* slot = ref.Get();
    if (!slot || slot->inUse) continue;
    slot->SetGoal(goal);
    // A second goal of one type keeps its slot but not the map entry.
    goals.emplace(goal->type, ref);
    return;
  }
}

void GameUIController::SetLevel() {
  UIText* text = levelText.Get();
  if (!text || !levelManager || !levelManager->CurrentLevel()) return;
  text->text = std::to_string(levelManager->CurrentLevel()->level);
}

void GameUIController::TweenPanelScale(float to) {
  SceneObject* panel = gamePanel.Get();
  if (!panel) return;
  // The newest open or close wins; an older one ending later would undo it.
  Tweens::Kill(*panel);
  Tweens::Scale(*panel, to, kPanelSeconds);
}

void GameUIController::FillPanelGoals() {
  for (size_t i = 0; i < goalUIs.size() && i < panelGoalUIs.size(); ++i) {
    GoalUI* hudSlot = goalUIs[i].Get();
    GoalUI* panelSlot = panelGoalUIs[i].Get();
    if (!hudSlot || !hudSlot->inUse || !panelSlot) continue;
    panelSlot->SetActive(true);
    panelSlot->SetScore(hudSlot->GetScore());
    panelSlot->UpdateImage(hudSlot->GetSprite());
  }
}

// A long headline is made smaller rather than run into the panel's edges. Measured once per
// headline: the measure takes from the heap, and the game-over panel opens in play.
float GameUIController::HeadlineSize(const char* headline, bool bold) {
  for (const auto& [text, size] : headlineSizes_)
    if (text == headline) return size;
  float fontSize = kHeadlineSize;
  // Drawn text does not scale quite in step with its size: shrink, then step down to fit.
  std::optional<float> width = TextMetrics::LineWidth(headline, kHeadlineSize, bold);
  for (int step = 0; width && *width > kHeadlineWidth && step < 8; ++step) {
    fontSize = std::floor(step == 0 ? kHeadlineSize * kHeadlineWidth / *width : fontSize - 1);
    width = TextMetrics::LineWidth(headline, fontSize, bold);
  }
  if (headlineSizes_.size() < headlineSizes_.capacity()) headlineSizes_.push_back({headline, fontSize});
  return fontSize;
}

// Defined before its callers, the only ones.
template <void (GameUIController::*OnClick)()>
void GameUIController::OpenPanel(const char* headline, const char* caption) {
  TweenPanelScale(1);
  // The button's listener holds a handle alone, small enough to stay inside the function
  // object: the game-over panel opens in play, and each press copies the button's list.
  if (UIButton* button = playButton.Get()) {
    Ref<GameUIController> self = this;
    button->AddListener([self] {
      if (GameUIController* c = self.Get()) (c->*OnClick)();
    });
  }
  // Room for the longest headline and result, set aside as the start panel opens.
  constexpr size_t kHeadlineRoom = 32, kResultRoom = 128, kMaxMissedPadlockGoals = 16;
  if (UIText* text = messageText.Get()) {
    text->text.reserve(kHeadlineRoom);
    text->text = headline;
    text->fontSize = HeadlineSize(headline, text->bold);
  }
  if (UIText* text = resultText.Get()) text->text.reserve(kResultRoom);
  if (UIText* text = scoreText.Get()) text->text.reserve(kResultRoom);
  missedPadlockGoals_.reserve(kMaxMissedPadlockGoals);
  if (UIText* text = playButtonText.Get()) text->text = caption;
  if (UIButton* button = mapButton.Get()) {
    Ref<GameUIController> self = this;
    button->RemoveAllListeners();
    button->AddListener([self] {
      if (GameUIController* c = self.Get()) c->OpenLevelMap();
    });
  }
  if (UIButton* button = shareButton.Get()) {
    button->RemoveAllListeners();
    button->AddListener([] {
      Audio::Play(Sound::Click);
      SharePlay::Share();
    });
    button->Object().SetActive(false);
  }
  FillPanelGoals();
}

void GameUIController::SetActiveStartPanel(bool isActive) {
  startPanelOpen_ = isActive;
  SetActiveInputDisabler(isActive);
  if (!isActive) {
    // Gone with the start panel: the game-over panel shows the padlocks only when lost at them.
    ShowPadlockGoals({});
    TweenPanelScale(0);
    return;
  }
  // The game-over panel's headlines are measured now, before the play.
  headlineSizes_.reserve(kHeadlines);
  if (UIText* text = messageText.Get())
    for (const char* headline : {kWonHeadline, kLostHeadline}) HeadlineSize(headline, text->bold);
  OpenPanel<&GameUIController::OnPlayPressed>("Goals:", "PLAY");
  ShowPadlockGoals(topMapGoals_);
}

const std::vector<std::shared_ptr<Goal>>& GameUIController::MissedPadlockGoals() {
  // Kept, with room set aside as the start panel opens: a loss takes nothing from the heap.
  std::vector<std::shared_ptr<Goal>>& missed = missedPadlockGoals_;
  missed.clear();
  const LevelManager* lm = levelManager;
  const Map* map = lm ? lm->GetMap(lm->CurrentMapIndex()) : nullptr;
  if (!map) return missed;
  auto shownOnHud = [this](const Goal* goal) {
    for (const Ref<GoalUI>& ref : goalUIs)
      if (const GoalUI* slot = ref.Get(); slot && slot->inUse && slot->goal.get() == goal) return true;
    return false;
  };
  for (const Chain* chain : map->GetChains()) {
    const Padlock* padlock = chain ? chain->GetLinkedPadlock() : nullptr;
    if (!padlock || padlock->IsUnlocked()) continue;
    for (const std::shared_ptr<Goal>& goal : padlock->GetGoals())
      if (goal && goal->score > 0 && !shownOnHud(goal.get()) &&
          std::find(missed.begin(), missed.end(), goal) == missed.end())
        missed.push_back(goal);
  }
  return missed;
}

void GameUIController::ShowPadlockGoals(const std::vector<std::shared_ptr<Goal>>& goalsShown) {
  SceneObject* row = padlockGoalRow.Get();
  if (!row) return;
  for (Ref<GoalUI>& ref : padlockGoalUIs)
    if (GoalUI* slot = ref.Get()) slot->SetActive(false);
  size_t shown = 0;
  for (const std::shared_ptr<Goal>& goal : goalsShown) {
    if (!goal || shown >= padlockGoalUIs.size()) continue;
    GoalUI* slot = padlockGoalUIs[shown].Get();
    if (!slot) continue;
    slot->SetActive(true);
    slot->SetScore(goal->score);
    slot->UpdateImage(GetGoalSprite(goal->type));
    ++shown;
  }
  row->SetActive(shown > 0);
  if (UIText* text = resultText.Get()) {
    Vec3 p = text->Object().LocalPosition();
    p.y = shown > 0 ? kResultWithPadlocksY : kResultY;
    text->Object().SetLocalPosition(p);
  }
  if (SceneObject* goalsRow = panelGoalRow.Get()) {
    Vec3 p = goalsRow->LocalPosition();
    p.y = shown > 0 ? kGoalRowWithPadlocksY : kGoalRowY;
    goalsRow->SetLocalPosition(p);
    const float k = shown > 0 ? kGoalRowWithPadlocksScale : 1.f;
    goalsRow->SetLocalScale({k, k, 1});
  }
}

// Both panels open the same way; only the button's new listener and the two texts differ.
// Listeners are only ever added, so at game over the button runs the PLAY handler and then Play.
void GameUIController::OnPlayPressed() {
  Audio::Play(Sound::Click);
  SetActiveStartPanel(false);
  if (cameraController) cameraController->StartInitialAnimation();
  if (inputManager) inputManager->SetActive(true);
}

void GameUIController::SetActiveGameOverPanel(bool isActive, bool isSucceeded) {
  if (SceneObject* bar = upperBar.Get()) bar->SetActive(!isActive);
  SetActiveInputDisabler(isActive);
  if (!isActive) {
    TweenPanelScale(0);
    return;
  }
  OpenPanel<&GameUIController::Play>(isSucceeded ? kWonHeadline : kLostHeadline,
                                     isSucceeded ? "NEXT" : "RETRY");
  Audio::Play(isSucceeded ? Sound::Win : Sound::Lose);
  gameOverShown_ = true;
  if (UIButton* button = shareButton.Get()) button->Object().SetActive(isSucceeded && SharePlay::Available());
  GuardButtons();
  ShowResult(isSucceeded);
}

void GameUIController::GuardButtons() {
  guarded_ = true;
  for (UIButton* b : {playButton.Get(), mapButton.Get(), shareButton.Get()})
    if (b) b->interactable = false;
  Ref<GameUIController> self = this;
  Scheduler::After(
      Object(), kButtonGuardSeconds,
      [self] {
        GameUIController* c = self.Get();
        if (!c) return;
        c->guarded_ = false;
        for (UIButton* b : {c->playButton.Get(), c->mapButton.Get(), c->shareButton.Get()})
          if (b) b->interactable = true;
      },
      Clock::Real);
}

void GameUIController::ShowResult(bool isSucceeded) {
  const int movesLeft = inputManager ? std::max(0, inputManager->GetMovesLeft()) : 0;
  if (UIText* text = resultText.Get()) {
    if (isSucceeded) {
      text->text.assign("Moves left: ").append(std::to_string(movesLeft));
    } else {
      // What the level and the padlocks in play still wanted, so a loss says how close it was.
      // Written in place, in the room the text was given as the start panel opened.
      std::string& out = text->text;
      out.assign("Still needed: ");
      const size_t lead = out.size();
      auto add = [&](int score, GoalType type) {
        if (out.size() > lead) out += ", ";
        out.append(std::to_string(score)).append(" ").append(GoalDisplayName(type));
      };
      for (Ref<GoalUI>& ref : goalUIs) {
        GoalUI* slot = ref.Get();
        if (!slot || !slot->inUse || !slot->goal || slot->GetScore() <= 0) continue;
        add(slot->GetScore(), slot->goal->type);
      }
      const std::vector<std::shared_ptr<Goal>>& padlocks = MissedPadlockGoals();
      for (const std::shared_ptr<Goal>& goal : padlocks) add(goal->score, goal->type);
      ShowPadlockGoals(padlocks);
      if (out.size() == lead) out.assign("So close!");
    }
    text->Object().SetActive(true);
  }
  const int stars = isSucceeded ? starsEarned : 0;
  if (SceneObject* row = starRow.Get()) row->SetActive(isSucceeded);
  for (size_t i = 0; i < starImages.size(); ++i) {
    UIImage* star = starImages[i].Get();
    if (!star) continue;
    SceneObject& node = star->Object();
    node.SetActive(static_cast<int>(i) < stars);
    if (static_cast<int>(i) >= stars) continue;
    // Each star drops in with a bounce, one after the other, once the panel has grown.
    node.SetLocalScale({0, 0, 0});
    const float delay = GameUIController::kPanelSeconds + kStarInterval * static_cast<float>(i + 1);
    Tweens::Scale(node, 1.0f, 0.35f).WithDelay(delay).WithEase(Ease::OutBack).WithClock(Clock::Real);
    const int n = static_cast<int>(i);
    Scheduler::After(
        node, delay, [n] { Audio::PlayStar(n); }, Clock::Real);
  }
  if (UIText* score = scoreText.Get()) {
    score->Object().SetActive(isSucceeded);
    if (isSucceeded) ShowScore(*score);
  }
  if (isSucceeded) LevelMapController::BurstConfetti(gamePanel.Get());
}

std::string GameUIController::ScoreLine(int shown, int score, int best) {
  std::string line;
  WriteScoreLine(line, shown, score, best);
  return line;
}

void GameUIController::WriteScoreLine(std::string& line, int shown, int score, int best) {
  line.assign("Score ").append(std::to_string(shown));
  if (shown < score) return;
  if (score >= best) {
    line.append("  New best!");
  } else {
    line.append("  Best ").append(std::to_string(best));
  }
}

void GameUIController::ShowScore(UIText& text) {
  // Counted up from nothing once the stars are in, on the real clock, as the stars are.
  const int score = scoreEarned, best = bestScore;
  WriteScoreLine(text.text, 0, score, best);
  Tweens::Kill(text.Object());
  // The count-up holds a handle alone, small enough to stay inside the function object, and
  // writes its line over the text in the room it was given as the start panel opened: the
  // panel opens in play.
  const Ref<GameUIController> self(this);
  const float delay = kPanelSeconds + kStarInterval * static_cast<float>(starImages.size() + 1);
  Tweens::Value(text.Object(), 0, static_cast<float>(score), kScoreCountSeconds,
                [self](float v) {
                  GameUIController* c = self.Get();
                  UIText* t = c ? c->scoreText.Get() : nullptr;
                  if (!t) return;
                  WriteScoreLine(t->text, std::min(c->scoreEarned, static_cast<int>(v + 0.5f)),
                                 c->scoreEarned, c->bestScore);
                })
      .WithDelay(delay)
      .WithClock(Clock::Real);
}

void GameUIController::ShowAllLevelsCard(int levelsCount) {
  SceneObject* card = allLevelsCard.Get();
  if (!card) return;
  if (UIText* text = allLevelsCardText.Get())
    text->text = "You have completed all " + std::to_string(levelsCount) + " levels.";
  card->SetActive(true);
  card->SetLocalScale({0, 0, 0});
  Tweens::Scale(*card, 1.0f, 0.4f).WithEase(Ease::OutBack).WithClock(Clock::Real);
  Audio::Play(Sound::Fanfare);
  LevelMapController::BurstConfetti(card);
  if (UIButton* button = card->Get<UIButton>()) {
    Ref<GameUIController> self = this;
    button->RemoveAllListeners();
    button->AddListener([self] {
      if (GameUIController* c = self.Get()) c->CloseAllLevelsCard();
    });
  }
}

void GameUIController::CloseAllLevelsCard() {
  SceneObject* card = allLevelsCard.Get();
  if (!card) return;
  Audio::Play(Sound::Click);
  const ObjRef ref = card->Handle();
  Tweens::Kill(*card);
  Tweens::Scale(*card, 0.0f, 0.2f).WithClock(Clock::Real).OnComplete([ref] {
    if (SceneObject* o = ref.Get()) o->SetActive(false);
  });
}

bool GameUIController::IsAllLevelsCardOpen() const {
  const SceneObject* card = allLevelsCard.Get();
  return card && card->ActiveSelf();
}

bool GameUIController::IsPanelOpen() const {
  const SceneObject* panel = gamePanel.Get();
  return panel && panel->LocalScale().x > 0.99f;
}

void GameUIController::OpenLevelMap() {
  Audio::Play(Sound::Click);
  if (levelMap) levelMap->Open();
}

void GameUIController::SetActiveInputDisabler(bool isActive) {
  UIImage* image = inputDisabler.Get();
  if (!image) return;
  SceneObject& obj = image->Object();
  if (isActive) {
    obj.SetActive(true);
    // A fade-out still running must not switch the image off after this.
    Tweens::Kill(obj);
    Tweens::Fade(obj, kDisablerAlpha, kDisablerSeconds);
    return;
  }
  Tweens::Kill(obj);
  const ObjRef ref = obj.Handle();
  Tweens::Fade(obj, 0, kDisablerSeconds).OnComplete([ref] {
    if (SceneObject* o = ref.Get()) o->SetActive(false);
  });
}

void GameUIController::Play() { Reload(true); }

void GameUIController::Reload(bool countAsPlayEnded) {
  // A second press while the curtain closes would end the same play twice.
  if (playRequested_) return;
  playRequested_ = true;
  if (countAsPlayEnded) ++SessionStats::Get().playsEnded;
  if (pool) pool->CheckBalance(PoolingManager::BooksMoment::DuringPlay);
  // Owned by the HUD: should the scene go before it fires, it must not empty the next play's pools.
  Scheduler::After(
      Object(), kPoolReturnDelay,
      [pools = Ref<PoolingManager>(pool)] {
        PoolingManager* p = pools.Get();
        if (!p) return;
        p->AddAllContentsIntoPool();
        p->CheckBalance(PoolingManager::BooksMoment::AllReturned);
      },
      Clock::Real);
  if (LoadingManager* c = curtain.Get()) {
    c->LoadScene("Game");
    return;
  }
  // Without a curtain the reload comes before the delayed call would; return the pools now.
  Log::Error("game over: no loading manager; reloading \"Game\" without the curtain");
  if (pool) {
    pool->AddAllContentsIntoPool();
    pool->CheckBalance(PoolingManager::BooksMoment::AllReturned);
  }
  Scenes::LoadAsync("Game");
}

int GameUIController::GetGoalSprite(GoalType type) const {
  for (const GoalSprite& row : goalSprites)
    if (row.type == type) return row.sprite;
  return -1;
}

}  // namespace fw
