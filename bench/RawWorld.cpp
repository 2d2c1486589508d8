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
  // Says which one of the three shapes below is in use; the other two stay default-built and mean
  // nothing.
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
  // The group index doubles as the layer number. Layer 3 gives category 1 << 3 = 8, and if it
  // collides with layers 0 and 3 alone its mask is 1 | 8 = 9.
  const int layer = f.groupIndex;
  if (layer >= 0 && layer < 16) {
    category = static_cast<uint16>(1u << layer);
    uint16 m = 0;
    for (int other = 0; other < 16; ++other)
      if (Physics::LayersCollide({static_cast<uint8_t>(layer)}, {static_cast<uint8_t>(other)}))
        m = static_cast<uint16>(m | (1u << other));
    mask = m;
  } else {
    // A group index outside 0 to 15 is no layer, so the fixture's own bits pass through unchanged.
    category = f.categoryBits;
    mask = f.maskBits;
  }
}

// The concrete shape is copied by value, so d owes nothing to the world or definition it came
// from. GetType decides which cast is valid. A kind outside the three sets only d.type, and
// AddFixture later declines it.
void ShapeOf(const b2Shape& s, FixtureData& d) {
  d.type = s.GetType();
  switch (d.type) {
    case b2Shape::e_circle:
      d.circle = static_cast<const b2CircleShape&>(s);
      break;
    case b2Shape::e_polygon:
      d.polygon = static_cast<const b2PolygonShape&>(s);
      break;
    case b2Shape::e_edge:
      d.edge = static_cast<const b2EdgeShape&>(s);
      break;
    default:
      break;
  }
}

// The shape of d put into a fixture's own, as the game changes one in place.
void Reshape(b2Fixture& f, const FixtureData& d) {
  // Writes straight into the live shape, so the fixture and its contacts stay as they are and
  // Box2D is not told. The body's mass keeps its old value until ResetMassData runs, which the
  // recording carries as a change of its own. A shape of another type cannot be assigned over this
  // one, so it is left alone.
  b2Shape* s = f.GetShape();
  if (s->GetType() != d.type) return;
  switch (d.type) {
    case b2Shape::e_circle:
      *static_cast<b2CircleShape*>(s) = d.circle;
      break;
    case b2Shape::e_polygon:
      *static_cast<b2PolygonShape*>(s) = d.polygon;
      break;
    case b2Shape::e_edge:
      *static_cast<b2EdgeShape*>(s) = d.edge;
      break;
    default:
      break;
  }
}

// Works from a definition, for a fixture being recorded as it is made. def.shape must not be null.
FixtureData DataOf(const b2FixtureDef& def) {
  FixtureData d;
  ShapeOf(*def.shape, d);
  d.friction = def.friction;
  d.restitution = def.restitution;
  d.threshold = def.restitutionThreshold;
  d.density = def.density;
  d.sensor = def.isSensor;
  FilterBits(def.filter, d.category, d.mask);
  return d;
}

// The same data read back from a live fixture, for copying a world that is already running.
FixtureData DataOf(const b2Fixture& f) {
  FixtureData d;
  ShapeOf(*f.GetShape(), d);
  d.friction = f.GetFriction();
  d.restitution = f.GetRestitution();
  d.threshold = f.GetRestitutionThreshold();
  d.density = f.GetDensity();
  d.sensor = f.IsSensor();
  FilterBits(f.GetFilterData(), d.category, d.mask);
  return d;
}

// CreateFixture clones the shape, so pointing the definition into d is enough and d need only
// outlive the call. A shape kind other than the three returns null and adds nothing to the body.
b2Fixture* AddFixture(b2Body& body, const FixtureData& d) {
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
      return nullptr;
  }
  def.friction = d.friction;
  def.restitution = d.restitution;
  def.restitutionThreshold = d.threshold;
  def.density = d.density;
  def.isSensor = d.sensor;
  def.filter.categoryBits = d.category;
  def.filter.maskBits = d.mask;
  // The category and mask already carry the layer rule. A shared non-zero group index would
  // override them in Box2D: two fixtures both left with group 3 would collide whatever their masks
  // said.
  def.filter.groupIndex = 0;
  return body.CreateFixture(&def);
}

