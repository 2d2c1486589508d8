/*
 * Animates scene objects through one shared list of tweens that Advance steps once per call. A
 * factory method takes a tween from the spares or the heap, appends it and returns it so that the
 * caller can chain settings. Start values that come from the object are read when the tween first
 * runs, after its delay. Each step turns elapsed time into a cycle and a progress, eases the
 * progress and writes the result to the object. Finished and killed tweens are only marked dead;
 * the end of Advance moves them to the spares, so a kept reference may later belong to another
 * tween.
 */
#include "platform/Tween.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "platform/InlineVector.h"
#include "platform/Render.h"

namespace fw {
namespace {

struct State {
  std::vector<std::unique_ptr<Tween>> tweens;
  std::vector<std::unique_ptr<Tween>> spare;  // finished tweens, reused to spare the allocator
  uint64_t serial = 0;
};
State& S() {
  static State s;
  return s;
}

Tween& NewTween(SceneObject& target, Tween::Kind kind, float duration) {
  State& s = S();
  std::unique_ptr<Tween> t;
  if (!s.spare.empty()) {
    t = std::move(s.spare.back());
    s.spare.pop_back();
    *t = Tween{};
  } else {
    t = std::make_unique<Tween>();
  }
  t->kind = kind;
  t->target = target.Handle();
  // A negative duration becomes 0, which Advance finishes on the tween's first step.
  t->duration = std::max(0.f, duration);
  t->serial = ++s.serial;
  // The list holds pointers, so this reference stays good when the list grows.
  Tween& ref = *t;
  s.tweens.push_back(std::move(t));
  return ref;
}

Graphic* GraphicOf(SceneObject& obj) { return obj.Get<Graphic>(); }

void Capture(Tween& t, SceneObject& obj) {
  switch (t.kind) {
    case Tween::Kind::Move:
      t.from = obj.Position();
      break;
    case Tween::Kind::MoveY:
      t.from = {0, obj.Position().y, 0};
      break;
    case Tween::Kind::Scale:
      t.from = obj.LocalScale();
      break;
    case Tween::Kind::Fade:
      // Without a Graphic the fade still runs its time and its callback, but changes nothing.
      if (Graphic* g = GraphicOf(obj)) t.from = {g->GetColor().a, 0, 0};
      break;
    case Tween::Kind::Shake:
      t.baseRotation = obj.LocalRotation();
      break;
    case Tween::Kind::Value:
      break;
  }
}

// A deterministic wobble: the shake must not draw from the game's shared random sequence.
float ShakeAngle(const Tween& t, float p) {
  const float amp = t.shakeStrength * (t.shakeFadeOut ? (1 - p) : 1.f);
  // The vibrato is the number of full swings in one cycle.
  const float phase = p * static_cast<float>(t.shakeVibrato) * 2 * kPi;
  // At randomness 90 the factor moves between 0.5 and 1; at 0 it stays 1 and the swing is a plain
  // sine.
  const float jitter = 1.f - (t.shakeRandomness / 180.f) * 0.5f * (1 + fm::Sin(phase * 0.37f + 1.3f));
  return t.baseRotation + amp * fm::Sin(phase) * jitter;
}

void Apply(Tween& t, SceneObject& obj, float e, float p) {
  switch (t.kind) {
    case Tween::Kind::Move:
      obj.SetPosition(Lerp(t.from, t.to, e));
      break;
    case Tween::Kind::MoveY: {
      // x and z are read afresh each step, so something else can move the object sideways
      // meanwhile.
      Vec3 pos = obj.Position();
      pos.y = t.from.y + (t.to.y - t.from.y) * e;
      obj.SetPosition(pos);
      break;
    }
    case Tween::Kind::Scale:
      obj.SetLocalScale(Lerp(t.from, t.to, e));
      break;
    case Tween::Kind::Fade:
      if (Graphic* g = GraphicOf(obj))
        g->SetColor(g->GetColor().WithAlpha(t.from.x + (t.to.x - t.from.x) * e));
      break;
    case Tween::Kind::Shake:
      // The end restores the captured angle exactly, so no remainder of the swing stays on the
      // object.
      obj.SetLocalRotation(p >= 1 ? t.baseRotation : ShakeAngle(t, p));
      break;
    case Tween::Kind::Value:
      if (t.apply) t.apply(t.from.x + (t.to.x - t.from.x) * e);
      break;
  }
}

// Where the tween ends: a yoyo with an even number of cycles comes back to its start.
float EndProgress(const Tween& t) {
  return (t.loopType == LoopType::Yoyo && t.loops > 0 && t.loops % 2 == 0) ? 0.f : 1.f;
}

void Finish(Tween& t, SceneObject& obj) {
  const float end = EndProgress(t);
  Apply(t, obj, Evaluate(t.ease, end), 1);
  // Marked dead before the callback, so a Kill or CountFor made from inside it passes this tween
  // over.
  t.alive = false;
  if (t.onComplete) {
    auto fn = std::move(t.onComplete);
    t.onComplete = nullptr;
    fn();
  }
}

}  // namespace

float Evaluate(Ease ease, float t) {
  t = std::clamp(t, 0.f, 1.f);
  constexpr float c1 = 1.70158f, c2 = c1 * 1.525f, c3 = c1 + 1;
  switch (ease) {
    case Ease::Linear:
      return t;
    case Ease::InQuad:
      return t * t;
    case Ease::OutQuad:
      return 1 - (1 - t) * (1 - t);
    case Ease::InOutQuad:
      return t < 0.5f ? 2 * t * t : 1 - (-2 * t + 2) * (-2 * t + 2) / 2;
    case Ease::InCubic:
      return t * t * t;
    case Ease::OutCubic:
      return 1 - fm::Pow(1 - t, 3.f);
    case Ease::InOutCubic:
      return t < 0.5f ? 4 * t * t * t : 1 - fm::Pow(-2 * t + 2, 3.f) / 2;
    case Ease::InSine:
      return 1 - fm::Cos(t * kPi / 2);
    case Ease::OutSine:
      return fm::Sin(t * kPi / 2);
    case Ease::InOutSine:
      return -(fm::Cos(kPi * t) - 1) / 2;
    case Ease::InBack:
      return c3 * t * t * t - c1 * t * t;
    // Passes 1 before settling: at t = 0.5 it gives 1 - 0.338 + 0.425, about 1.088.
    case Ease::OutBack:
      return 1 + c3 * fm::Pow(t - 1, 3.f) + c1 * fm::Pow(t - 1, 2.f);
    case Ease::InOutBack:
      return t < 0.5f ? (fm::Pow(2 * t, 2.f) * ((c2 + 1) * 2 * t - c2)) / 2
                      : (fm::Pow(2 * t - 2, 2.f) * ((c2 + 1) * (t * 2 - 2) + c2) + 2) / 2;
    case Ease::OutBounce: {
      // Four parabolas that meet at height 1: at t = 1 / 2.75 the first gives 7.5625 / 7.5625 = 1.
      // The later ones dip to 0.75, 0.9375 and 0.984375.
      constexpr float n1 = 7.5625f, d1 = 2.75f;
      if (t < 1 / d1) return n1 * t * t;
      if (t < 2 / d1) {
        t -= 1.5f / d1;
        return n1 * t * t + 0.75f;
      }
      if (t < 2.5f / d1) {
        t -= 2.25f / d1;
        return n1 * t * t + 0.9375f;
      }
      t -= 2.625f / d1;
      return n1 * t * t + 0.984375f;
    }
    case Ease::OutElastic: {
      // The ends are returned exactly, because the formula gives about 1.0005 at t = 1.
      if (t == 0 || t == 1) return t;
      constexpr float c4 = (2 * kPi) / 3;
      return fm::Pow(2.f, -10 * t) * fm::Sin((t * 10 - 0.75f) * c4) + 1;
    }
  }
  return t;
}

Tween& Tweens::Move(SceneObject& target, Vec3 to, float duration) {
  Tween& t = NewTween(target, Tween::Kind::Move, duration);
  t.to = to;
  return t;
}

Tween& Tweens::MoveY(SceneObject& target, float toY, float duration) {
  Tween& t = NewTween(target, Tween::Kind::MoveY, duration);
  t.to = {0, toY, 0};
  return t;
}

Tween& Tweens::Scale(SceneObject& target, Vec3 to, float duration) {
  Tween& t = NewTween(target, Tween::Kind::Scale, duration);
  t.to = to;
  return t;
}

Tween& Tweens::Fade(SceneObject& target, float toAlpha, float duration) {
  Tween& t = NewTween(target, Tween::Kind::Fade, duration);
  t.to = {toAlpha, 0, 0};
  return t;
}

Tween& Tweens::ShakeRotation(SceneObject& target, float duration, float strength, int vibrato,
                             float randomness, bool fadeOut) {
  Tween& t = NewTween(target, Tween::Kind::Shake, duration);
  t.shakeStrength = strength;
  t.shakeVibrato = vibrato;
  t.shakeRandomness = randomness;
  t.shakeFadeOut = fadeOut;
  t.ease = Ease::Linear;
  return t;
}

Tween& Tweens::Value(SceneObject& owner, float from, float to, float duration,
                     std::function<void(float)> apply) {
  Tween& t = NewTween(owner, Tween::Kind::Value, duration);
  // The start is given by the caller, so Capture leaves Value tweens alone; the owner only decides
  // how long the tween lives.
  t.from = {from, 0, 0};
  t.to = {to, 0, 0};
  t.apply = std::move(apply);
  return t;
}

int Tweens::Kill(const SceneObject& target, bool complete) {
  int n = 0;
  const ObjRef ref = target.Handle();
  // Copy the matches first: completing one may start new tweens on the same target.
  InlineVector<Tween*, 16> hits;
  for (auto& t : S().tweens)
    if (t->alive && t->target == ref) hits.push_back(t.get());
  for (size_t i = 0; i < hits.size(); ++i) {
    Tween* t = hits[i];
    // The callback of an earlier hit may have killed this one. The pointer is still good, since a
    // dead tween stays in the list until Advance sweeps it.
    if (!t->alive) continue;
    ++n;
    if (complete) {
      // A tween killed during its delay has no start values yet, and a shake or an even yoyo ends
      // on them.
      if (!t->started) {
        Capture(*t, const_cast<SceneObject&>(target));
        t->started = true;
      }
      Finish(*t, const_cast<SceneObject&>(target));
    } else {
      t->alive = false;
      t->onComplete = nullptr;
    }
  }
  return n;
}

int Tweens::CountFor(const SceneObject& target) {
  int n = 0;
  for (auto& t : S().tweens)
    if (t->alive && t->target == target.Handle()) ++n;
  return n;
}

void Tweens::Advance() {
  State& s = S();
  // Tweens started by callbacks during this pass lie beyond n and get their first step in the next
  // Advance.
  const size_t n = s.tweens.size();
  for (size_t i = 0; i < n; ++i) {
    Tween* t = s.tweens[i].get();
    if (!t->alive) continue;
    SceneObject* obj = t->target.Get();
    if (!obj) {  // died with its target
      t->alive = false;
      t->onComplete = nullptr;
      continue;
    }
    float dt = t->clock == Clock::Game ? Time::deltaTime : Time::unscaledDeltaTime;
    if (t->delay > 0) {
      t->delay -= dt;
      if (t->delay > 0) continue;
      // Time left over from the delay counts towards the movement: 0.010 s of delay and a 0.016 s
      // frame leave 0.006 s.
      dt = -t->delay;
      t->delay = 0;
    }
    if (!t->started) {
      t->started = true;
      Capture(*t, *obj);
    }
    t->elapsed += dt;
    // Also keeps the division below from a zero duration.
    if (t->duration <= 0) {
      Finish(*t, *obj);
      continue;
    }
    const float cycles = t->elapsed / t->duration;
    // A count of 0 runs as one cycle; a negative count never ends here.
    if (t->loops >= 0 && cycles >= static_cast<float>(std::max(1, t->loops))) {
      Finish(*t, *obj);
      continue;
    }
    const int cycle = static_cast<int>(cycles);
    if (cycle != t->loopsDone) {
      t->loopsDone = cycle;
      if (t->loopType == LoopType::Restart && t->kind == Tween::Kind::Shake)
        obj->SetLocalRotation(t->baseRotation);
    }
    float p = cycles - static_cast<float>(cycle);
    // With duration 0.5 and elapsed 0.8, cycles is 1.6: cycle 1, p 0.6. A yoyo is then on its way
    // back and is eased at 0.4.
    const bool backwards = t->loopType == LoopType::Yoyo && (cycle % 2 == 1);
    const float e = backwards ? Evaluate(t->ease, 1 - p) : Evaluate(t->ease, p);
    Apply(*t, *obj, e, backwards ? 1 - p : p);
  }
  // Finished tweens are kept for reuse so steady play does not allocate; the living keep their
  // order (stable_partition would take a buffer from the heap every frame).
  size_t keep = 0;
  for (size_t i = 0; i < s.tweens.size(); ++i) {
    if (s.tweens[i]->alive) {
      // Living tweens move forward over the dead: living A, dead B, living C becomes A, C, B.
      if (keep != i) std::swap(s.tweens[keep], s.tweens[i]);
      ++keep;
    }
  }
  for (size_t i = keep; i < s.tweens.size(); ++i) {
    // Cleared now, so that a spare does not hold on to what its callbacks captured.
    s.tweens[i]->onComplete = nullptr;
    s.tweens[i]->apply = nullptr;
    s.spare.push_back(std::move(s.tweens[i]));
  }
  s.tweens.resize(keep);
}

void Tweens::KeepRoom(size_t count) {
  State& s = S();
  while (s.spare.size() < count) s.spare.push_back(std::make_unique<Tween>());
  // Reserving twice the count leaves slack, so that repeated calls do not reallocate each time.
  if (s.tweens.capacity() < s.tweens.size() + count) s.tweens.reserve(s.tweens.size() + 2 * count);
  if (s.spare.capacity() < s.spare.size() + count) s.spare.reserve(s.spare.size() + 2 * count);
}

// Destroys the tweens without running their callbacks; references returned earlier are no longer
// valid.
void Tweens::Reset() {
  S().tweens.clear();
  S().spare.clear();
}

size_t Tweens::ActiveCount() {
  size_t n = 0;
  // A tween of a target's earlier life waits to be dropped by the next Advance.
  for (auto& t : S().tweens)
    if (t->alive && t->target.Get()) ++n;
  return n;
}

}  // namespace fw
