/*
 * Plays levels many times over in child processes and turns the outcomes into a report, or into a
 * part file when the plays are split into shards. Run first checks the levels, the output paths
 * and the folders it needs, returning 2 with a message if one fails. It then plans the plays,
 * takes its shard of them, lets RunPlays fill in their outcomes, and collects the replays before
 * deleting the scratch folder. A merge request branches off before all of this. The CPU functions
 * stand apart and work out how many processors the process may really use.
 */
#include "playtest/Playtest.h"

#include <sched.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <thread>

#include "platform/OutputFile.h"
#include "platform/Storage.h"
#include "playtest/Plays.h"
#include "playtest/Report.h"
#include "playtest/Runner.h"
#include "playtest/Shards.h"

namespace fw {
namespace fs = std::filesystem;
using namespace playtest;

uint64_t Playtest::SeedOf(int level, int play) {
  // The first kSeedsPerLevel plays of a level get consecutive seeds, and the next level's block
  // begins right after them. Plays beyond that put the level in the upper 32 bits, so play i of
  // level 3 gets 3 * 2^32 + i.
  const auto l = static_cast<uint64_t>(level), i = static_cast<uint64_t>(play);
  return i <= kSeedsPerLevel ? kSeedsPerLevel * l + i : (l << 32) + i;
}

unsigned Playtest::CpusUnderQuota(const std::string& cpuMax, unsigned cpus) {
  std::istringstream in(cpuMax);
  std::string quota;
  long long period = 0;
  // The quota is read as text because it may be the word "max". Empty or malformed input also
  // leaves the count as it was.
  if (!(in >> quota >> period) || period <= 0 || quota == "max") return cpus;
  char* end = nullptr;
  const long long q = std::strtoll(quota.c_str(), &end, 10);
  if (end == quota.c_str() || *end != '\0' || q <= 0) return cpus;  // v1's -1: no quota
  // Rounded up, so a part of a processor counts as one: "150000 100000" allows 2. The result never
  // exceeds cpus, which must be at least 1 for the clamp to hold.
  const long long allowed = (q + period - 1) / period;
  return static_cast<unsigned>(std::clamp<long long>(allowed, 1, cpus));
}

unsigned Playtest::UsableCpus() {
  // hardware_concurrency may return 0 when the number is unknown.
  unsigned cpus = std::max(1u, std::thread::hardware_concurrency());
#ifndef __EMSCRIPTEN__
  // The page has no affinity to ask about (nor child processes to play in).
  cpu_set_t set;
  if (sched_getaffinity(0, sizeof set, &set) == 0) cpus = std::max(1, CPU_COUNT(&set));
#endif
  // A file that cannot be opened gives an empty string, which the callers take as no quota.
  auto read = [](const std::string& path) {
    std::ifstream f(path);
    std::string text;
    std::getline(f, text);
    return text;
  };
  // cgroup v2: the process's own group and every group above it may each set a quota.
  std::ifstream groups("/proc/self/cgroup");
  for (std::string line; std::getline(groups, line);) {
    // For "0::/a/b" the walk reads cpu.max in /sys/fs/cgroup/a/b, then in a, then in the root.
    // relative_path drops the leading slash, since joining an absolute path would replace the
    // cgroup folder instead of extending it.
    if (line.rfind("0::", 0) == 0) {
      for (fs::path at = fs::path("/sys/fs/cgroup") / fs::path(line.substr(3)).relative_path();;
           at = at.parent_path()) {
        // Each quota can only lower the count, so the tightest group decides.
        if (const std::string max = read((at / "cpu.max").string()); !max.empty())
          cpus = CpusUnderQuota(max, cpus);
        // The second test ends the walk at "/", whose parent is itself.
        if (at == "/sys/fs/cgroup" || !at.has_relative_path()) break;
      }
    }
  }
  // cgroup v1, as a container sees its own group.
  const std::string quota = read("/sys/fs/cgroup/cpu/cpu.cfs_quota_us"),
                    period = read("/sys/fs/cgroup/cpu/cpu.cfs_period_us");
  // The two v1 files are joined into the "quota period" form of v2, so one parser serves both.
  if (!quota.empty() && !period.empty()) cpus = CpusUnderQuota(quota + " " + period, cpus);
  return cpus;
}

int Playtest::Run(const PlaytestRequest& request, const Content& content, const std::string& contentDir,
                  const std::string& assetsDir) {
  if (!request.mergeDirs.empty()) return Merge(request, content, assetsDir);
  const int count = content.levelDatabase.LevelsCount();
  std::vector<int> levels = request.levels;
  for (int l : levels)
    if (l > count) {
      std::cerr << "fizzwhirl: --playtest-levels: there is no level " << l << " (the content has " << count
                << ")\n";
      return 2;
    }
  if (levels.empty())
    for (int l = 1; l <= count; ++l) levels.push_back(l);
  // A request for levels 5, 3, 5 becomes 3, 5: no level is played twice, and the plan is the same
  // whatever order the levels were given in, which shards rely on to divide it.
  std::sort(levels.begin(), levels.end());
  levels.erase(std::unique(levels.begin(), levels.end()), levels.end());
  if (const Result<void> r = MakeFolder(request.outDir); !r) {
    std::cerr << "fizzwhirl: --playtest-out: " << r.Error() << "\n";
    return 2;
  }
  if (Result<void> r = Files::EnsureWritableDirectory(request.outDir); !r) {
    std::cerr << "fizzwhirl: --playtest-out: " << r.Error() << "\n";
    return 2;
  }
  const fs::path out = request.outDir;
  // Refused before the plays, which take minutes, rather than after them.
  std::vector<std::string> outputs = {"playtest.md", "playtest.png"};
  if (request.shards > 1) outputs = {PartName(request.shard, request.shards)};
  for (const std::string& name : outputs)
    if (const Result<void> r = CheckOutputFile((out / name).string()); !r) {
      std::cerr << "fizzwhirl: --playtest-out: " << r.Error() << "\n";
      return 2;
    }
  if (const Result<void> r = CheckReplayFolder(out); !r) {
    std::cerr << "fizzwhirl: --playtest-out: " << r.Error() << "\n";
    return 2;
  }
  std::error_code ec;
  // The link leads to the binary now running, so the children play the same build as the parent.
  const std::string exe = fs::read_symlink("/proc/self/exe", ec).string();
  if (ec) {
    std::cerr << "fizzwhirl: --playtest: cannot find the game's own binary: " << ec.message() << "\n";
    return 2;
  }
  const fs::path temp = fs::temp_directory_path(ec);
  if (ec) {
    std::cerr << "fizzwhirl: --playtest: no folder for temporary files: " << ec.message() << "\n";
    return 2;
  }
  const std::string absoluteContent = fs::absolute(contentDir, ec).string();
  if (ec) {
    std::cerr << "fizzwhirl: --playtest: " << contentDir << ": " << ec.message() << "\n";
    return 2;
  }
  std::string scratchTemplate = (temp / "fizzwhirl-playtest-XXXXXX").string();
  // mkdtemp writes the chosen name over the X's in place, so afterwards the string holds the real
  // folder.
  if (!mkdtemp(scratchTemplate.data())) {
    std::cerr << "fizzwhirl: --playtest: cannot make a scratch folder in " << temp.string() << ": "
              << std::strerror(errno) << "\n";
    return 2;
  }
  const fs::path scratch = scratchTemplate;

  // The whole plan is made first and then divided, so shards started separately with the same
  // request work from the same list. A contract request leaves the careless player out.
  std::vector<Play> plays =
      ShardOf(Plan(levels, request.playsPerLevel, !request.contract), request.shard, request.shards);
  for (Play& p : plays) {
    // The careless player uses the same level and seed, so only the suffix keeps the two folders
    // apart.
    p.dir =
        scratch / (std::to_string(p.level) + "-" + std::to_string(p.seed) + (p.careless ? "-careless" : ""));
    if (const LevelData* level = content.levelDatabase.GetLevel(p.level)) p.moves = level->moves;
  }
  // A nonzero code from the runner ends the run here, with neither a report nor a part written.
  if (const int stopped = RunPlays(plays, exe, absoluteContent, request.contentDigest, scratch))
    return stopped;

  // Replays are read into memory because their files vanish with the scratch folder below. One
  // that cannot be read is left out.
  std::map<std::string, std::string> replays;
  for (const Play& p : plays)
    if (p.replay)
      if (auto text = Files::ReadAll((p.dir / "replay.json").string())) replays[ReplayName(p)] = *text;
  // The error code is not looked at: a leftover folder does not fail a finished run.
  fs::remove_all(scratch, ec);

  // The part flag asks for a part file even when there is just one shard.
  if (!request.part && request.shards == 1)
    return WriteReport(request, levels, plays, replays, content, assetsDir);
  // A shard keeps every replay of a play not won: whether its level fails is known only once
  // the shards are merged.
  const std::string part = (out / PartName(request.shard, request.shards)).string();
  if (Result<void> r = WriteOutputText(part, PartText(request, levels, plays)); !r) {
    std::cerr << "fizzwhirl: --playtest-out: " << r.Error() << "\n";
    return 2;
  }
  if (const Result<void> written = WriteReplays(out, replays); !written) {
    std::cerr << "fizzwhirl: --playtest-out: " << written.Error() << "\n";
    return 2;
  }
  // The count is for the message only; a shard returns 0 however many plays were lost.
  const auto wins =
      std::count_if(plays.begin(), plays.end(), [](const Play& p) { return p.outcome == Outcome::Won; });
  std::cerr << "playtest: shard " << request.shard << " of " << request.shards << ": " << wins << " of "
            << plays.size() << " plays won; part in " << part << "\n";
  return 0;
}

}  // namespace fw
