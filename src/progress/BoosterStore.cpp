/*
 * Counts the boosters a player holds and the star milestones already paid, in one shared
 * BoosterCounts behind Held(). EarnForStars turns a star total into new boosters, Use takes one
 * away, and both save the whole record when something changed. Load belongs before them, since it
 * replaces the counts in memory with those of the file, or with zeros when there is none.
 */
#include "progress/BoosterStore.h"

#include <algorithm>

#include "platform/Storage.h"
#include "progress/PlayerFile.h"

namespace fw {
namespace {
BoosterCounts& Held() {
  static BoosterCounts counts;
  return counts;
}

void Save() { WritePlayerFile(BoosterStore::FilePath(), BoosterStore::ToJson(Held())); }

// The members that read whole; the first fault found, empty when the file is whole.
std::string ReadCounts(const nlohmann::json& j, BoosterCounts& out, bool& kept) {
  if (!j.is_object()) return "not a JSON object";
  std::string fault;
  auto member = [&](const char* key, int max, int& field) {
    auto it = j.find(key);
    if (it == j.end()) {
      if (fault.empty()) fault = std::string("no member \"") + key + "\"";
      return;
    }
    // The type is tested first, so get is not called on a string, say. A refused member leaves its
    // field as it was, which is 0 when Load calls.
    if (!it->is_number_integer() || it->get<int64_t>() < 0 || it->get<int64_t>() > max) {
      if (fault.empty())
        fault = std::string("member \"") + key + "\" is not a whole number from 0 to " + std::to_string(max);
      return;
    }
    field = static_cast<int>(it->get<int64_t>());
    kept = true;
  };
  member("milestones", BoosterStore::kMaxMilestones, out.milestones);
  for (Booster b : kBoosters) member(BoosterName(b), BoosterStore::kMaxEach, out.Of(b));
  return fault;
}
}  // namespace

const char* BoosterName(Booster b) { return b == Booster::Blast ? "blast" : "shuffle"; }
const char* BoosterCaption(Booster b) { return b == Booster::Blast ? "BLAST" : "SHUFFLE"; }

Booster BoosterStore::ForMilestone(int n) { return n % 2 == 1 ? Booster::Blast : Booster::Shuffle; }

// With 2 milestones paid the answer is (2 + 1) * 6 = 18 stars.
int BoosterStore::NextMilestoneStars() { return (Held().milestones + 1) * kStarsPerBooster; }

std::string BoosterStore::FilePath() { return Preferences::DataDir() + "/" + kFileName; }

void BoosterStore::Load() {
  Held() = {};
  BoosterCounts read;
  bool damaged = false, kept = false;
  auto j = ReadPlayerFile(FilePath(), "booster file", [&](const nlohmann::json& json, bool& anyKept) {
    // anyKept reaches only ReadPlayerFile; the outer kept is what the test after the read needs.
    std::string fault = ReadCounts(json, read, kept);
    anyKept = kept;
    damaged = !fault.empty();
    return fault;
  });
  if (!j) return;
  Held() = read;
  if (damaged && kept) Save();
}

const BoosterCounts& BoosterStore::Counts() { return Held(); }

// milestones only goes up here, so asking again with the same or a smaller total earns nothing.
// With 1 paid and 20 stars, 20 / 6 = 3 are reached: milestone 2 gives a shuffle and 3 a blast.
std::vector<Booster> BoosterStore::EarnForStars(int totalStars) {
  std::vector<Booster> earned;
  BoosterCounts& c = Held();
  const int reached = std::clamp(totalStars / kStarsPerBooster, 0, kMaxMilestones);
  while (c.milestones < reached) {
    const Booster b = ForMilestone(++c.milestones);
    // At kMaxEach the count stands still, yet the milestone is spent and the booster is still in
    // the returned list.
    c.Of(b) = std::min(kMaxEach, c.Of(b) + 1);
    earned.push_back(b);
  }
  if (!earned.empty()) Save();
  return earned;
}

bool BoosterStore::Use(Booster b) {
  int& n = Held().Of(b);
  if (n <= 0) return false;
  --n;
  Save();
  return true;
}

std::string BoosterStore::ToJson(const BoosterCounts& counts) {
  // ordered_json writes the members in the order they are set; plain json would sort them by name.
  nlohmann::ordered_json j;
  j["milestones"] = counts.milestones;
  for (Booster b : kBoosters) j[BoosterName(b)] = counts.Of(b);
  return j.dump();
}

void BoosterStore::Reset() { Held() = {}; }

}  // namespace fw
