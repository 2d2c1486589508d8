/*
 * Lays a row of jointed pieces between a chain's two anchors, hangs a padlock on it and connects
 * that padlock to its goals. BuildLock runs CreateChain first, because the padlock it configures
 * is created there. The padlock does not hear its goals until ListenToGoals is called with true.
 */
#include "obstacles/ChainCreator.h"

#include <cmath>

#include "obstacles/Chain.h"
#include "obstacles/Padlock.h"
#include "platform/Physics.h"
#include "platform/Render.h"
#include "pool/PoolingManager.h"

namespace fw {

Chain* ChainCreator::CreateChain(Chain* chain) {
  if (!chain || !chain->firstChain || !chain->lastChain) return chain;
  chain->pool = pool;
  World& world = World::Get();
  const Vec2 a = chain->firstChain->Position().xy();
  const Vec2 b = chain->lastChain->Position().xy();
  // The piece is measured from a fresh instance, as the template's drawn width.
  {
    SceneObject& probe = world.Instantiate(chainPiece);
    auto* sr = probe.GetInChildren<SpriteRenderer>();
    chainSizeX = sr ? sr->Bounds().Size().x : 0.5f;
    world.Destroy(probe);
  }
  // The lower limit keeps a piece with no width from causing a division by zero.
  const float s = std::max(0.01f, kPieceStep * chainSizeX);
  const float d = Distance(a, b);
  const int count = static_cast<int>(d / s);
  // With s 0.65 and d 5, count is 7 and n is 9. The row then measures 5.85, and half the surplus,
  // 0.425, goes before the first anchor. There are at least two pieces, so the ends are always
  // distinct.
  const int n = count + 2;
  chain->Object().SetName("Chain");
  // The row is laid level at the anchors' mean height and tilted only at the end.
  const Vec2 start{a.x - (s * static_cast<float>(n) - d) / 2, (a.y + b.y) / 2};
  std::vector<SceneObject*> pieces;
  pieces.reserve(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    SceneObject& piece = world.Instantiate(chainPiece, Vec3(start + Vec2{static_cast<float>(i) * s, 0}, 0));
    if (auto* sr = piece.GetInChildren<SpriteRenderer>()) sr->sortingOrder = n - i;
    if (auto* rb = piece.Get<RigidBody>()) rb->SetType(BodyType::Dynamic);
    if (i > 0) {
      SceneObject* prev = pieces.back();
      RigidBody* body = piece.Get<RigidBody>();
      // Joints sit on the earlier piece and reach for the next, so the last piece's own joints are
      // not connected here.
      if (auto* h = prev->Get<HingeJoint>()) h->SetConnectedBody(body);
      if (auto* dj = prev->Get<DistanceJoint>()) dj->SetConnectedBody(body);
    }
    pieces.push_back(&piece);
  }
  Padlock* padlock = world.Instantiate(padLock).Get<Padlock>();
  if (padlock) padlock->chainCreator = this;
  // The parent moves to the row's middle before it adopts the pieces, so the final rotation turns
  // the row about its centre.
  chain->Object().SetPosition(
      Vec3((pieces.front()->Position().xy() + pieces.back()->Position().xy()) * 0.5f, 0));
  for (SceneObject* p : pieces) p->SetParent(&chain->Object(), true);
  // This replaces the anchors in firstChain and lastChain with the end pieces, so both positions
  // had to be read beforehand.
  chain->SetChainProperties(pieces, padlock);
  if (padlock) padlock->LinkWithChain(chain, chain->unlockChain);
  chain->Object().SetLocalRotation(chain->Object().LocalRotation() +
                                   fm::Atan2(b.y - a.y, b.x - a.x) * kRadToDeg);
  return chain;
}

const PadlockAssets& ChainCreator::GetPadlockAsset(GoalType type) const {
  for (const PadlockAssets& a : padlockAssets)
    if (a.type == type) return a;
  static const PadlockAssets kNone{};
  // A type without an entry gets the last one in the list, so the order of the list matters.
  return padlockAssets.empty() ? kNone : padlockAssets.back();
}

void ChainCreator::BuildLock(Chain& chain, GoalList goals, bool isFinal, std::function<void()> opened) {
  CreateChain(&chain);
  if (Padlock* padlock = chain.GetLinkedPadlock()) {
    padlock->SetGoal(std::move(goals), isFinal);
    padlock->opened.Clear();
    padlock->opened.Subscribe(std::move(opened));
  }
}

void ChainCreator::ListenToGoals(Chain& chain, bool isActive) {
  Padlock* padlock = chain.GetLinkedPadlock();
  if (!padlock) return;
  for (const auto& goal : padlock->GetGoals()) {
    if (isActive) {
      goal->SetListener(padlock->CheckStateListener(), padlock->Object().Handle());
    } else {
      goal->RemoveListener(padlock->CheckStateListener());
    }
  }
}

}  // namespace fw
