// Bare Box2D copies of the game's physics: a snapshot copy, and a recorded play stepped again.
#include "RawWorld.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>

#include "platform/Physics.h"
#include "platform/PhysicsProbe.h"

namespace fw::bench {
namespace {

// A fixture as data, enough to make it again in another world.
struct FixtureData {
  b2Shape::Type type = b2Shape::e_circle;
  b2CircleShape circle;
  b2PolygonShape polygon;
  b2EdgeShape edge;
  float friction = 0, restitution = 0, threshold = 0, density = 0;
  bool sensor = false;
  uint16 category = 1, mask = 0xFFFF;

  bool operator==(const FixtureData& o) const {
    if (type != o.type || friction != o.friction || restitution != o.restitution || density != o.density ||
        sensor != o.sensor || category != o.category || mask != o.mask || threshold != o.threshold)
      return false;
    switch (type) {
      case b2Shape::e_circle:
        return circle.m_radius == o.circle.m_radius && circle.m_p == o.circle.m_p;
      case b2Shape::e_polygon:
        if (polygon.m_count != o.polygon.m_count) return false;
        for (int i = 0; i < polygon.m_count; ++i)
          if (!(polygon.m_vertices[i] == o.polygon.m_vertices[i])) return false;
        return true;
      case b2Shape::e_edge:
        return edge.m_vertex1 == o.edge.m_vertex1 && edge.m_vertex2 == o.edge.m_vertex2 &&
               edge.m_oneSided == o.edge.m_oneSided;
      default:
        return true;
    }
  }
};

// The game keeps its layer in the group index and filters pairs itself; a bare world gets the
// same answer from Box2D's own bits (the game's layers all lie in the low sixteen).
void FilterBits(const b2Filter& f, uint16& category, uint16& mask) {
  const int layer = f.groupIndex;
  if (layer >= 0 && layer < 16) {
    category = static_cast<uint16>(1u << layer);
    uint16 m = 0;
    for (int other = 0; other < 16; ++other)
      if (Physics::LayersCollide({static_cast<uint8_t>(layer)}, {static_cast<uint8_t>(other)}))
        m = static_cast<uint16>(m | (1u << other));
    mask = m;
  } else {
    category = f.categoryBits;
    mask = f.maskBits;
  }
}

FixtureData DataOf(const b2Fixture& f) {
  FixtureData d;
  d.type = f.GetType();
  const b2Shape* s = f.GetShape();
  switch (d.type) {
    case b2Shape::e_circle:
      d.circle = *static_cast<const b2CircleShape*>(s);
      break;
    case b2Shape::e_polygon:
      d.polygon = *static_cast<const b2PolygonShape*>(s);
      break;
    case b2Shape::e_edge:
      d.edge = *static_cast<const b2EdgeShape*>(s);
      break;
    default:
      break;
  }
  d.friction = f.GetFriction();
  d.restitution = f.GetRestitution();
  d.threshold = f.GetRestitutionThreshold();
  d.density = f.GetDensity();
  d.sensor = f.IsSensor();
  FilterBits(f.GetFilterData(), d.category, d.mask);
  return d;
}

void AddFixture(b2Body& body, const FixtureData& d) {
  b2FixtureDef def;
  switch (d.type) {
    case b2Shape::e_circle:
      def.shape = &d.circle;
      break;
    case b2Shape::e_polygon:
      def.shape = &d.polygon;
      break;
    case b2Shape::e_edge:
      def.shape = &d.edge;
      break;
    default:
      return;
  }
  def.friction = d.friction;
  def.restitution = d.restitution;
  def.restitutionThreshold = d.threshold;
  def.density = d.density;
  def.isSensor = d.sensor;
  def.filter.categoryBits = d.category;
  def.filter.maskBits = d.mask;
  def.filter.groupIndex = 0;
  body.CreateFixture(&def);
}

// Fixtures in the order they were made (Box2D lists the newest first).
std::vector<FixtureData> FixturesOf(const b2Body& b) {
  std::vector<FixtureData> out;
  for (const b2Fixture* f = b.GetFixtureList(); f; f = f->GetNext()) out.push_back(DataOf(*f));
  std::reverse(out.begin(), out.end());
  return out;
}

struct BodyState {
  b2BodyType type = b2_staticBody;
  b2Vec2 pos{0, 0};
  float angle = 0;
  b2Vec2 v{0, 0};
  float w = 0;
  bool awake = true, enabled = true, fixedRotation = false, bullet = false, sleepAllowed = true;
  float gravityScale = 1, linearDamping = 0, angularDamping = 0;
  std::vector<FixtureData> fixtures;
};

BodyState StateOf(const b2Body& b) {
  BodyState s;
  s.type = b.GetType();
  s.pos = b.GetPosition();
  s.angle = b.GetAngle();
  s.v = b.GetLinearVelocity();
  s.w = b.GetAngularVelocity();
  s.awake = b.IsAwake();
  s.enabled = b.IsEnabled();
  s.fixedRotation = b.IsFixedRotation();
  s.bullet = b.IsBullet();
  s.sleepAllowed = b.IsSleepingAllowed();
  s.gravityScale = b.GetGravityScale();
  s.linearDamping = b.GetLinearDamping();
  s.angularDamping = b.GetAngularDamping();
  s.fixtures = FixturesOf(b);
  return s;
}

b2Body* MakeBody(b2World& w, const BodyState& s) {
  b2BodyDef def;
  def.type = s.type;
  def.position = s.pos;
  def.angle = s.angle;
  def.linearVelocity = s.v;
  def.angularVelocity = s.w;
  def.awake = s.awake;
  def.enabled = s.enabled;
  def.fixedRotation = s.fixedRotation;
  def.bullet = s.bullet;
  def.allowSleep = s.sleepAllowed;
  def.gravityScale = s.gravityScale;
  def.linearDamping = s.linearDamping;
  def.angularDamping = s.angularDamping;
  b2Body* b = w.CreateBody(&def);
  for (const FixtureData& f : s.fixtures) AddFixture(*b, f);
  // Fixtures made on a sleeping body leave it asleep; velocities survive only when awake.
  if (!s.awake) b->SetAwake(false);
  return b;
}

struct JointData {
  b2JointType type = e_revoluteJoint;
  int bodyA = -1, bodyB = -1;
  b2Vec2 anchorA{0, 0}, anchorB{0, 0};
  bool collideConnected = false;
  // revolute
  float referenceAngle = 0, lower = 0, upper = 0, motorSpeed = 0, maxTorque = 0;
  bool limit = false, motor = false;
  // distance
  float length = 1, minLength = 0, maxLength = 1, stiffness = 0, damping = 0;

