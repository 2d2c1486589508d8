// The kinds every subsystem shares (named in content/Vocabulary.h, where the content reader
// sees them too) and the one game constant.
#pragma once

#include "content/Vocabulary.h"

namespace fw {

struct Constants {
  static constexpr int starterKit_lives = 5;
};

}  // namespace fw