// Fixtures in the order they were made (Box2D lists the newest first).
std::vector<FixtureData> FixturesOf(const b2Body& b) {
  // Adding them back in this order leaves the copied body's own fixture list in the same order as
  // the source's.
  std::vector<FixtureData> out;
  for (const b2Fixture* f = b.GetFixtureList(); f; f = f->GetNext()) out.push_back(DataOf(*f));
  std::reverse(out.begin(), out.end());
  return out;
}

// A body's settings and motion at one moment. Contacts, pending forces and the time spent towards
// sleep are not held, so a body made from this starts without them.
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

// The definition carries the motion and flags; the mass is not carried, because CreateFixture
// works it out again from the shapes whenever a density is above zero. The sleep state is set
// again at the end, after the fixtures are on.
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

// Bodies are held as numbers, since a pointer into one world means nothing in another; -1 stands
// for a body not found. Type tells whether the revolute or the distance group below applies, while
// the anchors serve both.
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

// idOf turns a body pointer into the caller's own number for it. The anchors are local to their
// bodies, so they carry over to another world without conversion. On a false return d is already
// partly filled and must not be used.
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

// The twin of DataOfJoint for a joint heard of as it is made. The casts trust j.type to match the
// real definition struct.
template <class IdOf>
bool DataOfJointDef(const b2JointDef& j, IdOf idOf, JointData& d) {
  d.type = j.type;
  d.bodyA = idOf(j.bodyA);
  d.bodyB = idOf(j.bodyB);
  d.collideConnected = j.collideConnected;
  if (d.type == e_revoluteJoint) {
    const auto& r = static_cast<const b2RevoluteJointDef&>(j);
    d.anchorA = r.localAnchorA;
    d.anchorB = r.localAnchorB;
    d.referenceAngle = r.referenceAngle;
    d.limit = r.enableLimit;
    d.lower = r.lowerAngle;
    d.upper = r.upperAngle;
    d.motor = r.enableMotor;
    d.motorSpeed = r.motorSpeed;
    d.maxTorque = r.maxMotorTorque;
    return true;
  }
  if (d.type == e_distanceJoint) {
    const auto& r = static_cast<const b2DistanceJointDef&>(j);
    d.anchorA = r.localAnchorA;
    d.anchorB = r.localAnchorB;
    d.length = r.length;
    d.minLength = r.minLength;
    d.maxLength = r.maxLength;
    d.stiffness = r.stiffness;
    d.damping = r.damping;
    return true;
  }
  return false;  // the game makes no other kind
}

// Fills the definition field by field instead of calling Initialize, which would derive the
// anchors, reference angle and length from where the bodies stand now. Whatever is not revolute is
// built as a distance joint, so d must come from a DataOfJoint or DataOfJointDef call that
// returned true.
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

// The probe's observers are plain functions with no object attached, so they find the active
// recording here. It is not owned, and it is null when nothing records.
PlayRecording* gRecording = nullptr;

// The bits of every body's position and angle, in the recording's body order.
class PoseHash {
 public:
  // Hashes the raw bits, so poses that differ in the last bit of one float, or 0.0 against -0.0,
  // give different values. The id goes in as well, so the same pose under another body does not
  // pass for a match.
  void Add(int id, const b2Vec2& p, float angle) {
    Mix(&id, sizeof id);
    Mix(&p.x, sizeof p.x);
    Mix(&p.y, sizeof p.y);
    Mix(&angle, sizeof angle);
  }
  uint64_t Value() const { return hash_; }

 private:
  // Each byte is xored in before the multiply, which makes the result depend on order: both sides
  // have to add their bodies in the same sequence.
  void Mix(const void* data, size_t n) {
    const auto* bytes = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < n; ++i) hash_ = (hash_ ^ bytes[i]) * 0x100000001b3ull;
  }
  uint64_t hash_ = 0xcbf29ce484222325ull;
};

}  // namespace

b2World* GameWorld() { return PhysicsProbe::NativeWorld(); }

