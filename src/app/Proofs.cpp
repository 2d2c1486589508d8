/*
 * Fills a content folder with winning replays, one to a level, and checks that those kept there
 * still win. Making runs the autoplay player on the levels that have no proof, in rounds of more
 * and more seeds, and copies the first winning play's replay into place. Checking starts the
 * game's own binary once per proof, several at a time, and learns each result from the exit status
 * and the last line on standard error. Both count levels from 1 and find a proof by the same path
 * rule.
 */
#include "app/Proofs.h"

// The page neither makes nor checks proofs, and leaves the playtest's code out.
#ifndef __EMSCRIPTEN__
#include <fcntl.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <map>
#include <vector>

#include "platform/OutputFile.h"
#include "platform/StopSignals.h"
#include "platform/Storage.h"
#include "playtest/Playtest.h"
#include "playtest/Runner.h"

namespace fw {
namespace fs = std::filesystem;

namespace {

// The seeds tried for a level, in rounds: most levels win in the first few, and a level none of
// them wins is worth the author's look rather than more plays.
constexpr int kRounds[][2] = {{1, 3}, {4, 12}, {13, 40}};

// Trailing newlines go first, or the search would stop at the final one and return nothing:
// "a\nb\n" gives "b". Text without a newline comes back whole, and empty text stays empty.
std::string LastLine(std::string text) {
  while (!text.empty() && text.back() == '\n') text.pop_back();
  const size_t nl = text.rfind('\n');
  return nl == std::string::npos ? text : text.substr(nl + 1);
}

}  // namespace

// The number is padded to three digits but not cut: 7 gives level-007.replay, 1234 gives
// level-1234.replay.
std::string ProofPath(const std::string& contentDir, int level) {
  char name[32];
  std::snprintf(name, sizeof name, "level-%03d.replay", level);
  return (fs::path(contentDir) / "proofs" / name).string();
}

// Only levels whose proof file is absent are played. An existing file is not opened, so a proof
// that no longer wins has to be removed before a new one is made.
int ProveLevels(const Content& content, const std::string& contentDir, const std::string& contentDigest) {
  auto fail = [](const std::string& why) {
    std::cerr << "fizzwhirl: --prove-levels: " << why << "\n";
    return 2;
  };
  const int count = content.levelDatabase.LevelsCount();
  std::vector<int> missing;
  for (int l = 1; l <= count; ++l)
    if (!Files::Exists(ProofPath(contentDir, l))) missing.push_back(l);
  if (missing.empty()) {
    std::cerr << "proofs: " << contentDir << ": every one of the " << count << " levels has its proof\n";
    return 0;
  }
  const std::string proofs = (fs::path(contentDir) / "proofs").string();
  // Done before the plays, so that a folder that cannot be written ends the command before time
  // goes into them.
  if (Result<void> r = MakeFolder(proofs); !r) return fail(r.Error());
  if (Result<void> r = Files::EnsureWritableDirectory(proofs); !r) return fail(r.Error());
  std::error_code ec;
  const std::string exe = fs::read_symlink("/proc/self/exe", ec).string();
  if (ec) return fail("cannot find the game's own binary: " + ec.message());
  const std::string absoluteContent = fs::absolute(contentDir, ec).string();
  if (ec) return fail(contentDir + ": " + ec.message());
  int made = 0;
  for (const auto& round : kRounds) {
    if (missing.empty()) break;
    std::string scratchTemplate = (fs::temp_directory_path(ec) / "fizzwhirl-prove-XXXXXX").string();
    if (ec || !mkdtemp(scratchTemplate.data()))
      return fail(std::string("cannot make a scratch folder: ") + std::strerror(errno));
    const fs::path scratch = scratchTemplate;
    std::vector<playtest::Play> plays;
    // Two missing levels in the first round make 2 x 3 = 6 plays. A level's plays stand in order
    // of i, which the search for the first win below relies on.
    for (int l : missing)
      for (int i = round[0]; i <= round[1]; ++i) {
        playtest::Play p;
        p.level = l;
        p.seed = Playtest::SeedOf(l, i);
        p.dir = scratch / (std::to_string(l) + "-" + std::to_string(p.seed));
        plays.push_back(p);
      }
    // The outcomes are read from plays below. A nonzero result ends the whole command with that
    // status; proofs written in earlier rounds stay.
    if (const int stopped = playtest::RunPlays(plays, exe, absoluteContent, contentDigest, scratch))
      return stopped;
    std::vector<int> still;
    for (int l : missing) {
      // The first winning seed in order, so that the same content gives the same proof.
      const playtest::Play* win = nullptr;
      for (const playtest::Play& p : plays)
        if (p.level == l && p.outcome == playtest::Outcome::Won) {
          win = &p;
          break;
        }
      if (!win) {
        still.push_back(l);
        continue;
      }
      const auto text = Files::ReadAll((win->dir / "replay.json").string());
      if (!text) {
        fs::remove_all(scratch, ec);
        return fail(text.Error());
      }
      if (Result<void> r = WriteOutputText(ProofPath(contentDir, l), *text); !r) {
        fs::remove_all(scratch, ec);
        return fail(r.Error());
      }
      std::cerr << "proofs: level " << l << ": won on seed " << win->seed << ", " << ProofPath(contentDir, l)
                << "\n";
      ++made;
    }
    fs::remove_all(scratch, ec);
    // Only levels without a win go on: if eight of ten win in the first round, the second makes 2
    // x 9 = 18 plays.
    missing = std::move(still);
  }
  // No win on any of 3 + 9 + 28 = 40 seeds. The index 2 below names the last round, so it must
  // follow a change in the number of rounds.
  for (int l : missing)
    std::cerr << "proofs: level " << l << ": no play of the autoplay player on the first " << kRounds[2][1]
              << " seeds won it; no proof made\n";
  std::cerr << "proofs: " << made << " made; " << missing.size() << " of " << count
            << " levels without a proof\n";
  return missing.empty() ? 0 : 1;
}

int CheckProofs(const Content& content, const std::string& contentDir) {
  auto fail = [](const std::string& why) {
    std::cerr << "fizzwhirl: --check-proofs: " << why << "\n";
    return 2;
  };
  std::error_code ec;
  const std::string exe = fs::read_symlink("/proc/self/exe", ec).string();
  if (ec) return fail("cannot find the game's own binary: " + ec.message());
  std::string dirTemplate = (fs::temp_directory_path(ec) / "fizzwhirl-proofs-XXXXXX").string();
  if (ec || !mkdtemp(dirTemplate.data()))
    return fail(std::string("cannot make a scratch folder: ") + std::strerror(errno));
  struct RemoveAtEnd {
    std::string dir;
    ~RemoveAtEnd() {
      std::error_code e;
      fs::remove_all(dir, e);
    }
  } removeAtEnd{dirTemplate};

  const int count = content.levelDatabase.LevelsCount();
  std::vector<std::string> faults;  // in level order
  // Keyed by level because the processes end in any order, while the report goes by level.
  std::map<int, std::string> verdicts;
  int unplayable = 0;
  struct Running {
    int level;
    pid_t pid;
  };
  std::vector<Running> running;
  const unsigned jobs = Playtest::UsableCpus();
  // Called once the process has ended, so its .err file is complete. An unreadable file gives an
  // empty verdict, which cannot pass as a win even with status 0.
  auto finish = [&](const Running& r, int wait) {
    const auto err = Files::ReadAll((fs::path(dirTemplate) / (std::to_string(r.level) + ".err")).string());
    std::string verdict = LastLine(err ? *err : std::string());
    const int status = WIFEXITED(wait) ? WEXITSTATUS(wait) : 2;
    if (!WIFEXITED(wait)) verdict = "its process ended on signal " + std::to_string(WTERMSIG(wait));
    if (status == 2) ++unplayable;
    // A proof copied under another level's name wins the level it starts on, not this one.
    const std::string wins = "wins level " + std::to_string(r.level);
    // Compares the end of the line with "wins" included, so that "wins level 12" does not pass for
    // level 2.
    const bool itsLevel = verdict.size() >= wins.size() &&
                          verdict.compare(verdict.size() - wins.size(), wins.size(), wins) == 0;
    if (status == 0 && !itsLevel) {
      verdicts[r.level] =
          "level " + std::to_string(r.level) + ": " + verdict + ", not level " + std::to_string(r.level);
      return;
    }
    // The "level " in front is what marks a fault for the loop that gathers them; a win keeps the
    // child's own line, which starts with "proof: ".
    verdicts[r.level] = (status == 0 ? "" : "level " + std::to_string(r.level) + ": ") + verdict;
  };
  // Each pass does one thing: records a missing proof, starts a process, or waits for one to end.
  // After the last level it goes on until running is empty.
  for (int l = 1; l <= count || !running.empty();) {
    if (StopSignals::Requested()) {
      for (const Running& r : running) {
        // Killed and then reaped, so that no child is still writing when removeAtEnd deletes the
        // folder on return.
        kill(r.pid, SIGKILL);
        waitpid(r.pid, nullptr, 0);
      }
      std::cerr << "fizzwhirl: --check-proofs: stopped by " << StopSignals::Name() << "\n";
      return 1;
    }
    if (l <= count && running.size() < jobs) {
      const std::string proof = ProofPath(contentDir, l);
      if (!Files::Exists(proof)) {
        verdicts[l] = "level " + std::to_string(l) + ": has no proof (" + proof +
                      "); make it with fizzwhirl --prove-levels --content " + contentDir;
        ++l;
        continue;
      }
      std::vector<std::string> args = {exe, "--headless", "--proof", proof, "--content", contentDir};
      std::vector<char*> argv;
      for (std::string& a : args) argv.push_back(a.data());
      argv.push_back(nullptr);
      const std::string errPath = (fs::path(dirTemplate) / (std::to_string(l) + ".err")).string();
      std::fflush(nullptr);
      const pid_t pid = fork();
      if (pid < 0) return fail(std::string("cannot start a proof: ") + std::strerror(errno));
      if (pid == 0) {
        const int null = open("/dev/null", O_RDWR);
        const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, 0644);
        // The child leaves by _exit: a return from here would run removeAtEnd and delete the
        // folder the parent still uses.
        if (null < 0 || err < 0) _exit(126);
        dup2(null, 0);
        dup2(null, 1);
        dup2(err, 2);
        execv(argv[0], argv.data());
        _exit(127);
      }
      running.push_back({l, pid});
      ++l;
      continue;
    }
    int wait = 0;
    const pid_t got = ::wait(&wait);
    if (got < 0) {
      // An interrupted wait goes back to the top, where a request to stop is noticed.
      if (errno == EINTR) continue;
      return fail(std::string("lost its proofs' processes: ") + std::strerror(errno));
    }
    for (size_t k = 0; k < running.size(); ++k)
      if (running[k].pid == got) {
        // finish holds a reference into running, so the entry is erased only afterwards.
        finish(running[k], wait);
        running.erase(running.begin() + static_cast<long>(k));
        break;
      }
  }
  for (const auto& [level, verdict] : verdicts)
    if (!verdict.empty() && verdict.rfind("level ", 0) == 0) faults.push_back(verdict);
  for (const std::string& f : faults) std::cerr << "proofs: " << f << "\n";
  // A proof past the last level (levels taken out, or renumbered) proves nothing any more.
  for (fs::directory_iterator it(fs::path(contentDir) / "proofs", ec), end; !ec && it != end;
       it.increment(ec)) {
    const std::string name = it->path().filename().string();
    // The scan alone is too loose: with 50 levels, level-60.replay also reads as 60, but only
    // level-060.replay matches the name ProofPath gives. The notice leaves the result unchanged.
    int n = 0;
    if (std::sscanf(name.c_str(), "level-%d.replay", &n) == 1 && n > count &&
        name == fs::path(ProofPath(contentDir, n)).filename().string())
      std::cerr << "proofs: " << it->path().string() << ": there is no level " << n << " (the content has "
                << count << "); it is not checked\n";
  }
  if (faults.empty()) {
    std::cerr << "proofs: " << contentDir << ": every one of the " << count << " levels won by its proof\n";
    return 0;
  }
  std::cerr << "proofs: " << contentDir << ": " << faults.size() << " of " << count
            << " levels without a winning proof\n";
  // One proof that could not be played outweighs any number that merely lost.
  return unplayable ? 2 : 1;
}

}  // namespace fw
#endif
