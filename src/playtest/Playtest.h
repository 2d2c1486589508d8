// The playtest: every level played many times by the autoplay player, each play a child
// process of this very binary on a fresh data folder (the engine is one global state per
// process, so plays run side by side only as processes), and a report of how each level fares:
// playtest.md with a table per level, playtest.png with the win rate per level.
// The child's side is playtest/PlayRecorder.h: a recorder that notes how its one play went.
#pragma once

#include <string>
#include <vector>

#include "levels/GameContent.h"
#include "platform/Result.h"
#include "playtest/PlayRecorder.h"

namespace fw {

// What to play: the command line's --playtest, --playtest-out and --playtest-levels.
struct PlaytestRequest {
  int playsPerLevel = 0;
  std::string outDir = "docs";
  std::vector<int> levels;  // empty: every level
  // --playtest-shard K/N: play only every N-th play of the plan from the K-th on, and write a
  // part (playtest-part-K-of-N.json) instead of the report.
  int shard = 1, shards = 1;
  std::vector<std::string> mergeDirs;  // --playtest-merge: the report from the parts there
  std::string contentDigest;           // of the content folder, kept in parts and replays
  bool part = false;                   // --playtest-shard was given: a part even for 1/1
  // --playtest-contract: the autoplay player alone, and a level whose win rate leaves its
  // difficulty band fails the playtest.
  bool contract = false;
};

class Playtest {
 public:
  static constexpr double kGameSecondsLimit = 300;  // a play still going then is a stuck board
  static constexpr double kWallSecondsLimit = 120;  // a child still running then has hung
  static constexpr uint64_t kSeedsPerLevel = 1000;  // play i <= 1000 of level L has the seed 1000 * L + i
  // What --playtest and --playtest-shard take, and so what a part may say.
  static constexpr int kMaxPlaysPerLevel = 100'000;  // each a process of its own
  static constexpr int kMaxShards = 999'999;

  // The seed of play i (from 1) of level L: 1000 L + i for the first thousand plays, as every
  // report so far has used; past them L * 2^32 + i, above every level's first thousand, so
  // that no two plays of a playtest of any size share a seed.
  static uint64_t SeedOf(int level, int play);

  // The plays run side by side: one a CPU this process may use, as the CPU affinity mask and
  // the control group's CPU quota allow (a container or `taskset` gives fewer than the machine
  // has).
  static unsigned UsableCpus();
  // The CPUs a quota allows: cpuMax is cgroup v2's cpu.max ("max 100000", "250000 100000"),
  // or v1's "quota period" (cpu.cfs_quota_us, cpu.cfs_period_us; -1 for none). No quota, or
  // text that is none of these: cpus. Otherwise the quota rounded up, at least 1, at most cpus.
  static unsigned CpusUnderQuota(const std::string& cpuMax, unsigned cpus);

  // Plays every level (or request.levels) request.playsPerLevel times and writes the report
  // into request.outDir, with the replays of the failing plays in playtest-replays/ beside it.
  // 0 when every level was won at least once and no play got stuck, 1 otherwise, 2 on bad
  // arguments. A shard writes its part and returns 0; a merge reports as the whole run would.
  static int Run(const PlaytestRequest& request, const Content& content, const std::string& contentDir,
                 const std::string& assetsDir);

  // The child's side: adds the recorder, watching the game scene `scene` gives, and writes what
  // it noted as JSON at exit.
  static void StartRecorder(std::function<GameManager*()> scene);
  static Result<void> WriteSummary(const std::string& path);
};

}  // namespace fw