  bool operator==(const JointData& o) const {
    return type == o.type && bodyA == o.bodyA && bodyB == o.bodyB && anchorA == o.anchorA &&
           anchorB == o.anchorB && length == o.length && minLength == o.minLength &&
           maxLength == o.maxLength && referenceAngle == o.referenceAngle;
  }
};

template <class IdOf>
bool DataOfJoint(b2Joint& j, IdOf idOf, JointData& d) {
  d.type = j.GetType();
  d.bodyA = idOf(j.GetBodyA());
  d.bodyB = idOf(j.GetBodyB());
  d.collideConnected = j.GetCollideConnected();
  if (d.type == e_revoluteJoint) {
    const auto& r = static_cast<const b2RevoluteJoint&>(j);
    d.anchorA = r.GetLocalAnchorA();
    d.anchorB = r.GetLocalAnchorB();
    d.referenceAngle = r.GetReferenceAngle();
    d.limit = r.IsLimitEnabled();
    d.lower = r.GetLowerLimit();
    d.upper = r.GetUpperLimit();
    d.motor = r.IsMotorEnabled();
    d.motorSpeed = r.GetMotorSpeed();
    d.maxTorque = r.GetMaxMotorTorque();
    return true;
  }
  if (d.type == e_distanceJoint) {
    const auto& r = static_cast<const b2DistanceJoint&>(j);
    d.anchorA = r.GetLocalAnchorA();
    d.anchorB = r.GetLocalAnchorB();
    d.length = r.GetLength();
    d.minLength = r.GetMinLength();
    d.maxLength = r.GetMaxLength();
    d.stiffness = r.GetStiffness();
    d.damping = r.GetDamping();
    return true;
  }
  return false;  // the game makes no other kind
}

b2Joint* MakeJoint(b2World& w, const JointData& d, b2Body* a, b2Body* b) {
  if (d.type == e_revoluteJoint) {
    b2RevoluteJointDef def;
    def.bodyA = a;
    def.bodyB = b;
    def.localAnchorA = d.anchorA;
    def.localAnchorB = d.anchorB;
    def.referenceAngle = d.referenceAngle;
    def.enableLimit = d.limit;
    def.lowerAngle = d.lower;
    def.upperAngle = d.upper;
    def.enableMotor = d.motor;
    def.motorSpeed = d.motorSpeed;
    def.maxMotorTorque = d.maxTorque;
    def.collideConnected = d.collideConnected;
    return w.CreateJoint(&def);
  }
  b2DistanceJointDef def;
  def.bodyA = a;
  def.bodyB = b;
  def.localAnchorA = d.anchorA;
  def.localAnchorB = d.anchorB;
  def.length = d.length;
  def.minLength = d.minLength;
  def.maxLength = d.maxLength;
  def.stiffness = d.stiffness;
  def.damping = d.damping;
  def.collideConnected = d.collideConnected;
  return w.CreateJoint(&def);
}

PlayRecording* gRecording = nullptr;

// The bits of every body's position and angle, in the recording's body order.
class PoseHash {
 public:
  void Add(int id, const b2Vec2& p, float angle) {
    Mix(&id, sizeof id);
    Mix(&p.x, sizeof p.x);
    Mix(&p.y, sizeof p.y);
    Mix(&angle, sizeof angle);
  }
  uint64_t Value() const { return hash_; }

