// A playtest spread over machines: --playtest-shard K/N plays every N-th play of the plan from
// the K-th on and writes a part (playtest-part-K-of-N.json, with the replays of its plays not
// won); --playtest-merge reads the parts of every shard back into the one report.
#pragma once

#include <string>
#include <vector>

#include "levels/GameContent.h"
#include "playtest/Plays.h"
#include "playtest/Playtest.h"

namespace fw::playtest {

std::string PartName(int shard, int shards);
// The plays of the plan that shard `shard` of `shards` plays, in the plan's order.
std::vector<Play> ShardOf(const std::vector<Play>& plan, int shard, int shards);
// A shard's result: the plan it belongs to and how each of its plays went.
std::string PartText(const PlaytestRequest& request, const std::vector<int>& levels,
                     const std::vector<Play>& plays);
// --playtest-merge: the parts of every shard of one plan, put back in the plan's order, and
// the report as the whole run would write it.
int Merge(const PlaytestRequest& request, const Content& content, const std::string& assetsDir);

}  // namespace fw::playtest