// Builds the bodies first, because the joints refer to them by index. Contacts and the impulses
// stored in them are not copied, so the copy's first step has nothing to warm-start from.
std::unique_ptr<b2World> CopyWorld(b2World& src) {
  auto out = std::make_unique<b2World>(src.GetGravity());
  out->SetAllowSleeping(src.GetAllowSleeping());
  std::vector<const b2Body*> bodies;
  for (const b2Body* b = src.GetBodyList(); b; b = b->GetNext()) bodies.push_back(b);
  // Box2D puts new bodies at the head of its list and walks that list when it builds islands, so
  // making them in another order could change the results of a step.
  std::reverse(bodies.begin(), bodies.end());  // creation order
  std::unordered_map<const b2Body*, int> ids;
  std::vector<b2Body*> made;
  for (const b2Body* b : bodies) {
    // The index in made is the body's number: the oldest body is 0 and its copy is made[0]. The
    // joints below find their ends through it.
    ids[b] = static_cast<int>(made.size());
    made.push_back(MakeBody(*out, StateOf(*b)));
  }
  std::vector<b2Joint*> joints;
  for (b2Joint* j = src.GetJointList(); j; j = j->GetNext()) joints.push_back(j);
  std::reverse(joints.begin(), joints.end());
  for (b2Joint* j : joints) {
    JointData d;
    // A joint of an unsupported kind is left out of the copy.
    if (!DataOfJoint(
            *j, [&](const b2Body* b) { return ids.at(b); }, d))
      continue;
    MakeJoint(*out, d, made[static_cast<size_t>(d.bodyA)], made[static_cast<size_t>(d.bodyB)]);
  }
  return out;
}

// ---- recording ----

struct PlayRecording::Op {
  using Change = PhysicsProbe::Change;
  // The layer's changes by their kind, and the two a recording adds.
  static constexpr uint8_t kStep = 200;  // Box2D's step
  static constexpr uint8_t kWorld = 201;  // a world made after the first: the replay starts a new one
  // Holds either a kind from PhysicsProbe::Change or one of the two constants above, so the
  // probe's own values have to stay clear of 200 and 201. The default makes a plain Op{} a step.
  uint8_t kind = kStep;
  // The new state for Awake, Enabled, FixedRotation and Bullet; for ImpulseToCenter, whether the
  // impulse wakes the body.
  bool flag = false;
  int id = -1;    // the body, fixture or joint changed
  int body = -1;  // a fixture's body
  int data = -1;  // what was made or the shape: an index into the payloads; Filter: the category
  int mask = 0;   // Filter: Box2D's mask bits
  // x and y hold a vector and value a scalar. Transform uses all three, with the angle in value,
  // and BodyType carries its enum in value.
  float x = 0, y = 0, value = 0;
};

// The bulky data kept apart from the ops, which point here by index because a pointer would go
// stale as a vector grows. Entries are only appended until the next Start, so an index stays good
// for the life of the recording.
struct PlayRecording::Payloads {
  std::vector<b2BodyDef> bodies;
  std::vector<FixtureData> fixtures;  // made, or a shape changed in place
  std::vector<JointData> joints;
};

PlayRecording::PlayRecording() : payloads_(std::make_unique<Payloads>()) {}
PlayRecording::~PlayRecording() {
  // A recording destroyed while active would leave gRecording dangling for the next callback. One
  // that is not active must not unhook whichever recording is.
  if (gRecording == this) Stop();
}

// Empties everything, so one object can record again. It has to be called before the world to be
// recorded is made: the first WorldMade heard after this becomes the world the replay starts with,
// and earlier bodies have no number.
void PlayRecording::Start() {
  ops_.clear();
  *payloads_ = Payloads{};
  bodyIds_.clear();
  fixtureIds_.clear();
  jointIds_.clear();
  bodies_.clear();
  fixtures_ = joints_ = 0;
  markOp_ = 0;
  markStep_ = 0;
  worldSeen_ = false;
  unplaced_ = 0;
  stepPoses_.clear();
  gRecording = this;
  PhysicsProbe::SetChangeObserver(&PlayRecording::Heard);
  PhysicsProbe::SetStepObserver(&PlayRecording::Observe);
}

// Empties both observer slots, whoever filled them. The ops, payloads and pose hashes stay, and
// the replays work from those.
void PlayRecording::Stop() {
  PhysicsProbe::SetStepObserver(nullptr);
  PhysicsProbe::SetChangeObserver(nullptr);
  gRecording = nullptr;
}

// Splits the recording into set-up and timed play. With 40 ops heard so far markOp_ is 40, so
// ToMark runs ops 0 to 39 and the replay's clock starts at op 40.
void PlayRecording::Mark() {
  markOp_ = ops_.size();
  markStep_ = Steps();
}

