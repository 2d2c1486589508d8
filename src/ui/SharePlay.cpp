/*
 * Holds one app-wide pair of callbacks; sharing runs only when the availability check passes.
 */
#include "ui/SharePlay.h"

namespace fw {
namespace {
struct Handler {
  std::function<bool()> available;
  std::function<void()> share;
};
Handler& H() {
  static Handler h;
  return h;
}
}  // namespace

void SharePlay::SetHandler(std::function<bool()> available, std::function<void()> share) {
  H() = {std::move(available), std::move(share)};
}

// Both are tested for empty first, since calling an empty std::function throws.
bool SharePlay::Available() { return H().available && H().share && H().available(); }

void SharePlay::Share() {
  if (Available()) H().share();
}

}  // namespace fw
