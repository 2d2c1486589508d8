// The plays of a playtest, each a child process of this very binary on a fresh data folder
// (the engine is one global state per process, so plays run side by side only as processes),
// as many at once as there are usable CPUs, with the progress on standard error.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

#include "playtest/Plays.h"

namespace fw::playtest {

// Plays every one of `plays` to its end, each in its folder (play.dir) under `scratch`, and
// notes how it went, with a replay for each play not won. 0 once every play has ended; a
// stop signal ends the plays still running and gives 1, a play that cannot start 2; either
// way the scratch folder is removed and the message given.
// Called first in a play the playtest started (--playtest-parent): the play ends with the
// playtest, even one killed outright. False when the playtest is no longer there.
bool TieToPlaytest(pid_t playtest);

int RunPlays(std::vector<Play>& plays, const std::string& exe, const std::string& contentDir,
             const std::string& contentDigest, const fs::path& scratch);

}  // namespace fw::playtest
