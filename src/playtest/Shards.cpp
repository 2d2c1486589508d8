/*
 * Splits a playtest's plan over several shards and joins their results again. A shard takes its
 * plays with ShardOf and turns the results into JSON with PartText; Merge later finds those files
 * by name, has ReadPart check each one, and looks up every play of a rebuilt plan in the part that
 * should hold it. The two sides share one rule, that the play at index i belongs to shard i % N +
 * 1, and ShardOf, SharePlays and Merge must keep to it together. Likewise the member names in
 * PartText and ReadPart must change together, with the format number.
 */
#include "playtest/Shards.h"

#include <algorithm>
#include <iostream>
#include <map>
#include <tuple>

#include "platform/Json.h"
#include "platform/OutputFile.h"
#include "platform/Storage.h"
#include "platform/StrictJson.h"
#include "playtest/Report.h"
#include "progress/UserDataController.h"

namespace fw::playtest {
namespace {

// PartText writes this number and ReadPart takes no other, so raising it turns away parts written
// before the change.
constexpr int kPartFormat = 1;

// One part file after its checks. Its levels are strictly ascending, and byPlay has exactly one
// entry for each element of plays.
struct Part {
  std::string path;
  int shard = 0, shards = 0, playsPerLevel = 0;
  std::vector<int> levels;
  std::vector<Play> plays;
  // Holds indexes, not pointers, so the entries stay right while plays grows and when the Part is
  // moved into Merge's list.
  std::map<std::tuple<int, uint64_t, bool>, size_t> byPlay;  // (level, seed, careless) -> index in plays
  fs::path replays;                                          // the part's playtest-replays folder
};

// The plays of the plan that shard k of n plays: every n-th from the k-th on.
uint64_t SharePlays(uint64_t total, int shard, int shards) {
  // With 10 plays and 3 shards, shard 1 gets (10 - 0 - 1) / 3 + 1 = 4, shards 2 and 3 get 3 each,
  // 10 together. The test below comes first because the subtraction is unsigned: with 2 plays,
  // shard 3 would wrap round instead of getting 0.
  const auto before = static_cast<uint64_t>(shard - 1);
  return total > before ? (total - before - 1) / static_cast<uint64_t>(shards) + 1 : 0;
}

// A part as --playtest-shard writes it, read through the one reader, each count checked against
// what a playtest can ask for before anything is sized by it, and each play one of the shard's
// share of the plan, once.
Result<Part> ReadPart(const fs::path& path, const std::string& contentDigest) {
  const std::string name = path.string();
  auto bad = [&](const std::string& why) { return Fail(name + ": not a playtest part (" + why + ")"); };
  const auto text = Files::ReadAll(name);
  if (!text) return Fail(text.Error());
  auto parsed = ParseStrictJson(*text);
  if (!parsed) return bad(parsed.Error());
  const Json& j = *parsed;
  if (!j.is_object()) return bad("not a JSON object");
  // Presence is settled here for the whole top level, because operator[] on a const Json must not
  // be asked for a missing key.
  for (const char* key : {"format", "game", "content", "shard", "playsPerLevel", "levels", "plays"})
    if (!j.contains(key)) return bad(std::string("the member \"") + key + "\" is missing");
  long long whole = 0;
  // Lower and upper bound are the same, so this range check is a test for equality.
  if (!ReadWhole(j["format"], kPartFormat, kPartFormat, whole))
    return Fail(name + ": a part of another format");
  if (!j["game"].is_string() || !j["content"].is_string())
    return bad("\"game\" or \"content\" is not a string");
  const std::string game = ClipText(j["game"].get<std::string>()),
                    content = ClipText(j["content"].get<std::string>());
  // Plays of another game version or other content would be counted in one report as if they were
  // alike, so both must match exactly.
  if (game != FIZZ_VERSION)
    return Fail(name + ": played by Fizzwhirl " + game + ", and this is Fizzwhirl " + FIZZ_VERSION);
  if (content != contentDigest)
    return Fail(name + ": played on other content (digest " + content + ", this content " + contentDigest +
                ")");
  Part part;
  part.path = name;
  part.replays = path.parent_path() / kReplayFolder;
  const Json& shard = j["shard"];
  // N is read before K, since N is the upper bound K is checked against.
  long long k = 0, n = 0, perLevel = 0;
  if (!shard.is_array() || shard.size() != 2 || !ReadWhole(shard[1], 1, Playtest::kMaxShards, n) ||
      !ReadWhole(shard[0], 1, n, k))
    return bad("\"shard\" is not [K, N] with 1 <= K <= N <= " + std::to_string(Playtest::kMaxShards));
  if (!ReadWhole(j["playsPerLevel"], 1, Playtest::kMaxPlaysPerLevel, perLevel))
    return bad("\"playsPerLevel\" is not a whole number from 1 to " +
               std::to_string(Playtest::kMaxPlaysPerLevel));
  part.shard = static_cast<int>(k);
  part.shards = static_cast<int>(n);
  part.playsPerLevel = static_cast<int>(perLevel);
  const Json& levels = j["levels"];
  if (!levels.is_array()) return bad("\"levels\" is not an array");
  // A playtest plays at least one level, each once, in order.
  if (levels.empty()) return bad("it lists no levels");
  for (size_t i = 0; i < levels.size(); ++i) {
    // Starts from 0, which lets level 1 through as the first. The strict rise also rules out
    // repeats, and the binary search below depends on it.
    const long long previous = part.levels.empty() ? 0 : part.levels.back();
    if (!ReadWhole(levels[i], 1, UserDataController::kMaxLevel, whole))
      return bad("levels[" + std::to_string(i) + "] is not a level number from 1 to " +
                 std::to_string(UserDataController::kMaxLevel));
    if (whole <= previous)
      return bad("levels[" + std::to_string(i) + "] is " + std::to_string(whole) +
                 ", not above the level before it");
    part.levels.push_back(static_cast<int>(whole));
  }
  const Json& plays = j["plays"];
  if (!plays.is_array()) return bad("\"plays\" is not an array");
  // The 2 stands for the careful and the careless player. Three levels at 10 plays each make 60,
  // of which shard 2 of 7 must hold (60 - 1 - 1) / 7 + 1 = 9. Only after the file's count agrees
  // is room reserved for it.
  const uint64_t total =
      2 * static_cast<uint64_t>(part.levels.size()) * static_cast<uint64_t>(part.playsPerLevel);
  const uint64_t share = SharePlays(total, part.shard, part.shards);
  if (plays.size() != share)
    return bad("it holds " + std::to_string(plays.size()) + " plays, and shard " + std::to_string(k) +
               " of " + std::to_string(n) + " of " + std::to_string(part.levels.size()) + " levels played " +
               std::to_string(perLevel) + " times by each player plays " + std::to_string(share));
  part.plays.reserve(plays.size());
  for (size_t i = 0; i < plays.size(); ++i) {
    const Json& e = plays[i];
    const std::string where = "plays[" + std::to_string(i) + "]";
    if (!e.is_object()) return bad(where + " is not an object");
    Play p;
    if (!e.contains("level") || !ReadWhole(e["level"], 1, UserDataController::kMaxLevel, whole) ||
        !std::binary_search(part.levels.begin(), part.levels.end(), static_cast<int>(whole)))
      return bad(where + ".level is not one of the part's levels");
    p.level = static_cast<int>(whole);
    // One of the level's seeds (SeedOf): its first thousand plays after 1000 L, the rest after
    // 2^32 L.
    const auto plays = static_cast<uint64_t>(part.playsPerLevel);
    const auto l = static_cast<uint64_t>(p.level);
    // A missing, negative or fractional seed becomes 0, which lies in neither range below because
    // levels start at 1, so it ends in the same message as a wrong seed.
    const auto seed = e.contains("seed") && e["seed"].is_number_unsigned() ? e["seed"].get<uint64_t>() : 0;
    // For level 3 with 1200 plays, the early seeds are 3001 to 4000 and the late ones 3 * 2^32 +
    // 1001 to 3 * 2^32 + 1200. With 1000 plays or fewer there are no late seeds.
    const bool early = seed > Playtest::kSeedsPerLevel * l &&
                       seed <= Playtest::kSeedsPerLevel * l + std::min(plays, Playtest::kSeedsPerLevel);
    const bool late = plays > Playtest::kSeedsPerLevel && seed > (l << 32) + Playtest::kSeedsPerLevel &&
                      seed <= (l << 32) + plays;
    if (!early && !late)
      return bad(where + ".seed is not the seed of a play of level " + std::to_string(p.level));
    p.seed = e["seed"].get<uint64_t>();
    if (!e.contains("careless") || !e["careless"].is_boolean())
      return bad(where + ".careless is not true or false");
    p.careless = e["careless"].get<bool>();
    // Both players play every seed, so a play is its level, its seed and its player.
    if (!part.byPlay.emplace(std::make_tuple(p.level, p.seed, p.careless), part.plays.size()).second)
      return bad(where + " repeats the play of level " + std::to_string(p.level) + " with the seed " +
                 std::to_string(p.seed) + (p.careless ? " by the careless player" : ""));
    if (!e.contains("outcome") || !e["outcome"].is_string() ||
        !OutcomeByName(e["outcome"].get<std::string>(), p.outcome))
      return Fail(name + ": a play of no known outcome");
    if (!e.contains("note") || !e["note"].is_string()) return bad(where + ".note is not a string");
    p.note = ClipText(e["note"].get<std::string>(), 400);
    if (!e.contains("replay") || !e["replay"].is_boolean())
      return bad(where + ".replay is not true or false");
    p.replay = e["replay"].get<bool>();
    // The summary's members lie flat in the play's own object, beside its level and seed, so the
    // whole element is handed over.
    auto summary = ReadSummary(e);
    if (!summary) return bad(where + ": " + summary.Error());
    p.summary = *summary;
    // Lands at the index byPlay was given above. A failure in between returns from the function,
    // so no entry is left pointing past the end.
    part.plays.push_back(std::move(p));
  }
  return part;
}

}  // namespace

// Merge searches for this prefix and extension, so they must change together. The numbers are not
// padded, and Merge goes by the shard number inside the file, not by the name.
std::string PartName(int shard, int shards) {
  return "playtest-part-" + std::to_string(shard) + "-of-" + std::to_string(shards) + ".json";
}

// A shard plays every shards-th play of the whole plan, so the shards share the levels evenly.
std::vector<Play> ShardOf(const std::vector<Play>& all, int shard, int shards) {
  std::vector<Play> plays;
  // Indexes count from 0 and shards from 1: of 7 plays, shard 2 of 3 takes those at 1 and 4. The
  // number of shards must be at least 1.
  for (size_t i = 0; i < all.size(); ++i)
    if (static_cast<int>(i % static_cast<size_t>(shards)) == shard - 1) plays.push_back(all[i]);
  return plays;
}

std::string PartText(const PlaytestRequest& request, const std::vector<int>& levels,
                     const std::vector<Play>& plays) {
  // Made an array from the start, so a shard with no plays writes an empty list, which ReadPart
  // accepts when its share is 0, and not a null, which it refuses.
  Json list = Json::array();
  for (const Play& p : plays)
    list.push_back({{"level", p.level},
                    {"seed", p.seed},
                    {"careless", p.careless},
                    {"outcome", OutcomeName(p.outcome)},
                    {"note", p.note},
                    {"replay", p.replay},
                    {"finished", p.summary.finished},
                    {"won", p.summary.won},
                    {"movesLeft", p.summary.movesLeft},
                    {"goalProgress", p.summary.goalProgress},
                    {"seconds", p.summary.seconds},
                    {"reshuffles", p.summary.reshuffles},
                    {"stars", p.summary.stars}});
  // The shard pair becomes a JSON array of two numbers, because a braced list turns into an object
  // only when its elements are pairs led by a string.
  const Json j = {{"format", kPartFormat},
                  {"game", FIZZ_VERSION},
                  {"content", request.contentDigest},
                  {"shard", {request.shard, request.shards}},
                  {"playsPerLevel", request.playsPerLevel},
                  {"levels", levels},
                  {"plays", std::move(list)}};
  return j.dump(1) + "\n";
}

// Returns 2 with a message at the first fault, otherwise what WriteReport returns. The parts are
// read and matched in full before the output folder is touched.
int Merge(const PlaytestRequest& request, const Content& content, const std::string& assetsDir) {
  auto fail = [](const std::string& why) {
    std::cerr << "fizzwhirl: --playtest-merge: " << why << "\n";
    return 2;
  };
  std::vector<Part> parts;
  for (const std::string& dir : request.mergeDirs) {
    // With the error code, a folder that cannot be opened gives an empty walk and a message below
    // instead of an exception.
    std::error_code ec;
    std::vector<fs::path> found;
    for (const auto& e : fs::directory_iterator(dir, ec)) {
      const std::string name = e.path().filename().string();
      if (name.rfind("playtest-part-", 0) == 0 && e.path().extension() == ".json") found.push_back(e.path());
    }
    if (ec) return fail(dir + ": " + ec.message());
    if (found.empty()) return fail(dir + ": holds no playtest-part-*.json (made by --playtest-shard)");
    // Directory order is unspecified; sorting fixes which part comes first and which fault is
    // reported.
    std::sort(found.begin(), found.end());
    for (const fs::path& f : found) {
      auto part = ReadPart(f, request.contentDigest);
      if (!part) return fail(part.Error());
      parts.push_back(std::move(*part));
    }
  }
  // A folder without parts has already ended the merge, so one named folder is enough for a first
  // part to exist. From here on parts must not grow, as this reference and the pointers in byShard
  // point into it.
  const Part& first = parts.front();
  // Kept by shard number: the parts say how many shards there are, and nothing is sized by that.
  std::map<int, const Part*> byShard;
  for (const Part& p : parts) {
    if (p.shards != first.shards || p.playsPerLevel != first.playsPerLevel || p.levels != first.levels)
      return fail(p.path + ": a shard of another playtest than " + first.path);
    if (const auto other = byShard.find(p.shard); other != byShard.end())
      return fail(p.path + " and " + other->second->path + " are both shard " + std::to_string(p.shard));
    byShard[p.shard] = &p;
  }
  // The shard numbers are distinct and lie between 1 and the common N, so N entries mean none is
  // missing.
  if (static_cast<int>(byShard.size()) != first.shards) {
    // The map is walked in ascending order to the first gap: shards 1, 2 and 4 of 4 stop at 4 with
    // missing at 3. Without a gap it ends one past the last shard held.
    int missing = 1;
    for (const auto& [k, part] : byShard) {
      if (k != missing) break;
      ++missing;
    }
    return fail("shard " + std::to_string(missing) + " of " + std::to_string(first.shards) + " is missing");
  }
  // ReadPart only held the levels to the general maximum; this content may have fewer.
  const int count = content.levelDatabase.LevelsCount();
  for (int l : first.levels)
    if (l < 1 || l > count)
      return fail(first.path + ": level " + std::to_string(l) + " is not in this content");

  // The plan is built anew from the parts' own levels and count, and its order decides both the
  // report's order and which shard owes which play.
  std::vector<Play> plays = Plan(first.levels, first.playsPerLevel);
  std::map<std::string, std::string> replays;
  for (size_t i = 0; i < plays.size(); ++i) {
    // The reverse of ShardOf: index 4 with 3 shards is 4 % 3 + 1, shard 2. The lookup goes by
    // level, seed and player, so the order of plays within a part does not matter.
    const Part& part = *byShard.at(static_cast<int>(i % static_cast<size_t>(first.shards)) + 1);
    const auto found = part.byPlay.find({plays[i].level, plays[i].seed, plays[i].careless});
    if (found == part.byPlay.end())
      return fail(part.path + ": holds no play of level " + std::to_string(plays[i].level) +
                  " with the seed " + std::to_string(plays[i].seed));
    // Replaces the whole entry, so only what ReadPart filled in remains. A replay that cannot be
    // read is left out of replays without stopping the merge.
    plays[i] = part.plays[found->second];
    if (plays[i].replay)
      if (auto text = Files::ReadAll((part.replays / ReplayName(plays[i])).string()))
        replays[ReplayName(plays[i])] = *text;
  }
  // The loop above shows that the plan is covered; equal totals show that the parts hold nothing
  // beyond it.
  size_t held = 0;
  for (const Part& p : parts) held += p.plays.size();
  if (held != plays.size())
    return fail("the parts hold " + std::to_string(held) + " plays, and the playtest has " +
                std::to_string(plays.size()));
  // The count of plays comes from the parts, not from the merge's own request.
  PlaytestRequest merged = request;
  merged.playsPerLevel = first.playsPerLevel;
  // The folder comes first, since the checks that follow are on paths inside it.
  if (const Result<void> r = MakeFolder(merged.outDir); !r) return fail(r.Error());
  for (const char* name : {"playtest.md", "playtest.png"})
    if (const Result<void> r = CheckOutputFile((fs::path(merged.outDir) / name).string()); !r)
      return fail(r.Error());
  if (const Result<void> r = CheckReplayFolder(merged.outDir); !r) return fail(r.Error());
  return WriteReport(merged, first.levels, plays, replays, content, assetsDir);
}

}  // namespace fw::playtest
