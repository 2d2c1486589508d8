// The small JSON files of our own in the data directory (settings, tips seen, stars), read
// through the one reader of player files (platform/PlayerFileReader.h), so that a damaged one
// never stops the game. docs/architecture.md says how a new file uses them.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace fw {

// The object in the file at `path`; an empty object when there is none. A file that cannot be
// read or is not a JSON object is moved aside (`*.damaged`) with a warning naming `what`, and
// the game goes on with an empty object.
nlohmann::ordered_json ReadPlayerObject(const std::string& path, const std::string& what);
// Writes the object whole through a fresh temporary file; a failure is reported once, as every
// save's is, and the game plays on. False on a failure.
bool WritePlayerObject(const std::string& path, const nlohmann::ordered_json& object);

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
