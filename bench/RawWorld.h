// Bare Box2D worlds that the benchmarks set against the game's own: a copy of the game's bodies
// as they are now, and a recording of what happened to them during a play, stepped again
// without the game.
#pragma once

#include <box2d/box2d.h>

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

namespace fw::bench {

// The game's b2World (nullptr before the first body).
b2World* GameWorld();

// Every body, fixture and joint of src in a new world: the same poses, velocities, sleep
// state and settings. The game's layer filter becomes Box2D's own category and mask bits.
std::unique_ptr<b2World> CopyWorld(b2World& src);

// What the game did to its bodies between two steps, taken by comparing the world right
// before each step with the world right after the one before: bodies made and removed,
// moved, pushed, woken, switched on and off, re-shaped; joints made and removed.
class PlayRecording {
 public:
  // Starts recording the game's steps (one recording at a time).
  void Start();
  void Stop();
  int Steps() const { return static_cast<int>(steps_.size()); }
  // The poses of the game's bodies right after the last step recorded, as one number: a bare
  // replay that ends on the same number has followed the game's bodies all the way.
  uint64_t FinalPoses() const { return stepPoses_.empty() ? 0 : stepPoses_.back(); }
  // Steps a fresh bare world through the recorded play; its wall seconds.
  double Replay() const;
  // Steps a fresh bare world through the recorded play, comparing the poses of its bodies with
  // the game's after every step: the first step (from 1) where they differ, 0 when none does;
  // the poses the replay ended on.
  int FirstStepOffCourse(uint64_t* finalPoses = nullptr) const;

  struct BodyOp;
  struct JointOp;
  friend class RawReplay;

 private:
  struct Step {
    size_t firstBody = 0, bodyCount = 0;
    size_t firstJoint = 0, jointCount = 0;
  };
  struct Seen;
  static void Observe(b2World* world, bool afterStep);
  void Before(b2World& w);
  void After(b2World& w);

  std::vector<Step> steps_;
  std::vector<BodyOp> bodyOps_;
  std::vector<JointOp> jointOps_;
  std::unique_ptr<Seen> seen_;
  b2Vec2 gravity_{0, -9.81f};
  std::vector<uint64_t> stepPoses_;  // the game's bodies right after each step

 public:
  PlayRecording();
  ~PlayRecording();
};

// A bare world going through a recorded play one step at a time. With the same changes in the
// same order, Box2D makes the same contacts in the same order as the game's world did.
class RawReplay {
 public:
  explicit RawReplay(const PlayRecording& recording);
  ~RawReplay();
  // Applies the next step's changes and steps; false when the recording has ended.
  bool Step();
  b2World& World() { return *world_; }
  // The poses of the bodies as PlayRecording::FinalPoses takes them.
  uint64_t Poses() const;
  // Puts every body where the game's own is now, at its speed and with its sleep state: the
  // world keeps the memory its play left it (its bodies, fixtures and contacts made and ended
  // in the order the game's were), while its bodies lie as the game's do. The game's world
  // must be the one recorded; the number of its bodies without a match here (0 when all did).
  int MatchGame(b2World& game);

 private:
  const PlayRecording& rec_;
  std::unique_ptr<b2World> world_;
  std::vector<b2Body*> bodies_;
  std::vector<b2Joint*> joints_;
  size_t next_ = 0;
};

}  // namespace fw::bench
