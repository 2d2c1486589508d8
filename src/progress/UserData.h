// The player record kept between runs: the version it was made with, the lives, and the state
// of every level reached, in the order the levels were first recorded.
#pragma once

#include <string>
#include <vector>

namespace fw {

// One level's state: 1 unlocked, 2 completed. Nothing else is written.
struct UserLevelData {
  int level = 0;
  int state = 0;
  UserLevelData() = default;
  UserLevelData(int level, int state) : level(level), state(state) {}
  bool operator==(const UserLevelData&) const = default;
};

struct UserData {
  std::string version;
  int lives = 0;
  std::vector<UserLevelData> levelDatas;
  bool operator==(const UserData&) const = default;
};

}  // namespace fw
