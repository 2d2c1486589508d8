// The playtest's report: playtest.md with a table per level and the replays of the failing
// plays, playtest.png beside it, and the summary on standard error.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "levels/GameContent.h"
#include "platform/Result.h"
#include "playtest/Plays.h"
#include "playtest/Playtest.h"

namespace fw::playtest {

// The folder of the replays is a folder of the report's own, or a new name: old replays are
// taken out of it, so a link would have them taken from wherever it leads.
Result<void> CheckReplayFolder(const fs::path& out);
// Copies the replays in `texts` (file name -> text) into out/playtest-replays, after taking
// away the ones an earlier report left there.
Result<void> WriteReplays(const fs::path& out, const std::map<std::string, std::string>& texts);

// The report, the chart and the replays of the failing plays, from plays that have all ended.
// 0 when no level fails, 1 when one does, 2 when an output cannot be written.
int WriteReport(const PlaytestRequest& request, const std::vector<int>& levels,
                const std::vector<Play>& plays, const std::map<std::string, std::string>& replays,
                const Content& content, const std::string& assetsDir);

}  // namespace fw::playtest
