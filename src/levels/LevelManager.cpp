/*
 * Turns the play's copy of a level into a vertical stack of map objects and walks play down it.
 * CreateMap stores the copy, places one map per entry, has a lock built for the chains and starts
 * on the highest index. An opened padlock calls back into NextMap, which lowers the index that the
 * map lookups share through `inPlay`. `inPlay` must be set before CreateMap or NextMap runs; the
 * lookups accept its absence.
 */
#include "levels/LevelManager.h"

#include <algorithm>

#include "levels/CameraController.h"
#include "levels/Map.h"
#include "platform/Log.h"
#include "platform/Scheduler.h"

namespace fw {

const LevelData* LevelManager::GetLevel(int level) const { return levelDatabase->GetLevel(level); }
int LevelManager::GetLevelsCount() const { return levelDatabase->LevelsCount(); }
int LevelManager::GetLevelMapsLength() const {
  return CurrentLevel() ? static_cast<int>(CurrentLevel()->levelMaps.size()) : 0;
}

const LevelMapData* LevelManager::GetLevelMapData(int index) const {
  if (!CurrentLevel() || index < 0 || index >= GetLevelMapsLength()) return nullptr;
  return &CurrentLevel()->levelMaps[static_cast<size_t>(index)];
}

const LevelMapData* LevelManager::GetCurrentLevelMapData() const {
  return GetLevelMapData(CurrentMapIndex());
}

bool LevelManager::IsLastMapOfLevel(const LevelMapData* mapData) const {
  // Compares addresses, not content: the entry must come from the play's own copy, as
  // GetLevelMapData returns it.
  return CurrentLevel() && !CurrentLevel()->levelMaps.empty() && mapData == &CurrentLevel()->levelMaps[0];
}

Map* LevelManager::GetMap(int index) const {
  return index >= 0 && index < static_cast<int>(maps.size()) ? maps[static_cast<size_t>(index)] : nullptr;
}

namespace {
void BuildChain(LevelManager& lm, ChainLocks* locks, Chain* chain, GoalList goals, bool isFinal) {
  if (!locks) return;
  // A padlock that opens moves play down a map once the current map's goals are all met.
  locks->BuildLock(*chain, std::move(goals), isFinal, [owner = Ref<LevelManager>(&lm)] {
    // The padlock keeps only a Ref, so opening after the manager is gone does nothing.
    LevelManager* m = owner.Get();
    const LevelMapData* current = m ? m->GetCurrentLevelMapData() : nullptr;
    // With two goals on a map, the lock that opens first finds the other goal unmet and stays put;
    // the second one moves play. The bottom map has nothing below it.
    if (current && current->IsCompleted() && !m->IsLastMapOfLevel(current)) m->NextMap();
  });
}
}  // namespace

void LevelManager::CreateMap(std::unique_ptr<LevelData> levelData) {
  // Must come first: the map count and CurrentLevel() below read this copy.
  inPlay->copy = std::move(levelData);
  const int n = GetLevelMapsLength();
  maps.assign(static_cast<size_t>(n), nullptr);
  World& world = World::Get();
  for (int i = 0; i < n; ++i) {
    const LevelMapData& entry = CurrentLevel()->levelMaps[static_cast<size_t>(i)];
    SceneObject& obj = world.Instantiate("map:" + entry.map);
    Map* map = obj.Get<Map>();
    if (!map) map = &obj.Add<Map>();  // content checks make this unreachable
    maps[static_cast<size_t>(i)] = map;
    // Maps of height 10 get y 0, 10 and 20, so equal heights make them meet edge to edge.
    obj.SetPosition({0, static_cast<float>(i) * map->GetHeight(), 0});
    if (mapsParent) obj.SetParent(mapsParent, true);
    const GoalList& goals = entry.GetGoals();
    const auto& chains = map->GetChains();
    if (i != 0) {
      for (size_t k = 0; k < chains.size(); ++k) {
        GoalList one;
        if (k < goals.size()) one.push_back(goals[k]);
        BuildChain(*this, chainCreator, chains[k], std::move(one), false);
      }
    } else if (!chains.empty()) {
      const size_t singles = std::min(chains.size(), goals.size());
      // The last chain is left out here because it becomes the final lock. With three chains and
      // two goals, chains 0 and 1 get one goal each; with two chains and two goals, only chain 0
      // does.
      for (size_t k = 0; k < singles && k + 1 < chains.size(); ++k)
        BuildChain(*this, chainCreator, chains[k], GoalList{goals[k]}, false);
      // The final lock takes the level goals first, then all goals of the bottom map, including
      // those that also have a lock of their own.
      GoalList finalGoals = CurrentLevel()->GetGoals();
      finalGoals.insert(finalGoals.end(), goals.begin(), goals.end());
      BuildChain(*this, chainCreator, chains.back(), std::move(finalGoals), true);
    }
  }
  // An empty stack gives -1, for which GetMap returns nullptr, so the steps below skip it.
  inPlay->mapIndex = n - 1;
  ActivateCheckingGoals(GetMap(inPlay->mapIndex), true);
  if (Map* current = GetMap(inPlay->mapIndex); current && creationArea)
    creationArea->SetPosition(Vec3(current->GetMaxPosition(), 0));
  if (dropObjectTrigger) {
    const bool drops = CurrentLevel()->HasDropObjectGoal();
    dropObjectTrigger->SetActive(drops);
    if (drops && !maps.empty())
      dropObjectTrigger->SetPosition(Vec3(maps[0]->GetMinPosition() + Vec2{0, kDropTriggerLift}, 0));
  }
  if (cameraController)
    if (Map* current = GetMap(inPlay->mapIndex))
      cameraController->SetCameraTargetPosition(current->GetCameraMaxPosition());
}

void LevelManager::ActivateCheckingGoals(Map* map, bool isActive) {
  if (!map || !chainCreator) return;
  for (Chain* chain : map->GetChains()) chainCreator->ListenToGoals(*chain, isActive);
}

void LevelManager::NextMap() {
  Log::Line("nextmap");
  ++nextMapCalls;
  // Taken before the index changes, as a handle, so the delayed step switches off the map just
  // finished and not the new one.
  const ObjRef completed = GetMap(inPlay->mapIndex) ? GetMap(inPlay->mapIndex)->Object().Handle() : ObjRef{};
  Scheduler::After(
      Object(), kHandOverSeconds,
      [this, completed] {
        if (SceneObject* done = completed.Get()) done->SetActive(false);
        // The index is read when the delay ends, so the creation area goes to the map play has
        // moved to.
        if (Map* current = GetMap(inPlay->mapIndex); current && creationArea)
          creationArea->SetPosition(Vec3(current->GetMaxPosition(), 0));
      },
      Clock::Real);
  // Has to precede the index change, or the new map's padlocks would be detached instead of the
  // old ones.
  ActivateCheckingGoals(GetMap(inPlay->mapIndex), false);
  inPlay->mapIndex = std::max(0, inPlay->mapIndex - 1);
  // A count rather than a flag, so that overlapping moves keep IsMovingDown() true until the last
  // of them has finished.
  ++movesDownPending;
  Scheduler::After(
      Object(), kHandOverSeconds,
      [this] {
        --movesDownPending;
        ActivateCheckingGoals(GetMap(inPlay->mapIndex), true);
      },
      Clock::Real);
  // Raised after the index has moved, so listeners that ask for the current map data get the new
  // map's.
  movedDown();
  if (cameraController) {
    if (Map* current = GetMap(inPlay->mapIndex))
      cameraController->SetCameraTargetPosition(current->GetCameraMaxPosition());
    cameraController->FocusOnNextMap(kHandOverSeconds);
  }
}

ObjRef LevelManager::GetRegisteredGoalListenerTransform(GoalType type) const {
  if (!CurrentLevel()) return {};
  // Searches from the bottom map up, then the level goals; a goal of the right type that nobody
  // listens to is passed over.
  for (const LevelMapData& entry : CurrentLevel()->levelMaps)
    for (const auto& goal : entry.GetGoals())
      if (goal->type == type && goal->HasAnyListeners()) return goal->GetListenerTransform();
  for (const auto& goal : CurrentLevel()->GetGoals())
    if (goal->type == type && goal->HasAnyListeners()) return goal->GetListenerTransform();
  return {};
}

}  // namespace fw
