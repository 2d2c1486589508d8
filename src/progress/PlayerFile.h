// Reading a player file of our own (stars, settings) the way the player record is read: only a
// regular file, strict JSON, and a damaged file moved aside with a warning while the game goes
// on with what could be read.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace fw {

// Reads `path`. Missing: nullopt, quietly. Readable: `read` gets the parsed JSON, takes what it
// can, says whether it kept anything, and returns the first fault it found (empty when the file
// is whole); a fault, or text that is not JSON, moves the file aside with a warning naming
// `what` and the fault. Returns the JSON when it parsed (even with a fault), else nullopt.
using PlayerFileReader = std::function<std::string(const nlohmann::json&, bool& kept)>;
std::optional<nlohmann::json> ReadPlayerFile(const std::string& path, const std::string& what,
                                             const PlayerFileReader& read);

// Writes `text` through Files::WriteAtomic; a failure warns once for the whole data directory.
void WritePlayerFile(const std::string& path, const std::string& text);

}  // namespace fw
