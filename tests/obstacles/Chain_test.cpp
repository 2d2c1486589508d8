// Building chains between two anchors (pieces, the middle piece, the padlock, the turn) and
// bursting them from the middle outwards, each piece with one chain effect.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <vector>

#include "app/GameScene.h"
#include "core/GameManager.h"
#include "obstacles/Chain.h"
#include "obstacles/ChainCreator.h"
#include "obstacles/Padlock.h"
#include "platform/Physics.h"
#include "platform/Render.h"
#include "pool/PoolingManager.h"
#include "support/GameFixture.h"

namespace fw {
namespace {

constexpr float kFrame = 1.0f / 60.0f;
// Has to match the chainSizeX that the creator reports, which is checked below, because every
// expected position is derived from it.
constexpr float kPieceWidth = 0.5f;  // the chain piece template's drawn width
// Neighbouring pieces are 0.325 apart, less than their width, so they overlap.
constexpr float kStep = 0.65f * kPieceWidth;

class ChainTest : public GameFixture {
 protected:
  void SetUp() override {
    GameFixture::SetUp();
    StartGame();
    ClearBoard();
  }
  // A chain as a map template marks it: a node with its two anchors.
  Chain& Build(Vec2 a, Vec2 b) {
    // The anchors matter only until CreateChain runs: afterwards firstChain and lastChain point at
    // the end pieces, so a test must keep a and b itself.
    World& w = World::Get();
    SceneObject& node = w.Create("Anchors");
    Chain& chain = node.Add<Chain>();
    chain.firstChain = &w.Create("firstChain", &node);
    chain.firstChain->SetPosition(Vec3(a, 0));
    chain.lastChain = &w.Create("lastChain", &node);
    chain.lastChain->SetPosition(Vec3(b, 0));
    EXPECT_EQ(BuiltScene().game->chainCreator->CreateChain(&chain), &chain);
    return chain;
  }
};

// Turns counter-clockwise about the origin: {1, 0} by 90 degrees gives {0, 1}. To turn about
// another point, subtract it first and add it back afterwards.
Vec2 Turn(Vec2 v, float degrees) {
  const float r = degrees * kPi / 180.f;
  return {v.x * std::cos(r) - v.y * std::sin(r), v.x * std::sin(r) + v.y * std::cos(r)};
}

// For anchors 2 apart, 2 / 0.325 is 6.15 steps and 8 pieces are expected, so the row reaches past
// both anchors. The middle is the piece count halved, index 4 of 8, and the turn is the direction
// from a to b.
struct LayoutCase {
  const char* name;
  Vec2 a, b;
  int pieces;
  int middle;
  float turn;  // degrees
};

// No frame runs between building and checking, so the dynamic pieces are still exactly where they
// were laid.
TEST_F(ChainTest, PiecesMiddleAndTurnFollowTheAnchors) {
  const LayoutCase cases[] = {
      {"level, 2 apart", {0, 0}, {2, 0}, 8, 4, 0},
      {"closer than a step", {1, 1}, {1.2f, 1}, 2, 1, 0},
      {"straight up", {0, 0}, {0, 2}, 8, 4, 90},
      {"down to the left", {1, 1}, {-0.2f, -0.6f}, 8, 4, -126.8699f},
      {"wide", {-4.25f, -6.6f}, {4.25f, -6.6f}, 28, 14, 0},
  };
  for (const LayoutCase& k : cases) {
    Chain& chain = Build(k.a, k.b);
    EXPECT_NEAR(BuiltScene().game->chainCreator->chainSizeX, kPieceWidth, 1e-5);
    EXPECT_EQ(chain.Object().Name(), "Chain");
    ASSERT_EQ(static_cast<int>(chain.pieces.size()), k.pieces) << k.name;
    EXPECT_EQ(chain.unlockChainIndex, k.middle) << k.name;
    EXPECT_EQ(chain.unlockChain, chain.pieces[static_cast<size_t>(k.middle)].Get()) << k.name;
    EXPECT_EQ(chain.firstChain, chain.pieces.front().Get());
    EXPECT_EQ(chain.lastChain, chain.pieces.back().Get());

    // The row is laid out along x around the node, then turned as a whole about the node.
    const float d = Distance(k.a, k.b);
    // Half a step is taken off because the node is the midpoint between the first and last piece.
    // For the level case it lies at x = 0 + 1 - 0.1625 = 0.8375.
    const Vec2 node{k.a.x + d / 2 - kStep / 2, (k.a.y + k.b.y) / 2};
    EXPECT_NEAR(chain.Object().Position().x, node.x, 1e-4) << k.name;
    EXPECT_NEAR(chain.Object().Position().y, node.y, 1e-4) << k.name;
    EXPECT_NEAR(chain.Object().LocalRotation(), k.turn, 1e-3) << k.name;
    // The surplus of the row over the anchor distance is split between both ends. Level case: 8 *
    // 0.325 = 2.6, which is 0.6 too long, so the first piece lies at -0.3 and the last at 1.975.
    const float firstX = k.a.x - (kStep * static_cast<float>(k.pieces) - d) / 2;
    for (int i = 0; i < k.pieces; ++i) {
      SceneObject* piece = chain.pieces[static_cast<size_t>(i)].Get();
      ASSERT_NE(piece, nullptr);
      const Vec2 laid{firstX + static_cast<float>(i) * kStep, node.y};
      const Vec2 expected = node + Turn(laid - node, k.turn);
      EXPECT_NEAR(piece->Position().x, expected.x, 1e-3) << k.name << " piece " << i;
      EXPECT_NEAR(piece->Position().y, expected.y, 1e-3) << k.name << " piece " << i;
      // The order falls from the piece count at the first piece to 1 at the last, so no two
      // overlapping pieces share one.
      EXPECT_EQ(piece->Get<SpriteRenderer>()->sortingOrder, k.pieces - i);
      const bool end = i == 0 || i == k.pieces - 1;
      // The static ends hold the chain up while the pieces between them are free to swing.
      EXPECT_EQ(piece->Get<RigidBody>()->Type(), end ? BodyType::Static : BodyType::Dynamic)
          << k.name << " " << i;
      // Each joint sits on the earlier piece and connects to the next one, so the loop looks back
      // from the second piece onwards.
      if (i > 0) {
        SceneObject* prev = chain.pieces[static_cast<size_t>(i - 1)].Get();
        EXPECT_EQ(prev->Get<HingeJoint>()->ConnectedBody(), piece->Get<RigidBody>());
        EXPECT_EQ(prev->Get<DistanceJoint>()->ConnectedBody(), piece->Get<RigidBody>());
      }
    }
    if (k.turn == 0) {
      EXPECT_NEAR(chain.pieces.front().Get()->Position().x, firstX, 1e-4);
    }

    // The padlock hangs half a unit below the middle of the row, from the middle piece.
    Padlock* padlock = chain.GetLinkedPadlock();
    ASSERT_NE(padlock, nullptr) << k.name;
    EXPECT_EQ(padlock->linkedChain, &chain);
    EXPECT_EQ(padlock->Object().Parent(), chain.unlockChain);
    // The offset is measured from the node, not from the middle piece, which in the level case
    // lies at x = 1.0, half a step further on. It turns with the row: at 90 degrees, straight down
    // becomes straight right.
    const Vec2 hang = node + Turn({0, -Padlock::kHangBelow}, k.turn);
    EXPECT_NEAR(padlock->Object().Position().x, hang.x, 1e-3) << k.name;
    EXPECT_NEAR(padlock->Object().Position().y, hang.y, 1e-3) << k.name;
  }
}

// An Unlock without pieces must neither fail at once nor leave behind work that fails in the
// following frames.
TEST_F(ChainTest, AChainNotYetBuiltHasNoPadlock) {
  World& w = World::Get();
  Chain& chain = w.Create("Anchors").Add<Chain>();
  EXPECT_EQ(chain.GetLinkedPadlock(), nullptr);
  chain.Unlock();  // nothing to burst
  Frames(2);
}

// Piece by piece from the middle outwards, 0.1 s per piece on both sides; every piece gives one
// chain effect, which goes back to its pool when its own duration is over.
TEST_F(ChainTest, BurstsFromTheMiddleOutwardsWithOneEffectPerPiece) {
  PoolingManager& pool = *BuiltScene().pool;
  Chain& chain = Build({-1, 0}, {1, 0});
  // Handles are copied before the burst because they turn empty when their objects are destroyed,
  // which is how the loop below notices each piece and the padlock going.
  const std::vector<ObjRef> pieces = chain.pieces;
  const ObjRef padlock = chain.GetLinkedPadlock()->Object().Handle();
  const int k = chain.unlockChainIndex;
  const size_t inUseBefore = pool.ChainEffects().size();
  chain.Unlock();

  std::map<size_t, int> goneAt;  // piece index -> frame
  int padlockGoneAt = -1;
  // Only the first time a slot is seen counts, so an effect used for two pieces would leave
  // takenAt short and fail the count below.
  std::map<uint32_t, int> takenAt, backAt;  // effect slot -> frame
  std::map<uint32_t, Vec2> effectAt;
  std::map<size_t, Vec2> pieceAt;
  // 90 frames are 1.5 s. The furthest of the 8 pieces is four steps from the middle and bursts
  // after 0.4 s, which leaves about 1.1 s for its effect to run out.
  for (int f = 1; f <= 90; ++f) {
    // Read before the frame runs, since a piece that bursts in it can no longer be asked; the last
    // entry is where it was just before bursting.
    for (size_t i = 0; i < pieces.size(); ++i)
      if (SceneObject* p = pieces[i].Get()) pieceAt[i] = p->Position().xy();
    Frames(1);
    for (size_t i = 0; i < pieces.size(); ++i)
      if (!pieces[i].Get() && !goneAt.count(i)) goneAt[i] = f;
    if (!padlock.Get() && padlockGoneAt < 0) padlockGoneAt = f;
    for (const ObjRef& e : pool.ChainEffects())
      if (!takenAt.count(e.index)) {
        takenAt[e.index] = f;
        effectAt[e.index] = e.Get()->Position().xy();
      }
    for (auto& [slot, frame] : takenAt) {
      // An effect counts as returned once its slot is missing from the pool's in-use list. The
      // lambda takes a plain copy of slot because structured bindings could not be captured before
      // C++20.
      const bool inUse = std::any_of(pool.ChainEffects().begin(), pool.ChainEffects().end(),
                                     [&, slot = slot](const ObjRef& e) { return e.index == slot; });
      if (!inUse && !backAt.count(slot)) backAt[slot] = f;
    }
  }

  // Must hold before goneAt is indexed, as a missing key would be inserted as frame 0.
  ASSERT_EQ(goneAt.size(), pieces.size());
  const int first = goneAt[static_cast<size_t>(k)];
  EXPECT_LE(first, 1) << "the middle piece bursts at once";
  EXPECT_EQ(padlockGoneAt, first) << "the padlock goes with the middle piece";
  // Piece 0 is due 0.4 s, or 24 frames, after the middle piece 4. The tolerance of one and a half
  // frames absorbs rounding but not a whole step of 6 frames.
  for (const auto& [i, frame] : goneAt) {
    const float expected = static_cast<float>(std::abs(static_cast<int>(i) - k)) * Chain::kBurstStepSeconds;
    EXPECT_NEAR(static_cast<float>(frame - first) * kFrame, expected, 1.5f * kFrame) << "piece " << i;
  }

  EXPECT_EQ(takenAt.size(), pieces.size()) << "one chain effect per piece";
  // Multisets, because pieces equally far from the middle burst in the same frame and both must be
  // counted.
  std::multiset<int> burstFrames, effectFrames;
  for (const auto& [i, frame] : goneAt) burstFrames.insert(frame);
  for (const auto& [slot, frame] : takenAt) effectFrames.insert(frame);
  EXPECT_EQ(burstFrames, effectFrames) << "each effect appears as its piece bursts";
  for (const auto& [slot, at] : effectAt) {
    const bool onAPiece = std::any_of(pieceAt.begin(), pieceAt.end(),
                                      [&, at = at](const auto& p) { return Distance(p.second, at) < 1e-3f; });
    EXPECT_TRUE(onAPiece) << "an effect where a piece was";
  }
  // Asserted first because backAt is indexed below, where a missing slot would read as frame 0.
  ASSERT_EQ(backAt.size(), takenAt.size()) << "every effect goes back";
  ASSERT_FALSE(pool.AvailableChainEffects().empty());
  // The duration is read from an effect already back in the pool, and all the others are held to
  // it.
  const float duration = pool.AvailableChainEffects().front().Get()->Get<ParticleEffect>()->Duration();
  for (const auto& [slot, frame] : takenAt)
    EXPECT_NEAR(static_cast<float>(backAt[slot] - frame) * kFrame, duration, 1.5f * kFrame);
  EXPECT_EQ(pool.ChainEffects().size(), inUseBefore);
}

}  // namespace
}  // namespace fw