 private:
  void Mix(const void* data, size_t n) {
    const auto* bytes = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < n; ++i) hash_ = (hash_ ^ bytes[i]) * 0x100000001b3ull;
  }
  uint64_t hash_ = 0xcbf29ce484222325ull;
};

}  // namespace

b2World* GameWorld() { return PhysicsProbe::NativeWorld(); }

std::unique_ptr<b2World> CopyWorld(b2World& src) {
  auto out = std::make_unique<b2World>(src.GetGravity());
  out->SetAllowSleeping(src.GetAllowSleeping());
  std::vector<const b2Body*> bodies;
  for (const b2Body* b = src.GetBodyList(); b; b = b->GetNext()) bodies.push_back(b);
  std::reverse(bodies.begin(), bodies.end());  // creation order
  std::unordered_map<const b2Body*, int> ids;
  std::vector<b2Body*> made;
  for (const b2Body* b : bodies) {
    ids[b] = static_cast<int>(made.size());
    made.push_back(MakeBody(*out, StateOf(*b)));
  }
  std::vector<b2Joint*> joints;
  for (b2Joint* j = src.GetJointList(); j; j = j->GetNext()) joints.push_back(j);
  std::reverse(joints.begin(), joints.end());
  for (b2Joint* j : joints) {
    JointData d;
    if (!DataOfJoint(
            *j, [&](const b2Body* b) { return ids.at(b); }, d))
      continue;
    MakeJoint(*out, d, made[static_cast<size_t>(d.bodyA)], made[static_cast<size_t>(d.bodyB)]);
  }
  return out;
}

// ---- recording ----