void PlayRecording::Observe(b2World*, bool afterStep) {
  if (!gRecording) return;
  // A step of a world older than the recording has no counterpart in the replay, so it is counted
  // as unplaced. It counts twice, as this is called before and after the step.
  if (!gRecording->worldSeen_) {
    ++gRecording->unplaced_;
    return;
  }
  // The step's op is written before the step runs and its poses are hashed afterwards. A change
  // heard while the step is running therefore lands behind it in ops_ and is replayed once that
  // step is done.
  if (afterStep)
    gRecording->AfterStep();
  else
    gRecording->ops_.push_back(Op{});
}

void PlayRecording::Heard(const PhysicsProbe::Change& change) {
  if (gRecording) gRecording->Hear(change);
}

// Returns -1 for a body the recording never saw made and counts it in unplaced_; Hear then drops
// the change. Any such count fails the benchmark's on-course check.
int PlayRecording::BodyId(const b2Body* b) {
  auto it = bodyIds_.find(b);
  if (it != bodyIds_.end()) return it->second;
  ++unplaced_;
  return -1;
}

// Fixtures, like joints below, are numbered separately from bodies, so the same number may stand
// for one of each.
int PlayRecording::FixtureId(const b2Fixture* f) {
  auto it = fixtureIds_.find(f);
  if (it != fixtureIds_.end()) return it->second;
  ++unplaced_;
  return -1;
}

int PlayRecording::JointId(const b2Joint* j) {
  auto it = jointIds_.find(j);
  if (it != jointIds_.end()) return it->second;
  ++unplaced_;
  return -1;
}

// A body that goes takes its fixtures and joints along, on both sides.
void PlayRecording::Forget(const b2Body& b) {
  // Walks the body's own lists, so it must run while the body still exists. No ops are written for
  // what it erases, because DestroyBody removes the same fixtures and joints in the replay.
  for (const b2Fixture* f = b.GetFixtureList(); f; f = f->GetNext()) fixtureIds_.erase(f);
  for (const b2JointEdge* e = b.GetJointList(); e; e = e->next) jointIds_.erase(e->joint);
}

