#include "app/GameScene.h"

#include <cmath>

#include "board/Bubble.h"
#include "board/BubbleController.h"
#include "board/ExplosiveBubble.h"
#include "board/GameBubblesManager.h"
#include "core/GameManager.h"
#include "core/InputManager.h"
#include "levels/CameraController.h"
#include "levels/LevelManager.h"
#include "levels/Map.h"
#include "levels/TargetTransform.h"
#include "obstacles/Chain.h"
#include "obstacles/ChainCreator.h"
#include "obstacles/DropObject.h"
#include "obstacles/Padlock.h"
#include "platform/Physics.h"
#include "platform/Render.h"
#include "pool/PoolingManager.h"
#include "services/EventLogger.h"
#include "services/NotificationScheduler.h"
#include "ui/BoosterBar.h"
#include "ui/CurtainBuilder.h"
#include "ui/GameUIController.h"
#include "ui/HudBuilder.h"
#include "ui/LevelMap.h"
#include "ui/LoadingManager.h"
#include "ui/PauseController.h"
#include "ui/Splash.h"
#include "ui/SplashBuilder.h"
#include "ui/TipController.h"

namespace fw {
namespace {

constexpr float kBubbleRadius = 0.5f;  // at local scale 1; the pool hands bubbles out at 0.91
// The explosive sprites carry their glow around the sphere, which fills this much of the
// quad; the quad is sized so that the sphere, not the glow, matches the collider.
constexpr float kExplosiveSphereFraction = 0.8f;
constexpr float kChainPieceWidth = 0.5f;
constexpr float kChainPieceHeight = 0.26f;
constexpr float kWallThickness = 0.28f;
constexpr float kCameraSize = 8.0f;
// The content checks that every camera stop shows its heap with this much view either way.
static_assert(kCameraSize >= ContentLoader::kMinViewHalfHeight);

int SpriteOf(const std::string& name) { return SpriteLibrary::Find(name); }

SpriteRenderer& AddSprite(SceneObject& obj, const std::string& sprite, Vec2 size, int order,
                          SortingLayer layer = SortingLayer::Default) {
  auto& sr = obj.Add<SpriteRenderer>();
  sr.sprite = SpriteOf(sprite);
  sr.size = size;
  sr.sortingOrder = order;
  sr.sortingLayer = layer;
  return sr;
}

SceneObject& MakeBubble(World& w) {
  SceneObject& obj = w.Create("Bubble");
  obj.SetLayer(Physics::Layer("Bubble"));
  auto& sr = AddSprite(obj, "bubble_blue", {2 * kBubbleRadius, 2 * kBubbleRadius}, 5);
  ColliderDef shape = ColliderDef::Circle(kBubbleRadius);
  shape.friction = 0.25f;
  shape.restitution = 0.02f;
  auto& col = obj.Add<Collider>(shape);
  BodyDef body;
  body.angularDamping = 0.5f;
  auto& rb = obj.Add<RigidBody>(body);
  auto& b = obj.Add<Bubble>();
  b.spriteRenderer = &sr;
  b.bubbleCollider = &col;
  b.bubbleRigidbody = &rb;
  return obj;
}

SceneObject& MakeExplosiveBubble(World& w) {
  SceneObject& obj = w.Create("ExplosiveBubble");
  obj.SetLayer(Physics::Layer("Bubble"));
  SceneObject& glow = w.Create("Glow", &obj);
  auto& glowSprite = AddSprite(glow, "glow", {2.1f, 2.1f}, 4);
  glowSprite.color = Color::Rgb(255, 170, 60, 150);
  SceneObject& spriteNode = w.Create("Sprite", &obj);
  const float quad = 2 * kBubbleRadius / kExplosiveSphereFraction;
  auto& sr = AddSprite(spriteNode, "explosive_horizontal", {quad, quad}, 6);
  SceneObject& directions = w.Create("Directions", &obj);
  SceneObject& h = w.Create("HorizontalArrows", &directions);
  AddSprite(h, "arrows_h", {1.5f, 0.75f}, 7);
  SceneObject& v = w.Create("VerticalArrows", &directions);
  AddSprite(v, "arrows_v", {0.75f, 1.5f}, 7);
  ColliderDef shape = ColliderDef::Circle(kBubbleRadius);
  shape.friction = 0.25f;
  auto& col = obj.Add<Collider>(shape);
  BodyDef body;
  // The blast area is axis-aligned: a bubble rolling in the heap must not turn its arrows.
  body.fixedRotation = true;
  auto& rb = obj.Add<RigidBody>(body);
  auto& e = obj.Add<ExplosiveBubble>();
  e.spriteRenderer = &sr;
  e.bubbleCollider = &col;
  e.bubbleRigidbody = &rb;
  e.directions = &directions;
  e.horizontalArrows = &h;
  e.verticalArrows = &v;
  e.glow = &glow;
  return obj;
}

ParticleEffectDef EffectDef(int burst, float duration, Color color, float speed, float size,
                            const char* sprite) {
  ParticleEffectDef ps;
  ps.burst = burst;
  ps.duration = duration;
  ps.startColor = color;
  ps.endColor = color.WithAlpha(0);
  ps.speedMin = speed * 0.4f;
  ps.speedMax = speed;
  ps.lifetimeMin = duration * 0.5f;
  ps.lifetimeMax = duration;
  ps.sizeStart = size;
  ps.sizeEnd = size * 0.2f;
  ps.sprite = SpriteOf(sprite);
  return ps;
}

SceneObject& MakeEffect(World& w, const char* name, int burst, float duration, Color color, float speed,
                        float size, const char* sprite) {
  SceneObject& obj = w.Create(name);
  obj.Add<ParticleEffect>(EffectDef(burst, duration, color, speed, size, sprite));
  return obj;
}

SceneObject& MakeExplosionEffect(World& w) {
  // Deep orange sparks: pale ones vanish against the light board.
  SceneObject& obj = w.Create("ExplosionEffect");
  ParticleEffectDef sparks = EffectDef(40, 0.9f, Color::Rgb(255, 128, 30), 13, 0.7f, "spark");
  sparks.spin = true;
  sparks.sortingOrder = 60;
  sparks.endColor = Color::Rgb(255, 210, 80, 0);
  obj.Add<ParticleEffect>(sparks);
  // Embers: slower, heavier debris that stays in the blast area a little longer.
  SceneObject& embers = w.Create("Embers", &obj);
  ParticleEffectDef ember;
  ember.burst = 24;
  ember.duration = 0.8f;
  ember.speedMin = 1.5f;
  ember.speedMax = 6;
  ember.lifetimeMin = 0.4f;
  ember.lifetimeMax = 0.8f;
  ember.sizeStart = 0.42f;
  ember.sizeEnd = 0.1f;
  ember.startColor = Color::Rgb(250, 90, 25);
  ember.endColor = Color::Rgb(255, 170, 60, 0);
  ember.sprite = SpriteOf("dot");
  ember.sortingOrder = 58;
  embers.Add<ParticleEffect>(ember);
  // A bright, warm flash under the debris, large enough to show the reach of the blast.
  SceneObject& flash = w.Create("Flash", &obj);
  ParticleEffectDef ps;
  ps.burst = 1;
  ps.duration = 0.4f;
  ps.speedMin = ps.speedMax = 0;
  ps.lifetimeMin = ps.lifetimeMax = 0.4f;
  ps.sizeStart = 4.0f;
  ps.sizeEnd = 8.0f;
  ps.gravity = {0, 0};
  ps.startColor = Color::Rgb(255, 200, 90, 255);
  ps.endColor = Color::Rgb(255, 110, 40, 0);
  ps.sprite = SpriteOf("glow");
  ps.sortingOrder = 55;
  flash.Add<ParticleEffect>(ps);
  return obj;
}

SceneObject& MakeChainPiece(World& w) {
  SceneObject& obj = w.Create("ChainPiece");
  AddSprite(obj, "chain_piece", {kChainPieceWidth, kChainPieceHeight}, 0);
  // Thicker than drawn and swept against moving bodies: bubbles falling from the spawn point
  // onto a chain would otherwise pass through it.
  ColliderDef shape = ColliderDef::Box({kChainPieceWidth * 0.9f, kChainPieceHeight * 1.4f});
  shape.density = 6;
  shape.friction = 0.4f;
  obj.Add<Collider>(shape);
  BodyDef body;
  body.angularDamping = 2;
  body.linearDamping = 0.5f;
  body.bullet = true;
  obj.Add<RigidBody>(body);
  const float step = ChainCreator::kPieceStep * kChainPieceWidth;
  HingeJointDef hinge;
  hinge.anchor = {step / 2, 0};
  hinge.connectedAnchor = {-step / 2, 0};
  obj.Add<HingeJoint>(hinge);
  DistanceJointDef rope;
  rope.distance = step;
  rope.maxDistanceOnly = true;
  obj.Add<DistanceJoint>(rope);
  return obj;
}

SceneObject& MakePadlock(World& w) {
  SceneObject& obj = w.Create("Padlock");
  // Large enough that its number reads at a glance from across the board.
  auto& sr = AddSprite(obj, "padlock", {1.15f, 1.33f}, 40);
  SceneObject& label = w.Create("Count", &obj);
  label.SetLocalPosition({0, -0.22f, 0});
  auto& text = label.Add<TextLabel>();
  text.text = "";
  text.height = 0.5f;
  text.sortingOrder = 41;
  // What the padlock wants, as a small marked bubble on its shoulder, so its tint is not the
  // only sign of it; shown while the colour marks are on.
  SceneObject& mark = w.Create("Mark", &obj);
  mark.SetLocalPosition({0.46f, 0.3f, 0});
  auto& markSprite = AddSprite(mark, "bubble_blue", {0.6f, 0.6f}, 42);
  mark.SetActive(false);
  obj.Add<TargetTransform>();
  auto& p = obj.Add<Padlock>();
  p.spriteRenderer = &sr;
  p.countText = &text;
  p.markRenderer = &markSprite;
  return obj;
}

SceneObject& MakeDropObject(World& w) {
  SceneObject& obj = w.Create("DropObject");
  auto& sr = AddSprite(obj, "drop_object", {1.0f, 1.0f}, 8);
  ColliderDef shape = ColliderDef::Box({0.8f, 0.8f});
  shape.density = 2;
  obj.Add<Collider>(shape);
  obj.Add<RigidBody>(BodyType::Dynamic);
  auto& d = obj.Add<DropObject>();
  d.spriteRenderer = &sr;
  return obj;
}

void AddWallSprites(World& w, SceneObject& parent, const std::vector<Vec2>& points) {
  for (size_t i = 0; i + 1 < points.size(); ++i) {
    const Vec2 a = points[i], b = points[i + 1];
    SceneObject& seg = w.Create("WallSegment", &parent);
    seg.SetLocalPosition(Vec3((a + b) * 0.5f, 0));
    seg.SetLocalRotation(fm::Atan2(b.y - a.y, b.x - a.x) * kRadToDeg);
    // Over the bubbles: an explosive bubble's picture is wider than its body and its glow
    // would otherwise lie across the funnel's edge.
    AddSprite(seg, "wall", {Distance(a, b) + kWallThickness, kWallThickness}, 9);
  }
}

SceneObject& MakeMap(World& w, const MapTemplate& t) {
  SceneObject& root = w.Create("Map " + t.id);
  auto& map = root.Add<Map>();
  map.id = t.id;
  map.type = t.type;
  ColliderDef area = ColliderDef::Box({t.width, t.height});
  area.enabled = false;  // only its bounds are read
  auto& bounds = root.Add<Collider>(area);
  map.boundsCollider = &bounds;
  SceneObject& back = w.Create("Back", &root);
  AddSprite(back, "map_back", {t.width, t.height}, -20).color = Color(1, 1, 1, 0.9f);
  SceneObject& walls = w.Create("Walls", &root);
  for (const auto& wall : t.walls) {
    SceneObject& one = w.Create("Wall", &walls);
    ColliderDef edges = ColliderDef::Edges(wall);
    edges.friction = 0.3f;
    one.Add<Collider>(edges);
    AddWallSprites(w, one, wall);
  }
  for (size_t k = 0; k < t.chains.size(); ++k) {
    SceneObject& node = w.Create("Chain " + std::to_string(k), &root);
    auto& chain = node.Add<Chain>();
    SceneObject& a = w.Create("firstChain", &node);
    a.SetLocalPosition(Vec3(t.chains[k].from, 0));
    SceneObject& b = w.Create("lastChain", &node);
    b.SetLocalPosition(Vec3(t.chains[k].to, 0));
    chain.firstChain = &a;
    chain.lastChain = &b;
    map.chains.push_back(&chain);
  }
  SceneObject& camMin = w.Create("cameraMinPosition", &root);
  camMin.SetLocalPosition(Vec3(t.cameraMin, 0));
  SceneObject& camMax = w.Create("cameraMaxPosition", &root);
  camMax.SetLocalPosition(Vec3(t.cameraMax, 0));
  map.cameraMinPosition = &camMin;
  map.cameraMaxPosition = &camMax;
  return root;
}

std::vector<PadlockAssets> MakePadlockAssets() {
  const int padlock = SpriteOf("padlock");
  const Color white{1, 1, 1, 1};
  return {
      {GoalType::Yellow, padlock, Color::Rgb(90, 60, 0), Color::Rgb(255, 226, 120),
       SpriteOf("bubble_yellow")},
      {GoalType::Red, padlock, white, Color::Rgb(255, 140, 140), SpriteOf("bubble_red")},
      {GoalType::Blue, padlock, white, Color::Rgb(140, 180, 255), SpriteOf("bubble_blue")},
      {GoalType::Green, padlock, white, Color::Rgb(140, 230, 150), SpriteOf("bubble_green")},
      {GoalType::Pink, padlock, white, Color::Rgb(255, 160, 220), SpriteOf("bubble_pink")},
      {GoalType::HorizontalExplosive, padlock, white, Color::Rgb(255, 170, 90), SpriteOf("goal_horizontal")},
      {GoalType::DropObject, padlock, white, Color::Rgb(220, 180, 120), SpriteOf("drop_object")},
      {GoalType::Multiple, SpriteOf("padlock_multi"), Color::Rgb(80, 50, 0), white},
  };
}

std::vector<GameBubble> MakeCatalogue(const Content& content) {
  std::vector<GameBubble> out;
  for (const BubbleCatalogueEntry& e : content.bubbles) {
    GameBubble b;
    b.type = e.type;
    b.sprite = SpriteOf(e.sprite);
    b.templateName = IsExplosive(e.type) ? "ExplosiveBubble" : "Bubble";
    b.popParticleObject = "PopEffect";
    b.color = e.color;
    out.push_back(b);
  }
  return out;
}

// What the builders made last: the scene's parts die with it, the kept ones with the app.
struct Built {
  Ref<GameManager> game;
  Ref<PoolingManager> pool;
  Ref<LoadingManager> curtain;
};
Built& LastBuilt() {
  static Built built;
  return built;
}

// The managers that live for the whole app, made by the first scene built and kept: the pools
// that serve this scene, with the bubble catalogue beside them and the event logger.
PoolingManager& BuildKeptManagers(const Content& content) {
  if (PoolingManager* kept = LastBuilt().pool.Get()) return *kept;
  World& w = World::Get();
  GameBubblesManager& catalogue =
      w.Create("GameBubblesManager").Add<GameBubblesManager>(MakeCatalogue(content));
  PoolingManager& made = w.Create("PoolingManager").Add<PoolingManager>();
  made.catalogue = &catalogue;
  w.Create("EventLogger").Add<EventLogger>();
  LastBuilt().pool = &made;
  return made;
}

void BuildGameScene(const Content& content) {
  World& w = World::Get();
  PoolingManager& pool = BuildKeptManagers(content);
  LoadingManager& curtain = BuildCurtain();

  SceneObject& cameraNode = w.Create("Main Camera");
  cameraNode.SetPosition({0, 0, -10});
  auto& camera = cameraNode.Add<Camera>();
  camera.orthographicSize = kCameraSize;
  auto& cameraController = cameraNode.Add<CameraController>();

  SceneObject& background = w.Create("Background", &cameraNode);
  background.SetLocalPosition({0, 0, 10});
  // Large enough for the tallest and widest screens the camera rule allows.
  AddSprite(background, "background", {kCameraSize * 2 * 2.4f, kCameraSize * 2 * 2.4f}, -100);

  SceneObject& gmNode = w.Create("GameManager");
  auto& gm = gmNode.Add<GameManager>();
  auto& input = gmNode.Add<InputManager>();

  SceneObject& levelNode = w.Create("LevelManager");
  auto& lm = levelNode.Add<LevelManager>(&content.levelDatabase);
  lm.mapsParent = &w.Create("Maps");
  lm.creationArea = &w.Create("CreationArea");
  SceneObject& ground = w.Create("Ground");
  ground.SetLayer(Physics::Layer("Ground"));
  ColliderDef zone = ColliderDef::Box({9.0f, 1.0f});
  zone.isTrigger = true;
  ground.Add<Collider>(zone);
  ground.SetActive(false);
  lm.dropObjectTrigger = &ground;

  SceneObject& bcNode = w.Create("BubbleController");
  auto& bc = bcNode.Add<BubbleController>();
  bc.bubbleLayer = Physics::Layer("Bubble").Mask();
  SceneObject& spawn = w.Create("BubbleSpawn", lm.creationArea);
  spawn.SetLocalPosition({0, -1.6f, 0});
  bc.bubbleInstantiatePosition = &spawn;
  bc.bubblesParent = &w.Create("Bubbles");
  bc.blocker = &w.Create("Blocker");
  bc.blocker->SetActive(false);

  auto& chainCreator = w.Create("ChainCreator").Add<ChainCreator>();
  chainCreator.padlockAssets = MakePadlockAssets();
  chainCreator.pool = &pool;

  SceneObject& effects = w.Create("Effects");

  GameUIController& hud = BuildHud();
  TipController& tips = BuildTips(content.tips);

  gm.inputManager = &input;
  gm.bubbleController = &bc;
  gm.gameUIController = &hud;
  gm.chainCreator = &chainCreator;
  gm.cameraController = &cameraController;
  gm.effectsParent = &effects;
  gm.levelManager = &lm;
  // The siblings reach each other directly; what outlives the scene (the pooled bubbles, drop
  // objects and effects) is handed the game manager of the moment by the pool.
  input.gameManager = &gm;
  input.play = &gm.play;
  input.pickLayer = bc.bubbleLayer;
  if (hud.pauseController) {
    hud.pauseController->gameManager = &gm;
    hud.pauseController->curtain = &curtain;
  }
  if (BoosterBar* boosters = hud.Object().Get<BoosterBar>()) boosters->gameManager = &gm;
  if (hud.levelMap) hud.levelMap->gameManager = &gm;
  lm.inPlay = &gm.play.level;
  lm.chainCreator = &chainCreator;
  lm.cameraController = &cameraController;
  cameraController.levelManager = &lm;
  lm.movedDown.Subscribe([board = Ref<BubbleController>(&bc)] {
    if (BubbleController* b = board.Get()) b->FillBubbleStack();
  });
  bc.gameManager = &gm;
  bc.inputManager = &input;
  bc.levelManager = &lm;
  bc.pool = &pool;
  // The board hears the play before the HUD: at the end the board stops before the panel opens.
  bc.ListenTo(gm.play);
  hud.ListenTo(gm.play);
  hud.inputManager = &input;
  hud.cameraController = &cameraController;
  hud.levelManager = &lm;
  hud.pool = &pool;
  hud.curtain = &curtain;
  tips.gameManager = &gm;
  tips.pool = &pool;
  pool.scene = &gm;
  LastBuilt().game = &gm;
  LastBuilt().curtain = &curtain;
  EventLogger::SetLevelProvider([game = Ref<GameManager>(&gm)] { return game ? game->level : 0; },
                                gmNode.Handle());
}

}  // namespace

SceneParts BuiltScene() {
  const Built& b = LastBuilt();
  GameManager* game = b.game.Get();
  return {game, game ? game->levelManager : nullptr, b.pool.Get(), b.curtain.Get()};
}

void SetUpPhysicsLayers() {
  const PhysicsLayer bubble = Physics::DefineLayer("Bubble");
  const PhysicsLayer merging = Physics::DefineLayer("MergingBubble");
  const PhysicsLayer ground = Physics::DefineLayer("Ground");
  // Two bubbles sliding into one must pass through the heap on their way.
  Physics::SetLayersCollide(merging, merging, false);
  Physics::SetLayersCollide(merging, bubble, false);
  Physics::SetLayersCollide(ground, ground, false);
}

void RegisterGame(const Content& content) {
  // Content loaded again while the game runs: the kept catalogue serves the new looks.
  if (PoolingManager* kept = LastBuilt().pool.Get())
    if (GameBubblesManager* catalogue = kept->catalogue.Get()) catalogue->Serve(MakeCatalogue(content));
  World::RegisterTemplate("Bubble", MakeBubble);
  World::RegisterTemplate("ExplosiveBubble", MakeExplosiveBubble);
  World::RegisterTemplate("ChainPiece", MakeChainPiece);
  World::RegisterTemplate("Padlock", MakePadlock);
  World::RegisterTemplate("DropObject", MakeDropObject);
  World::RegisterTemplate("PopEffect", [](World& w) -> SceneObject& {
    return MakeEffect(w, "PopEffect", 14, 0.5f, Color(1, 1, 1), 4.5f, 0.32f, "dot");
  });
  World::RegisterTemplate("ChainEffect", [](World& w) -> SceneObject& {
    // Dark steel, so the burst of a link reads against the light board.
    return MakeEffect(w, "ChainEffect", 12, 0.6f, Color::Rgb(96, 104, 122), 4.0f, 0.32f, "spark");
  });
  World::RegisterTemplate("ExplosionEffect", MakeExplosionEffect);
  for (const auto& [id, tmpl] : content.maps) {
    std::shared_ptr<const MapTemplate> keep = tmpl;
    World::RegisterTemplate("map:" + id, [keep](World& w) -> SceneObject& { return MakeMap(w, *keep); });
  }
  SetUpPhysicsLayers();
  Scenes::Register("Splash", [&content] {
    BuildKeptManagers(content);
    Splash& splash = BuildSplashScene([] { NotificationScheduler::ScheduleReminderNotifications(); });
    LastBuilt().game = {};
    LastBuilt().curtain = splash.curtain;
  });
  Scenes::Register("Game", [&content] { BuildGameScene(content); });
}

}  // namespace fw
