// What the scenes' builders hand over: the managers kept across loads are made once and served
// to every later scene, and the record of the scene built last lets go of what has gone.
#include <gtest/gtest.h>

#include <string>

#include "app/GameScene.h"
#include "board/Bubble.h"
#include "board/GameBubblesManager.h"
#include "core/GameManager.h"
#include "pool/PoolingManager.h"
#include "support/GameFixture.h"
#include "ui/LoadingManager.h"

namespace fw {
namespace {

class GameSceneTest : public GameFixture {
 protected:
  static int Named(const std::string& name) {
    int n = 0;
    World::Get().ForEach([&](const SceneObject& o) { n += o.Name() == name; });
    return n;
  }
};

TEST_F(GameSceneTest, AReloadServesTheKeptManagersToTheNewScene) {
  StartGame();
  PoolingManager* pool = BuiltScene().pool;
  LoadingManager* curtain = BuiltScene().curtain;
  ASSERT_NE(pool, nullptr);
  ASSERT_NE(curtain, nullptr);
  const Ref<GameManager> first(BuiltScene().game);

  for (int load = 0; load < 2; ++load) {
    Scenes::Load("Game");
    Frames(1);
    SCOPED_TRACE(load);
    EXPECT_FALSE(first) << "the earlier scene's game manager went with it";
    GameManager* game = BuiltScene().game;
    ASSERT_NE(game, nullptr);
    EXPECT_EQ(BuiltScene().pool, pool);
    EXPECT_EQ(BuiltScene().curtain, curtain);
    EXPECT_EQ(BuiltScene().levels, game->levelManager);
    for (const char* kept : {"PoolingManager", "GameBubblesManager", "EventLogger", "LoadingCanvas"})
      EXPECT_EQ(Named(kept), 1) << kept;
    // What the pools give out is handed the scene of the moment and the catalogue.
    EXPECT_EQ(pool->Scene(), game);
    Bubble* b = pool->GetBubbleFromPool(BubbleType::Red);
    EXPECT_EQ(b->game.Get(), game);
    EXPECT_EQ(b->spriteRenderer->sprite, pool->catalogue->GetBubble(BubbleType::Red).sprite);
  }
}

TEST_F(GameSceneTest, OutsideTheGameSceneOnlyTheKeptPartsAreLeft) {
  StartGame();
  ASSERT_NE(BuiltScene().game, nullptr);
  Scenes::Load("Splash");
  Frames(1);
  EXPECT_EQ(BuiltScene().game, nullptr);
  EXPECT_EQ(BuiltScene().levels, nullptr);
  EXPECT_NE(BuiltScene().pool, nullptr);
  EXPECT_NE(BuiltScene().curtain, nullptr);
  EXPECT_EQ(BuiltScene().pool->Scene(), nullptr) << "the pools serve no game scene now";
}

}  // namespace
}  // namespace fw
