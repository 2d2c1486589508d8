// The one loading manager of the app: every change of scene goes through its curtain of
// clouds. The clouds close, the next scene loads behind them with its activation held until
// the load is almost done, and the clouds open again. Lives from the first scene to the end of
// the app; a duplicate made by a later scene removes itself.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/Scene.h"

namespace fw {

struct AsyncLoad;

class LoadingManager : public Component {
 public:
  static constexpr float kCurtainSeconds = 1.0f;
  static constexpr float kLoadDelaySeconds = 1.0f;
  // A held load stops here until its activation is allowed.
  static constexpr float kActivationProgress = 0.9f;

  // The one curtain of the app, for its builder to find: everything else is handed it.
  static LoadingManager* Instance;

  ObjRef loadingCanvas;
  std::vector<ObjRef> clouds;
  // Cloud i's position with the curtain closed (screen covered) and open (out of view).
  std::vector<ObjRef> inPoses;
  std::vector<ObjRef> outPoses;

  void Awake() override;
  void Update() override;
  void OnDestroy() override;

  // Closes the curtain, loads `scene` behind it and opens the curtain again. A request while a
  // load is under way is ignored: a second press on NEXT must not reload twice.
  void LoadScene(const std::string& scene);
  // Clouds to their closed (true) or open (false) poses over 1 s, from wherever they are.
  void SetActiveLoadingPanel(bool status);
  // The loading routine, resumed once per frame until the new scene has activated.
  void LoadAsyncScene(const std::string& scene);

  bool IsLoading() const { return loading_; }
  // How far the curtain is closed: 0 open, 1 covering the screen.
  float Closure() const { return closure_; }
  // How many clouds lie over the screen now, in part or whole: none once the curtain is open.
  int CloudsInView() const;

 private:
  static constexpr float kCloudCanvasWidth = 540;
  void PlaceClouds();
  void WidenClouds();
  size_t widenedClouds_ = 0;

  bool loading_ = false;
  // The clouds move as one from closure `from_` to `to_`; each frame sets them between their
  // poses as they are then, so a resize or a turn at any moment of the motion moves them too.
  float from_ = 0, to_ = 0, closure_ = 0;
  float elapsed_ = kCurtainSeconds;
  Vec2 canvasSize_{};
  // Where the clouds were last put: a cloud moved for nothing would count as a change of the
  // scene on every frame, and the board's readings cached against it would be made anew.
  float placedClosure_ = -1;
  Vec2 placedCanvas_{};
  ObjRef placedFirst_;
};

}  // namespace fw
