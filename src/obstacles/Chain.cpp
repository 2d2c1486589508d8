/*
 * Keeps a chain's row of pieces and bursts it outwards from the middle when its lock opens.
 * SetChainProperties must have filled `pieces` before Unlock, which otherwise does nothing. Unlock
 * schedules one ExplodePiece per piece, and each borrows an effect from the pool and destroys its
 * piece.
 */
#include "obstacles/Chain.h"

#include "obstacles/Padlock.h"
#include "platform/Audio.h"
#include "platform/Physics.h"
#include "platform/Render.h"
#include "platform/Scheduler.h"
#include "pool/PoolingManager.h"

namespace fw {

void Chain::SetChainProperties(const std::vector<SceneObject*>& chains, Padlock* padlock) {
  if (chains.empty()) return;
  firstChain = chains.front();
  if (auto* rb = firstChain->Get<RigidBody>()) rb->SetType(BodyType::Static);
  lastChain = chains.back();
  if (auto* rb = lastChain->Get<RigidBody>()) rb->SetType(BodyType::Static);
  pieces.clear();
  for (SceneObject* p : chains) pieces.push_back(p->Handle());
  // Rounds down: both 6 and 7 pieces give index 3, which is within the row for any non-empty list.
  unlockChainIndex = static_cast<int>(static_cast<float>(chains.size()) * 0.5f);
  unlockChain = chains[static_cast<size_t>(unlockChainIndex)];
  linkedPadlock = padlock;
  padlockRef_ = padlock;
}

Padlock* Chain::GetLinkedPadlock() const { return padlockRef_.Get(); }

void Chain::Unlock() {
  const int k = unlockChainIndex;
  const int n = static_cast<int>(pieces.size());
  if (n == 0) return;
  // With 7 pieces, piece 3 goes at once, 2 and 4 after 0.1 s, and 0 and 6 after 0.3 s.
  ExplodePiece(pieces[static_cast<size_t>(k)], 0);
  for (int j = 0; j < k; ++j)
    ExplodePiece(pieces[static_cast<size_t>(j)], static_cast<float>(k - j) * kBurstStepSeconds);
  for (int i = k + 1; i < n; ++i)
    ExplodePiece(pieces[static_cast<size_t>(i)], static_cast<float>(i - k) * kBurstStepSeconds);
  Audio::Play(Sound::Unlock);
}

void Chain::ExplodePiece(ObjRef piece, float delay) {
  Scheduler::After(Object(), delay, [piece, pools = pool] {
    SceneObject* p = piece.Get();
    // The piece may have been destroyed during the delay.
    if (!p) return;
    if (PoolingManager* pool = pools.Get()) {
      SceneObject* effect = pool->GetChainEffectFromPool(p->Position().xy());
      float duration = 0.6f;
      if (auto* ps = effect->Get<ParticleEffect>()) {
        ps->Play();
        duration = ps->Duration();
      }
      const ObjRef effectRef = effect->Handle();
      // Timed on the effect, since the piece itself is destroyed just below.
      Scheduler::After(*effect, duration, [effectRef, pools] {
        if (PoolingManager* back = pools.Get()) back->AddChainEffectIntoPool(effectRef.Get());
      });
    }
    World::Get().Destroy(*p);
  });
}

}  // namespace fw