void PlayRecording::Hear(const PhysicsProbe::Change& c) {
  using Change = PhysicsProbe::Change;
  if (c.kind == Change::WorldMade) {
    // Addresses from the previous world may be handed out again, so the pointer maps are emptied.
    // bodies_ is only nulled, not shortened, which keeps numbers unique across worlds: if the old
    // world used 0 to 11, the new one's first body is 12.
    bodyIds_.clear();
    fixtureIds_.clear();
    jointIds_.clear();
    std::fill(bodies_.begin(), bodies_.end(), nullptr);
    if (!worldSeen_) {
      // The replay's world is made with the recording's first: nothing to replay.
      worldSeen_ = true;
      gravity_ = c.world->GetGravity();
      return;
    }
    Op op;
    op.kind = Op::kWorld;
    op.x = c.world->GetGravity().x;
    op.y = c.world->GetGravity().y;
    ops_.push_back(op);
    return;
  }
  // The last changes to a world that was there before the recording began (its end at a
  // level start): the replay never had it.
  if (!worldSeen_) return;
  if (c.kind == Change::WorldGone) {
    // Nothing is written for the replay here; it drops its own world when it reaches the next
    // kWorld op.
    bodyIds_.clear();
    fixtureIds_.clear();
    jointIds_.clear();
    std::fill(bodies_.begin(), bodies_.end(), nullptr);
    return;
  }
  Op op;
  op.kind = c.kind;
  op.flag = c.flag;
  op.x = c.x;
  op.y = c.y;
  op.value = c.value;
  Payloads& p = *payloads_;
  // A case whose subject is unknown returns early, so no op with a number of -1 reaches ops_.
  // Apply relies on this and indexes without checking.
  switch (c.kind) {
    case Change::Gravity:
      break;
    case Change::BodyMade: {
      // The number is the slot about to be filled, so the third body made gets 2.
      op.id = static_cast<int>(bodies_.size());
      bodyIds_[c.body] = op.id;
      bodies_.push_back(c.body);
      // Copied because c.def only points at the caller's definition. The user data is cleared as
      // it belongs to the game and has no meaning in the replay's world.
      b2BodyDef def = *static_cast<const b2BodyDef*>(c.def);
      def.userData.pointer = 0;
      op.data = static_cast<int>(p.bodies.size());
      p.bodies.push_back(def);
      break;
    }
    case Change::BodyGoing:
      op.id = BodyId(c.body);
      if (op.id < 0) return;
      // Has to come before the op is finished and the body destroyed. The slot is then nulled
      // rather than removed, so later bodies keep their numbers and AfterStep skips this one.
      Forget(*c.body);
      bodyIds_.erase(c.body);
      bodies_[static_cast<size_t>(op.id)] = nullptr;
      break;
    case Change::FixtureMade:
      // A fixture on an unknown body is never numbered, so later changes to that fixture are
      // counted as unplaced too.
      op.body = BodyId(c.body);
      if (op.body < 0) return;
      op.id = fixtures_++;
      fixtureIds_[c.fixture] = op.id;
      op.data = static_cast<int>(p.fixtures.size());
      p.fixtures.push_back(DataOf(*static_cast<const b2FixtureDef*>(c.def)));
      break;
    case Change::FixtureGoing:
      op.body = BodyId(c.body);
      op.id = FixtureId(c.fixture);
      if (op.body < 0 || op.id < 0) return;
      fixtureIds_.erase(c.fixture);
      break;
    case Change::FixtureShape: {
      op.id = FixtureId(c.fixture);
      if (op.id < 0) return;
      FixtureData d;
      // Read from the fixture itself, so the new shape must already be in place when the change is
      // heard. Only the shape part of d is filled, which is all Reshape looks at.
      ShapeOf(*c.fixture->GetShape(), d);
      op.data = static_cast<int>(p.fixtures.size());
      p.fixtures.push_back(d);
      break;
    }
    case Change::Friction:
    case Change::Restitution:
    case Change::Density:
      op.id = FixtureId(c.fixture);
      if (op.id < 0) return;
      break;
    case Change::Filter: {
      op.id = FixtureId(c.fixture);
      if (op.id < 0) return;
      uint16 category = 0, mask = 0;
      // The layers are turned into bits at recording time, so the replay needs none of the game's
      // layer table.
      FilterBits(c.fixture->GetFilterData(), category, mask);
      op.data = category;
      op.mask = mask;
      break;
    }
    case Change::JointMade: {
      JointData d;
      int missing = 0;
      // Counts the ends that are unknown, since DataOfJointDef itself reports only the joint's
      // kind.
      const auto idOf = [&](const b2Body* b) {
        const int id = BodyId(b);
        missing += id < 0;
        return id;
      };
      // The joint is counted on top of its missing ends: one unknown body adds 2 to unplaced_,
      // while an unsupported kind between two known bodies adds 1.
      if (!DataOfJointDef(*static_cast<const b2JointDef*>(c.def), idOf, d) || missing) {
        ++unplaced_;
        return;
      }
      op.id = joints_++;
      jointIds_[c.joint] = op.id;
      op.data = static_cast<int>(p.joints.size());
      p.joints.push_back(d);
      break;
    }
    case Change::JointGoing:
      op.id = JointId(c.joint);
      if (op.id < 0) return;
      jointIds_.erase(c.joint);
      break;
    default:  // the changes of a body
      op.id = BodyId(c.body);
      if (op.id < 0) return;
      break;
  }
  ops_.push_back(op);
}

// Adds one hash per step op, so stepPoses_[n] belongs to the nth kStep in ops_. Going by number
// rather than through Box2D's list gives the replay the same order to hash in.
void PlayRecording::AfterStep() {
  PoseHash hash;
  for (size_t id = 0; id < bodies_.size(); ++id)
    if (const b2Body* b = bodies_[id]) hash.Add(static_cast<int>(id), b->GetPosition(), b->GetAngle());
  stepPoses_.push_back(hash.Value());
}