struct PlayRecording::BodyOp {
  enum Kind : uint8_t { Create, Destroy, Update } kind = Update;
  // What an update changes.
  enum : uint8_t {
    kType = 1,
    kPose = 2,
    kVelocity = 4,
    kAwake = 8,
    kEnabled = 16,
    kSettings = 32,
    kFixtures = 64
  };
  uint8_t changes = 0;
  int id = 0;
  BodyState state;  // the fields that changed (all of them for Create)
};

struct PlayRecording::JointOp {
  bool create = true;
  int id = 0;
  JointData data;
};

struct PlayRecording::Seen {
  struct Body {
    int id;
    BodyState after;  // right after the last step
    bool present;
  };
  std::unordered_map<const b2Body*, Body> bodies;
  struct Joint {
    int id;
    JointData data;
    bool present;
  };
  std::unordered_map<const b2Joint*, Joint> joints;
  int nextBody = 0, nextJoint = 0;
};

PlayRecording::PlayRecording() : seen_(std::make_unique<Seen>()) {}
PlayRecording::~PlayRecording() {
  if (gRecording == this) Stop();
}

void PlayRecording::Start() {
  steps_.clear();
  stepPoses_.clear();
  bodyOps_.clear();
  jointOps_.clear();
  *seen_ = Seen{};
  gRecording = this;
  PhysicsProbe::SetStepObserver(&PlayRecording::Observe);
}

void PlayRecording::Stop() {
  PhysicsProbe::SetStepObserver(nullptr);
  gRecording = nullptr;
}

void PlayRecording::Observe(b2World* world, bool afterStep) {
  if (!gRecording) return;
  auto& w = *world;
  if (afterStep)
    gRecording->After(w);
  else
    gRecording->Before(w);
}

void PlayRecording::Before(b2World& w) {
  Seen& seen = *seen_;
  Step step;
  step.firstBody = bodyOps_.size();
  step.firstJoint = jointOps_.size();
  gravity_ = w.GetGravity();

  for (auto& [ptr, b] : seen.bodies) b.present = false;
  for (auto& [ptr, j] : seen.joints) j.present = false;
  std::vector<const b2Body*> bodies;
  for (const b2Body* b = w.GetBodyList(); b; b = b->GetNext()) bodies.push_back(b);
  std::reverse(bodies.begin(), bodies.end());

  std::vector<BodyOp> creates, updates;
  for (const b2Body* b : bodies) {
    auto it = seen.bodies.find(b);
    BodyState now = StateOf(*b);
    if (it == seen.bodies.end()) {
      BodyOp op;
      op.kind = BodyOp::Create;
      op.id = seen.nextBody++;
      op.state = now;
      seen.bodies[b] = {op.id, now, true};
      creates.push_back(std::move(op));
      continue;
    }
    Seen::Body& rec = it->second;
    rec.present = true;
    const BodyState& was = rec.after;
    BodyOp op;
    op.id = rec.id;
    if (now.type != was.type) op.changes |= BodyOp::kType;
    if (!(now.pos == was.pos) || now.angle != was.angle) op.changes |= BodyOp::kPose;
    if (!(now.v == was.v) || now.w != was.w) op.changes |= BodyOp::kVelocity;
    if (now.awake != was.awake) op.changes |= BodyOp::kAwake;
    if (now.enabled != was.enabled) op.changes |= BodyOp::kEnabled;
    if (now.fixedRotation != was.fixedRotation || now.bullet != was.bullet ||
        now.sleepAllowed != was.sleepAllowed || now.gravityScale != was.gravityScale ||
        now.linearDamping != was.linearDamping || now.angularDamping != was.angularDamping)
      op.changes |= BodyOp::kSettings;
    if (!(now.fixtures == was.fixtures)) op.changes |= BodyOp::kFixtures;
    if (op.changes) {
      op.state = now;
      if (!(op.changes & BodyOp::kFixtures)) op.state.fixtures.clear();
      updates.push_back(std::move(op));
    }
  }

  auto bodyId = [&](const b2Body* b) { return seen.bodies.at(b).id; };
  std::vector<b2Joint*> joints;
  for (b2Joint* j = w.GetJointList(); j; j = j->GetNext()) joints.push_back(j);
  std::reverse(joints.begin(), joints.end());
  std::vector<JointOp> jointCreates;
  for (b2Joint* j : joints) {
    JointData d;
    if (!DataOfJoint(*j, bodyId, d)) continue;
    auto it = seen.joints.find(j);
    if (it != seen.joints.end() && it->second.data == d) {
      it->second.present = true;
      continue;
    }
    if (it != seen.joints.end()) {
      // The same address for a different joint: the old one went.
      jointOps_.push_back({false, it->second.id, it->second.data});
      seen.joints.erase(it);
    }
    JointOp op{true, seen.nextJoint++, d};
    seen.joints[j] = {op.id, d, true};
    jointCreates.push_back(op);
  }
  // Joints first: a body that goes takes its joints along.
  for (auto it = seen.joints.begin(); it != seen.joints.end();) {
    if (!it->second.present) {
      jointOps_.push_back({false, it->second.id, it->second.data});
      it = seen.joints.erase(it);
    } else {
      ++it;
    }
  }
  for (auto it = seen.bodies.begin(); it != seen.bodies.end();) {
    if (!it->second.present) {
      BodyOp op;
      op.kind = BodyOp::Destroy;
      op.id = it->second.id;
      bodyOps_.push_back(std::move(op));
      it = seen.bodies.erase(it);
    } else {
      ++it;
    }
  }
  for (auto& op : creates) bodyOps_.push_back(std::move(op));
  for (auto& op : updates) bodyOps_.push_back(std::move(op));
  for (auto& op : jointCreates) jointOps_.push_back(op);
  step.bodyCount = bodyOps_.size() - step.firstBody;
  step.jointCount = jointOps_.size() - step.firstJoint;
  steps_.push_back(step);
}

