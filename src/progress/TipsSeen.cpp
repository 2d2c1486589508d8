/*
 * Remembers shown tips as an array of ids in a JSON file. Nothing is cached: each call reads the
 * file again, and MarkSeen writes the whole object back with the id appended.
 */
#include "progress/TipsSeen.h"

#include "platform/Storage.h"
#include "progress/PlayerFile.h"

namespace fw {
namespace {
constexpr const char* kSeenKey = "seen";
constexpr const char* kWhat = "list of tips seen";

// Only the names that are strings count: a stray member does not make every tip show again.
bool Contains(const nlohmann::ordered_json& file, const std::string& id) {
  auto it = file.find(kSeenKey);
  if (it == file.end() || !it->is_array()) return false;
  for (const auto& v : *it)
    if (v.is_string() && v.get<std::string>() == id) return true;
  return false;
}
}  // namespace

std::string TipsSeen::FilePath() { return Preferences::DataDir() + "/tipsSeen.json"; }

bool TipsSeen::Seen(const std::string& id) { return Contains(ReadPlayerObject(FilePath(), kWhat), id); }

void TipsSeen::MarkSeen(const std::string& id) {
  nlohmann::ordered_json file = ReadPlayerObject(FilePath(), kWhat);
  // A known id returns before the write, which keeps the list free of duplicates.
  if (Contains(file, id)) return;
  // push_back throws on a string or number, so a member of another type is replaced by an empty
  // array first.
  if (auto it = file.find(kSeenKey); it == file.end() || !it->is_array())
    file[kSeenKey] = nlohmann::ordered_json::array();
  file[kSeenKey].push_back(id);
  WritePlayerObject(FilePath(), file);
}

}  // namespace fw
