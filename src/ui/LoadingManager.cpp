// The loading curtain and the held-activation scene load behind it.
#include "ui/LoadingManager.h"

#include <algorithm>

#include "platform/Render.h"
#include "platform/Scheduler.h"
#include "platform/Time.h"
#include "platform/Tween.h"

namespace fw {

LoadingManager* LoadingManager::Instance = nullptr;

void LoadingManager::Awake() {
  // One curtain for the whole app: BuildCurtain makes none while this one lives.
  Instance = this;
  Object().KeepAcrossLoads();
  canvasSize_ = World::CanvasSize();
}

void LoadingManager::OnDestroy() {
  if (Instance == this) Instance = nullptr;
}

void LoadingManager::Update() {
  if (widenedClouds_ != clouds.size() || World::CanvasSize() != canvasSize_) {
    canvasSize_ = World::CanvasSize();
    WidenClouds();
  }
  if (elapsed_ < kCurtainSeconds) {
    // The curtain runs on real time: it must move even if the game's clock is slowed or stopped.
    elapsed_ = std::min(kCurtainSeconds, elapsed_ + Time::unscaledDeltaTime);
    closure_ = from_ + (to_ - from_) * Evaluate(Tweens::kDefaultEase, elapsed_ / kCurtainSeconds);
  }
  PlaceClouds();
}

// The clouds were drawn for a canvas 540 wide; on a wider one (a landscape window) the two
// halves of the curtain would leave a gap in the middle, so they stretch with the width.
void LoadingManager::WidenClouds() {
  const float widen = std::max(1.f, canvasSize_.x / kCloudCanvasWidth);
  for (const ObjRef& ref : clouds)
    if (SceneObject* cloud = ref.Get()) cloud->SetLocalScale({widen, 1, 1});
  widenedClouds_ = clouds.size();
}

// The poses are anchored to the canvas, so they are where the screen is now.
void LoadingManager::PlaceClouds() {
  const Vec2 canvas = World::CanvasSize();
  const ObjRef first = clouds.empty() ? ObjRef{} : clouds.front();
  if (closure_ == placedClosure_ && canvas.x == placedCanvas_.x && canvas.y == placedCanvas_.y &&
      first == placedFirst_)
    return;
  placedClosure_ = closure_;
  placedCanvas_ = canvas;
  placedFirst_ = first;
  for (size_t i = 0; i < clouds.size() && i < inPoses.size() && i < outPoses.size(); ++i) {
    SceneObject* cloud = clouds[i].Get();
    const SceneObject* in = inPoses[i].Get();
    const SceneObject* out = outPoses[i].Get();
    if (!cloud || !in || !out) continue;
    const Vec3 a = out->Position(), b = in->Position();
    cloud->SetPosition(a + (b - a) * closure_);
  }
}

int LoadingManager::CloudsInView() const {
  const Vec2 canvas = World::CanvasSize();
  int inView = 0;
  for (const ObjRef& ref : clouds) {
    const SceneObject* cloud = ref.Get();
    const UIImage* image = cloud ? cloud->Get<UIImage>() : nullptr;
    if (!image || !cloud->ActiveInHierarchy()) continue;
    const Vec2 at = CanvasPointOf(*cloud), scale = cloud->WorldScale();
    const Vec2 half{std::abs(image->size.x * scale.x) * 0.5f, std::abs(image->size.y * scale.y) * 0.5f};
    if (at.x + half.x > 0 && at.x - half.x < canvas.x && at.y + half.y > 0 && at.y - half.y < canvas.y)
      ++inView;
  }
  return inView;
}

void LoadingManager::SetActiveLoadingPanel(bool status) {
  from_ = closure_;
  to_ = status ? 1.f : 0.f;
  elapsed_ = 0;
}

void LoadingManager::LoadScene(const std::string& scene) {
  if (loading_) return;
  loading_ = true;
  SetActiveLoadingPanel(true);
  Scheduler::After(
      Object(), kLoadDelaySeconds, [this, scene] { LoadAsyncScene(scene); }, Clock::Real);
}

void LoadingManager::LoadAsyncScene(const std::string& scene) {
  loading_ = true;
  std::shared_ptr<AsyncLoad> load;
  bool opened = false;
  Scheduler::StartRoutine(Object(), [this, scene, load, opened]() mutable {
    if (!load) {
      load = Scenes::LoadAsync(scene);
      load->activationAllowed = false;
    }
    if (load->isDone) {
      // A load that failed never reached activation; the screen must not stay covered.
      if (!opened) SetActiveLoadingPanel(false);
      loading_ = false;
      return false;
    }
    if (load->progress >= kActivationProgress) {
      load->activationAllowed = true;
      SetActiveLoadingPanel(false);
      opened = true;
    }
    return true;
  });
}

}  // namespace fw