void PlayRecording::After(b2World& w) {
  for (const b2Body* b = w.GetBodyList(); b; b = b->GetNext()) {
    auto it = seen_->bodies.find(b);
    if (it != seen_->bodies.end()) it->second.after = StateOf(*b);
  }
  std::vector<std::pair<int, const BodyState*>> poses;
  for (const auto& [ptr, b] : seen_->bodies) poses.emplace_back(b.id, &b.after);
  std::sort(poses.begin(), poses.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  PoseHash hash;
  for (const auto& [id, state] : poses) hash.Add(id, state->pos, state->angle);
  stepPoses_.push_back(hash.Value());
}

double PlayRecording::Replay() const {
  RawReplay replay(*this);
  const auto t0 = std::chrono::steady_clock::now();
  while (replay.Step()) {}
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

int PlayRecording::FirstStepOffCourse(uint64_t* finalPoses) const {
  RawReplay replay(*this);
  int step = 0, off = 0;
  uint64_t poses = 0;
  while (replay.Step()) {
    poses = replay.Poses();
    if (!off && poses != stepPoses_[static_cast<size_t>(step)]) off = step + 1;
    ++step;
  }
  if (finalPoses) *finalPoses = poses;
  return off;
}

uint64_t RawReplay::Poses() const {
  PoseHash hash;
  for (size_t id = 0; id < bodies_.size(); ++id)
    if (const b2Body* b = bodies_[id]) hash.Add(static_cast<int>(id), b->GetPosition(), b->GetAngle());
  return hash.Value();
}

int RawReplay::MatchGame(b2World& game) {
  int unmatched = 0;
  for (b2Body* g = game.GetBodyList(); g; g = g->GetNext()) {
    auto it = rec_.seen_->bodies.find(g);
    b2Body* b = it == rec_.seen_->bodies.end() ? nullptr : bodies_[static_cast<size_t>(it->second.id)];
    if (!b || b->GetType() != g->GetType()) {
      ++unmatched;
      continue;
    }
    b->SetTransform(g->GetPosition(), g->GetAngle());
    b->SetLinearVelocity(g->GetLinearVelocity());
    b->SetAngularVelocity(g->GetAngularVelocity());
    b->SetSleepingAllowed(g->IsSleepingAllowed());
    b->SetAwake(g->IsAwake());
  }
  return unmatched + std::abs(world_->GetBodyCount() - game.GetBodyCount());
}

RawReplay::RawReplay(const PlayRecording& recording)
    : rec_(recording),
      world_(std::make_unique<b2World>(recording.gravity_)),
      bodies_(static_cast<size_t>(recording.seen_->nextBody), nullptr),
      joints_(static_cast<size_t>(recording.seen_->nextJoint), nullptr) {
  world_->SetAllowSleeping(true);
}

RawReplay::~RawReplay() = default;

bool RawReplay::Step() {
  if (next_ >= rec_.steps_.size()) return false;
  const PlayRecording::Step& step = rec_.steps_[next_++];
  b2World& world = *world_;
  // Joint removals, body removals, then everything made or changed, then joints made.
  size_t j = step.firstJoint;
  const size_t jEnd = step.firstJoint + step.jointCount;
  for (; j < jEnd && !rec_.jointOps_[j].create; ++j) {
    b2Joint*& joint = joints_[static_cast<size_t>(rec_.jointOps_[j].id)];
    if (joint) world.DestroyJoint(joint);
    joint = nullptr;
  }
  using BodyOp = PlayRecording::BodyOp;
  for (size_t i = step.firstBody; i < step.firstBody + step.bodyCount; ++i) {
    const BodyOp& op = rec_.bodyOps_[i];
    b2Body*& body = bodies_[static_cast<size_t>(op.id)];
    switch (op.kind) {
      case BodyOp::Create:
        body = MakeBody(world, op.state);
        break;
      case BodyOp::Destroy:
        // Its joints go with it; the recording removed them first.
        world.DestroyBody(body);
        body = nullptr;
        break;
      case BodyOp::Update: {
        const BodyState& s = op.state;
        if (op.changes & BodyOp::kType) body->SetType(s.type);
        if (op.changes & BodyOp::kFixtures) {
          while (b2Fixture* f = body->GetFixtureList()) body->DestroyFixture(f);
          for (const FixtureData& f : s.fixtures) AddFixture(*body, f);
        }
        if (op.changes & BodyOp::kSettings) {
          body->SetFixedRotation(s.fixedRotation);
          body->SetBullet(s.bullet);
          body->SetSleepingAllowed(s.sleepAllowed);
          body->SetGravityScale(s.gravityScale);
          body->SetLinearDamping(s.linearDamping);
          body->SetAngularDamping(s.angularDamping);
        }
        if (op.changes & BodyOp::kPose) body->SetTransform(s.pos, s.angle);
        if (op.changes & BodyOp::kEnabled) body->SetEnabled(s.enabled);
        if (op.changes & BodyOp::kAwake) body->SetAwake(s.awake);
        if (op.changes & (BodyOp::kVelocity | BodyOp::kType)) {
          body->SetLinearVelocity(s.v);
          body->SetAngularVelocity(s.w);
        }
        break;
      }
    }
  }
  for (; j < jEnd; ++j) {
    const PlayRecording::JointOp& op = rec_.jointOps_[j];
    b2Body* a = bodies_[static_cast<size_t>(op.data.bodyA)];
    b2Body* b = bodies_[static_cast<size_t>(op.data.bodyB)];
    if (a && b) joints_[static_cast<size_t>(op.id)] = MakeJoint(world, op.data, a, b);
  }
  constexpr float kDt = 1.0f / 60.0f;
  world.Step(kDt, 8, 3);
  return true;
}

}  // namespace fw::bench
