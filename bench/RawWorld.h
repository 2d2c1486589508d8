// Bare Box2D worlds that the benchmarks set against the game's own: a copy of the game's bodies
// as they are now, and a recording of what happened to them during a play, stepped again
// without the game.
#pragma once

#include <box2d/box2d.h>

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/PhysicsProbe.h"

namespace fw::bench {

// The game's b2World (nullptr before the first body).
b2World* GameWorld();

// Every body, fixture and joint of src in a new world: the same poses, velocities, sleep
// state and settings. The game's layer filter becomes Box2D's own category and mask bits.
std::unique_ptr<b2World> CopyWorld(b2World& src);

// Every change the game's layer made to its Box2D world during a play, heard as it was made
// and kept in that order (PhysicsProbe::Change), with its steps among them: bodies, fixtures
// and joints made and destroyed, moved, pushed, woken, switched on and off, re-shaped,
// re-filtered. Box2D keeps state no getter shows (a body's sleep timer, the order its broad
// phase numbers proxies and pairs), so only the same calls in the same order step a bare world
// the way the game's was stepped.
class PlayRecording {
 public:
  // Starts recording (one recording at a time). What is heard of a world made before the
  // recording began is left out: a recording begins with the world the play makes.
  void Start();
  void Stop();
  int Steps() const { return static_cast<int>(stepPoses_.size()); }
  // Where the timed part of the play begins (the level's set-up and first frame lie before it):
  // Replay times the bare world from the same point. The steps recorded after it.
  void Mark();
  int StepsAfterMark() const { return Steps() - markStep_; }
  // Changes that named a body, fixture or joint the recording never saw made, or a step before
  // any world: a replay of a recording that has any cannot be the game's play (0 for a whole
  // play from its level start).
  int Unplaced() const { return unplaced_; }
  int Joints() const { return joints_; }  // made while recording
  // The poses of the game's bodies right after the last step recorded, as one number: a bare
  // replay that ends on the same number has followed the game's bodies all the way.
  uint64_t FinalPoses() const { return stepPoses_.empty() ? 0 : stepPoses_.back(); }
  // Steps a fresh bare world through the recorded play; the wall seconds from the mark on.
  double Replay() const;
  // Steps a fresh bare world through the recorded play, comparing the poses of its bodies with
  // the game's after every step: the first step (from 1) where they differ, 0 when none does;
  // the poses the replay ended on.
  int FirstStepOffCourse(uint64_t* finalPoses = nullptr) const;

  struct Op;
  struct Payloads;
  friend class RawReplay;

 private:
  static void Observe(b2World* world, bool afterStep);
  static void Heard(const PhysicsProbe::Change& change);
  void Hear(const PhysicsProbe::Change& change);
  void AfterStep();
  int BodyId(const b2Body* b);
  int FixtureId(const b2Fixture* f);
  int JointId(const b2Joint* j);
  void Forget(const b2Body& b);

  std::vector<Op> ops_;
  std::unique_ptr<Payloads> payloads_;
  // The game's live bodies, fixtures and joints by address, and its bodies by their number.
  std::unordered_map<const b2Body*, int> bodyIds_;
  std::unordered_map<const b2Fixture*, int> fixtureIds_;
  std::unordered_map<const b2Joint*, int> jointIds_;
  std::vector<const b2Body*> bodies_;
  int fixtures_ = 0, joints_ = 0;
  size_t markOp_ = 0;
  int markStep_ = 0;
  bool worldSeen_ = false;
  int unplaced_ = 0;
  b2Vec2 gravity_{0, -9.81f};
  std::vector<uint64_t> stepPoses_;  // the game's bodies right after each step

 public:
  PlayRecording();
  ~PlayRecording();
};

// A bare world going through a recorded play one step at a time: the game's calls, in the
// game's order, made on Box2D alone.
class RawReplay {
 public:
  explicit RawReplay(const PlayRecording& recording);
  ~RawReplay();
  // Makes the changes up to the next step and steps; false when the recording has ended (its
  // last changes made).
  bool Step();
  // Makes the changes and steps that came before the recording's mark.
  void ToMark();
  b2World& World() { return *world_; }
  // The poses of the bodies as PlayRecording::FinalPoses takes them.
  uint64_t Poses() const;
  // Puts every body where the game's own is now, at its speed and with its sleep state: the
  // world keeps the memory its play left it (its bodies, fixtures and contacts made and ended
  // in the order the game's were), while its bodies lie as the game's do. The game's world
  // must be the one recorded; the number of its bodies without a match here (0 when all did).
  int MatchGame(b2World& game);

 private:
  void Apply(const PlayRecording::Op& op);

  const PlayRecording& rec_;
  std::unique_ptr<b2World> world_;
  std::vector<b2Body*> bodies_;
  std::vector<b2Fixture*> fixtures_;
  std::vector<b2Joint*> joints_;
  size_t next_ = 0;
};

}  // namespace fw::bench
