// Files that the player names on the command line (a screenshot, a report): written whole or
// not at all, and only ever in place of a regular file. Such a name may be a device, a FIFO or
// a folder, and renaming a new file over one of those would replace it, so that is refused.
#pragma once

#include <cstdio>
#include <functional>
#include <string>

#include "platform/Result.h"

namespace fw {

// Ok when `path` names a regular file, or nothing yet in a folder that can take a new file.
// Otherwise the message names the path and what it is (a folder, a device, a FIFO, a link...).
Result<void> CheckOutputFile(const std::string& path);

// A folder the player names (the data folder, the report's folder): made with its parents when
// missing. Ok when it is a folder now; the message names the path and the system's reason.
// Whether it takes writes is left to the writes.
Result<void> MakeFolder(const std::string& path);

// Checks the path as above, hands `write` a stream to a fresh file beside it (a new, unique
// name, so that nothing already there is written through) and renames that over the path.
// A failure leaves the path as it was and no temporary file behind.
Result<void> WriteOutputFile(const std::string& path, const std::function<Result<void>(std::FILE*)>& write);
// The same for a text known whole.
Result<void> WriteOutputText(const std::string& path, const std::string& text);

// For a file written as the run goes (the events beside a replay being recorded), so that what
// came before a crash is kept: the same fresh file beside the path, put in the path's place at
// once (over a regular file or nothing only) and handed back open for writing. The caller
// closes it.
Result<std::FILE*> OpenOutputFile(const std::string& path);

}  // namespace fw
