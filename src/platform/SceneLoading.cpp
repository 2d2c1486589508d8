// Scenes by name, loaded at once or over a few frames with the activation held.
#include "platform/SceneLoading.h"

#include <map>

#include "platform/Log.h"
#include "platform/World.h"

namespace fw {

// ---- Scenes ----

namespace {
struct SceneState {
  std::map<std::string, Scenes::BuildFn> builders;
  std::string active;
  std::string pendingName;
  std::shared_ptr<AsyncLoad> pending;
  int loads = 0;
};
// Built on first use, so a scene can be registered even from another file's static initialiser.
SceneState& SceneStateRef() {
  static SceneState s;
  return s;
}
constexpr float kLoadProgressPerFrame = 0.3f;
}  // namespace

void Scenes::Register(std::string name, BuildFn build) {
  SceneStateRef().builders[std::move(name)] = std::move(build);
}
bool Scenes::Exists(const std::string& name) { return SceneStateRef().builders.count(name) != 0; }
const std::string& Scenes::ActiveName() { return SceneStateRef().active; }
int Scenes::LoadsCompleted() { return SceneStateRef().loads; }

// An unknown name returns before anything is destroyed, so the current scene stays. The active
// name is set before the builder runs, so a builder that asks for it gets its own scene.
void Scenes::Load(const std::string& name) {
  SceneState& s = SceneStateRef();
  auto it = s.builders.find(name);
  if (it == s.builders.end()) {
    Log::Error("unknown scene: " + name);
    return;
  }
  World& world = World::Get();
  world.DestroySceneObjects();
  s.active = name;
  world.BeginBuild();
  it->second();
  world.EndBuild();
  ++s.loads;
}

std::shared_ptr<AsyncLoad> Scenes::LoadAsync(const std::string& name) {
  SceneState& s = SceneStateRef();
  auto op = std::make_shared<AsyncLoad>();
  // The load comes back already done, so a caller polling isDone does not wait forever.
  if (!Exists(name)) {
    Log::Error("unknown scene: " + name);
    op->isDone = true;
    op->progress = 1;
    return op;
  }
  s.pending = op;
  s.pendingName = name;
  return op;
}

// Progress goes 0.3, 0.6, 0.9 in three calls; the fourth swaps the scene, or waits while
// activation is held.
void Scenes::Advance() {
  SceneState& s = SceneStateRef();
  if (!s.pending) return;
  std::shared_ptr<AsyncLoad> op = s.pending;
  if (op->progress < 0.9f) {
    op->progress = std::min(0.9f, op->progress + kLoadProgressPerFrame);
    return;
  }
  if (!op->activationAllowed) return;
  // Cleared before the builder runs, so a LoadAsync made inside it stays pending.
  s.pending.reset();
  Load(s.pendingName);
  op->progress = 1;
  op->isDone = true;
}

// Registered builders and the count of loads are kept.
void Scenes::Reset() {
  SceneState& s = SceneStateRef();
  s.active.clear();
  s.pending.reset();
  s.pendingName.clear();
}

}  // namespace fw
