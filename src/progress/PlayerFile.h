// The small files of our own in the data directory (settings, tips seen): one JSON object each,
// read and written the way the player record is, so that a damaged one never stops the game.
#pragma once

#include <nlohmann/json.hpp>
#include <string>

namespace fw {

// The object in the file at `path`; an empty object when there is none. A file that cannot be
// read or is not a JSON object is moved aside (`*.damaged`) with a warning naming `what`, and
// the game goes on with an empty object.
nlohmann::ordered_json ReadPlayerObject(const std::string& path, const std::string& what);
// Writes the object whole through a fresh temporary file; a failure is reported once, as every
// save's is, and the game plays on. False on a failure.
bool WritePlayerObject(const std::string& path, const nlohmann::ordered_json& object);

}  // namespace fw
