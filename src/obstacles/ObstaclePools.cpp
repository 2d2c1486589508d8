// The pooling manager's pools of the chains' parts: the pieces and the padlocks, made from the
// chain creator's templates. None is taken in play today (the chains build their own); they go
// back at a reload like everything else.
#include "core/GameManager.h"
#include "obstacles/ChainCreator.h"
#include "obstacles/Padlock.h"
#include "platform/Physics.h"
#include "platform/Scheduler.h"
#include "pool/PoolingManager.h"

namespace fw {

SceneObject* PoolingManager::GetChainPieceFromPool(Vec2 position) {
  SceneObject* piece = chainPieces.TakeParked();
  if (!piece) {
    const GameManager* gm = Scene();
    const std::string tmpl =
        gm && gm->chainCreator ? gm->chainCreator->chainPiece : std::string("ChainPiece");
    piece = &World::Get().Instantiate(tmpl, Vec3(position, 0));
  } else {
    piece->NewLife();
    piece->SetPosition(Vec3(position, 0));
    piece->SetActive(true);
  }
  chainPieces.Use(piece->Handle());
  return piece;
}

void PoolingManager::AddChainPieceIntoPool(SceneObject* piece) {
  if (!piece) return;
  Scheduler::CancelAll(*piece);
  if (auto* rb = piece->Get<RigidBody>()) rb->Sleep();
  chainPieces.Unuse(piece->Handle());
  chainPieces.Park(piece->Handle());
  // Loose from its neighbours, still, at the origin: a piece taken again is hung anew.
  if (auto* h = piece->Get<HingeJoint>()) {
    h->SetEnabled(false);
    h->SetConnectedBody(nullptr);
  }
  if (auto* d = piece->Get<DistanceJoint>()) {
    d->SetEnabled(false);
    d->SetConnectedBody(nullptr);
  }
  if (auto* rb = piece->Get<RigidBody>()) rb->SetType(BodyType::Static);
  piece->SetPosition({});
  piece->SetRotation(0);
  piece->SetActive(false);
  piece->SetParent(availableChainPiecesParent, true);
}

Padlock* PoolingManager::GetPadlockFromPool() {
  Padlock* padlock = padlocks.TakeParked();
  if (!padlock) {
    const GameManager* gm = Scene();
    const std::string tmpl = gm && gm->chainCreator ? gm->chainCreator->padLock : std::string("Padlock");
    padlock = World::Get().Instantiate(tmpl).Get<Padlock>();
  } else {
    padlock->Object().NewLife();
    padlock->OnTakenFromPool();
  }
  padlocks.Use(padlock);
  return padlock;
}

void PoolingManager::AddPadlockIntoPool(Padlock* padlock) {
  if (!padlock) return;
  Scheduler::CancelAll(padlock->Object());
  padlocks.Unuse(padlock);
  padlocks.Park(padlock);
  padlock->OnReturnedToPool();
  padlock->Object().SetParent(availablePadlocksParent, true);
}

}  // namespace fw
