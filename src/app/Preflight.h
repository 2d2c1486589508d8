// What a run needs, looked at before anything is read or written, so that a bad folder or
// output stops the run at once with a message naming it, not after a long play.
#pragma once

#include <optional>
#include <string>

#include "app/Options.h"
#include "platform/Result.h"

namespace fw {

// A content folder that exists and may be read. Every look takes an error code: a name longer
// than the file system allows, or a parent that may not be searched, is a message naming the
// path, not an exception.
Result<void> CheckContentFolder(const std::string& path);

// The data folder made, and every file the run will write (--screenshot, --record and its
// events, --playtest-summary) checked. nullopt: the run goes on, and `writable` says whether
// the data folder takes writes (one that exists but does not still plays); otherwise the exit
// status, the message given.
std::optional<int> CheckRunFiles(const Options& options, Result<void>& writable);

}  // namespace fw
