// Which first-play tips this player has seen, kept in tipsSeen.json in the data directory:
// {"seen":["pop","merge"]}, in the order they were seen.
#pragma once

#include <string>

namespace fw {

class TipsSeen {
 public:
  static std::string FilePath();
  static bool Seen(const std::string& id);
  // Adds the tip to the file (once); the file's other members stay as they are.
  static void MarkSeen(const std::string& id);
};

}  // namespace fw