// Starts from a fresh replay, so it can be called again and again on one recording. The seconds
// cover the steps after the mark and the changes applied between them, not the set-up.
double PlayRecording::Replay() const {
  RawReplay replay(*this);
  replay.ToMark();
  const auto t0 = std::chrono::steady_clock::now();
  while (replay.Step()) {}
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// Runs from the very first op, set-up included. Steps count from 1 so that 0 can mean no
// difference: if the first five hashes match and the sixth does not, it returns 6. It keeps going
// after a mismatch so that finalPoses is that of the last step; with no steps at all that is 0.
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

// Must hash just as PlayRecording::AfterStep does, the same fields in the same order, or equal
// worlds would compare as different.
uint64_t RawReplay::Poses() const {
  PoseHash hash;
  for (size_t id = 0; id < bodies_.size(); ++id)
    if (const b2Body* b = bodies_[id]) hash.Add(static_cast<int>(id), b->GetPosition(), b->GetAngle());
  return hash.Value();
}

// Moves the replay's bodies to where the game's are now. The recording's pointer map must still
// describe this game world. The result adds the bodies without a partner to the difference in body
// counts: one unknown body among the game's 10, against 9 in the replay, gives 1 + 1 = 2.
int RawReplay::MatchGame(b2World& game) {
  int unmatched = 0;
  for (b2Body* g = game.GetBodyList(); g; g = g->GetNext()) {
    auto it = rec_.bodyIds_.find(g);
    b2Body* b = it == rec_.bodyIds_.end() ? nullptr : bodies_[static_cast<size_t>(it->second)];
    if (!b || b->GetType() != g->GetType()) {
      ++unmatched;
      continue;
    }
    b->SetTransform(g->GetPosition(), g->GetAngle());
    b->SetLinearVelocity(g->GetLinearVelocity());
    b->SetAngularVelocity(g->GetAngularVelocity());
    b->SetSleepingAllowed(g->IsSleepingAllowed());
    // Comes last because setting a non-zero velocity wakes a body, and putting one to sleep zeroes
    // its velocities.
    b->SetAwake(g->IsAwake());
  }
  return unmatched + std::abs(world_->GetBodyCount() - game.GetBodyCount());
}

// Keeps a reference, so the recording must outlive the replay. The tables are sized once from the
// recording's final counts, one slot per number, and stay null until the op that makes the object
// is applied.
RawReplay::RawReplay(const PlayRecording& recording)
    : rec_(recording),
      world_(std::make_unique<b2World>(recording.gravity_)),
      bodies_(recording.bodies_.size(), nullptr),
      fixtures_(static_cast<size_t>(recording.fixtures_), nullptr),
      joints_(static_cast<size_t>(recording.joints_), nullptr) {
  world_->SetAllowSleeping(true);
}

RawReplay::~RawReplay() = default;

// Applies the changes up to the next step op, then takes that step. For the ops made, velocity,
// step, step, the first call consumes three, the second one, and the third returns false. Changes
// after the last step are still applied before that false.
bool RawReplay::Step() {
  const std::vector<PlayRecording::Op>& ops = rec_.ops_;
  while (next_ < ops.size()) {
    const PlayRecording::Op& op = ops[next_++];
    if (op.kind == PlayRecording::Op::kStep) {
      // The time step and the iteration counts have to equal the game's, here and in ToMark, or
      // the poses would not match bit for bit.
      constexpr float kDt = 1.0f / 60.0f;
      world_->Step(kDt, 8, 3);
      return true;
    }
    Apply(op);
  }
  return false;
}

// Runs the set-up's changes and steps and leaves next_ at the mark, so the first Step afterwards
// is the first one timed. Past the mark already, it does nothing.
void RawReplay::ToMark() {
  const std::vector<PlayRecording::Op>& ops = rec_.ops_;
  while (next_ < rec_.markOp_ && next_ < ops.size()) {
    const PlayRecording::Op& op = ops[next_++];
    if (op.kind == PlayRecording::Op::kStep)
      world_->Step(1.0f / 60.0f, 8, 3);
    else
      Apply(op);
  }
}

void RawReplay::Apply(const PlayRecording::Op& op) {
  using Change = PhysicsProbe::Change;
  const PlayRecording::Payloads& p = *rec_.payloads_;
  b2World& world = *world_;
  // Looked up only when a case calls it, because ops such as Gravity and kWorld carry no number
  // and would index with -1.
  const auto body = [&]() -> b2Body& { return *bodies_[static_cast<size_t>(op.id)]; };
  const auto fixture = [&]() -> b2Fixture& { return *fixtures_[static_cast<size_t>(op.id)]; };
  switch (op.kind) {
    case PlayRecording::Op::kWorld:
      // Its bodies went with the game's world; none of them is named again.
      world_ = std::make_unique<b2World>(b2Vec2(op.x, op.y));
      // Goes through world_, since the reference taken above still names the world just destroyed.
      world_->SetAllowSleeping(true);
      std::fill(bodies_.begin(), bodies_.end(), nullptr);
      break;
    case Change::Gravity:
      world.SetGravity({op.x, op.y});
      break;
    case Change::BodyMade:
      bodies_[static_cast<size_t>(op.id)] = world.CreateBody(&p.bodies[static_cast<size_t>(op.data)]);
      break;
    case Change::BodyGoing:
      world.DestroyBody(&body());  // its fixtures and joints with it
      // The slots of its fixtures and joints are not cleared; that holds because Forget erased
      // them from the recording's maps, so no later op names them.
      bodies_[static_cast<size_t>(op.id)] = nullptr;
      break;
    case Change::BodyType:
      body().SetType(static_cast<b2BodyType>(op.value));
      break;
    case Change::Transform:
      body().SetTransform({op.x, op.y}, op.value);
      break;
    case Change::LinearVelocity:
      body().SetLinearVelocity({op.x, op.y});
      break;
    case Change::AngularVelocity:
      body().SetAngularVelocity(op.value);
      break;
    case Change::ImpulseToCenter:
      body().ApplyLinearImpulseToCenter({op.x, op.y}, op.flag);
      break;
    case Change::Awake:
      body().SetAwake(op.flag);
      break;
    case Change::Enabled:
      body().SetEnabled(op.flag);
      break;
    case Change::GravityScale:
      body().SetGravityScale(op.value);
      break;
    case Change::LinearDamping:
      body().SetLinearDamping(op.value);
      break;
    case Change::AngularDamping:
      body().SetAngularDamping(op.value);
      break;
    case Change::FixedRotation:
      body().SetFixedRotation(op.flag);
      break;
    case Change::Bullet:
      body().SetBullet(op.flag);
      break;
    case Change::MassReset:
      body().ResetMassData();
      break;
    case Change::ContactsReset:
      // A contact stores its mixed friction and restitution when it is made. Without this,
      // contacts already touching would keep the old values after a fixture's are changed.
      for (b2ContactEdge* e = body().GetContactList(); e; e = e->next) {
        e->contact->ResetFriction();
        e->contact->ResetRestitution();
      }
      break;
    case Change::FixtureMade:
      fixtures_[static_cast<size_t>(op.id)] =
          AddFixture(*bodies_[static_cast<size_t>(op.body)], p.fixtures[static_cast<size_t>(op.data)]);
      break;
    case Change::FixtureGoing:
      bodies_[static_cast<size_t>(op.body)]->DestroyFixture(&fixture());
      fixtures_[static_cast<size_t>(op.id)] = nullptr;
      break;
    case Change::FixtureShape:
      Reshape(fixture(), p.fixtures[static_cast<size_t>(op.data)]);
      break;
    case Change::Friction:
      fixture().SetFriction(op.value);
      break;
    case Change::Restitution:
      fixture().SetRestitution(op.value);
      break;
    case Change::Density:
      // Leaves the body's mass alone; the new density counts once a MassReset op follows.
      fixture().SetDensity(op.value);
      break;
    case Change::Filter: {
      // Unpacks what Hear stored: the category from data and the mask from mask, with the group at
      // 0 as in AddFixture so that the bits alone decide.
      b2Filter filter;
      filter.categoryBits = static_cast<uint16>(op.data);
      filter.maskBits = static_cast<uint16>(op.mask);
      filter.groupIndex = 0;
      fixture().SetFilterData(filter);
      break;
    }
    case Change::JointMade: {
      // Both ends were known when this was recorded, so their numbers are valid slots; a joint
      // missing an end never became an op.
      const JointData& d = p.joints[static_cast<size_t>(op.data)];
      joints_[static_cast<size_t>(op.id)] = MakeJoint(world, d, bodies_[static_cast<size_t>(d.bodyA)],
                                                      bodies_[static_cast<size_t>(d.bodyB)]);
      break;
    }
    case Change::JointGoing:
      world.DestroyJoint(joints_[static_cast<size_t>(op.id)]);
      joints_[static_cast<size_t>(op.id)] = nullptr;
      break;
    default:
      break;
  }
}

}  // namespace fw::bench
