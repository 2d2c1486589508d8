// Builds and stacks the maps of a level, routes the score broadcast to the goals that listen,
// and moves play down one map when the current map's goals are met.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "levels/ChainLocks.h"
#include "levels/LevelData.h"
#include "levels/LevelDatabase.h"
#include "levels/LevelInPlay.h"
#include "levels/Listeners.h"
#include "levels/ScoreBroadcast.h"
#include "platform/Scene.h"

namespace fw {

class CameraController;

class Map;

class LevelManager : public Component {
 public:
  static constexpr float kHandOverSeconds = 3.0f;
  static constexpr float kDropTriggerLift = 2.0f;

  explicit LevelManager(const LevelDatabase* database) : levelDatabase(database) {}

  SceneObject* creationArea = nullptr;
  SceneObject* mapsParent = nullptr;
  SceneObject* dropObjectTrigger = nullptr;
  // Siblings in the game scene, set up when it is built.
  ChainLocks* chainCreator = nullptr;
  CameraController* cameraController = nullptr;
  // The play's level, handed in with the play: its copy and the map in play.
  LevelInPlay* inPlay = nullptr;
  ScoreBroadcast UpdateScores;
  // Play moves down a map (the board refills its bag from the new map's recipe).
  Listeners<> movedDown;

  const LevelData* GetLevel(int level) const;
  int GetLevelsCount() const;
  void CreateMap(std::unique_ptr<LevelData> levelData);
  int GetLevelMapsLength() const;
  const LevelMapData* GetCurrentLevelMapData() const;
  const LevelMapData* GetLevelMapData(int index) const;
  bool IsLastMapOfLevel(const LevelMapData* mapData) const;
  void NextMap();
  void UpdateCurrentMapIndex(int index) { inPlay->mapIndex = index; }
  ObjRef GetRegisteredGoalListenerTransform(GoalType type) const;

  int CurrentMapIndex() const { return inPlay ? inPlay->mapIndex : 0; }
  LevelData* CurrentLevel() const { return inPlay ? inPlay->copy.get() : nullptr; }
  Map* GetMap(int index) const;
  int NextMapCalls() const { return nextMapCalls; }
  // True from a move down until the next map's padlocks listen: the heap is still on its way.
  bool IsMovingDown() const { return movesDownPending > 0; }

 private:
  void ActivateCheckingGoals(Map* map, bool isActive);
  const LevelDatabase* levelDatabase = nullptr;
  std::vector<Map*> maps;
  int nextMapCalls = 0;
  int movesDownPending = 0;
};

}  // namespace fw
