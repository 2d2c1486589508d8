#include "playtest/Runner.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#ifdef __linux__
#include <sys/prctl.h>
#endif
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <sstream>
#include <thread>

#include "platform/OutputFile.h"
#include "platform/StopSignals.h"
#include "platform/Storage.h"
#include "platform/StrictJson.h"
#include "playtest/Playtest.h"
#include "playtest/ProgressBar.h"
#include "replay/ReplayFile.h"

namespace fw::playtest {
namespace {

std::string ReadText(const fs::path& p) { return Files::ReadAll(p.string()).ValueOr(std::string()); }

std::string LastLine(const std::string& text) {
  std::istringstream in(text);
  std::string line, last;
  while (std::getline(in, line))
    if (!line.empty()) last = line;
  return last;
}

// Starts one play: a fresh data folder that starts on its level, and the game itself on it.
Result<void> Start(Play& play, const std::string& exe, const std::string& contentDir) {
  std::error_code ec;
  fs::create_directories(play.Data(), ec);
  if (ec) return Fail(play.Data().string() + ": " + ec.message());
  const Json prefs = {{"Level", play.level}};
  if (Result<void> r = Files::WriteAtomic((play.Data() / "preferences.json").string(), prefs.dump()); !r)
    return r;
  std::vector<std::string> args = {exe,
                                   "--headless",
                                   "--autoplay",
                                   "--mute",
                                   "--plays",
                                   "1",
                                   "--seconds",
                                   Fixed(Playtest::kGameSecondsLimit, 0),
                                   "--seed",
                                   std::to_string(play.seed),
                                   "--data-dir",
                                   play.Data().string(),
                                   "--record",
                                   (play.dir / "replay.json").string(),
                                   "--content",
                                   contentDir,
                                   "--playtest-summary",
                                   (play.dir / "play.json").string()};
  if (play.careless) args.push_back("--autoplay-careless");
  args.push_back("--playtest-parent");
  args.push_back(std::to_string(getpid()));
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  const std::string out = (play.dir / "stdout.txt").string(), err = (play.dir / "stderr.txt").string();
  // Spawned rather than forked: a fork copies the whole playtest's memory map for a child that
  // throws it away at once, and that copy, one at a time in this process, held the other plays'
  // places idle. New names in the play's own folder of the scratch folder this run made: made
  // afresh (O_EXCL, no link followed), as every file the game writes. The play ties itself to
  // this process (--playtest-parent), so that it never outlives the playtest.
  // A file action that could not be noted would leave the play writing into this process's
  // own output: then the play is not started at all.
  posix_spawn_file_actions_t files;
  int failed = posix_spawn_file_actions_init(&files);
  if (failed != 0) return Fail(std::string("cannot start a play: ") + std::strerror(failed));
  constexpr int kNew = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW;
  pid_t pid = -1;
  if ((failed = posix_spawn_file_actions_addopen(&files, 0, "/dev/null", O_RDONLY, 0)) == 0 &&
      (failed = posix_spawn_file_actions_addopen(&files, 1, out.c_str(), kNew, 0644)) == 0 &&
      (failed = posix_spawn_file_actions_addopen(&files, 2, err.c_str(), kNew, 0644)) == 0) {
    failed = posix_spawn(&pid, argv[0], &files, nullptr, argv.data(), environ);
  }
  posix_spawn_file_actions_destroy(&files);
  if (failed != 0) return Fail(std::string("cannot start a play: ") + exe + ": " + std::strerror(failed));
  play.pid = pid;
  play.started = SteadyClock::now();
  return {};
}

// A JSON file the playtest reads (a child's summary, a part), through the one reader: its size,
// its nesting and repeated members limited as for the player's files.
Result<Json> ReadJsonFile(const std::string& path) {
  const auto text = Files::ReadAll(path);
  if (!text) return Fail(text.Error());
  auto parsed = ParseStrictJson(*text);
  if (!parsed) return Fail(path + ": " + parsed.Error());
  return std::move(*parsed);
}

Result<PlaySummary> ReadSummaryFile(const std::string& path) {
  auto j = ReadJsonFile(path);
  if (!j) return Fail(j.Error());
  auto s = ReadSummary(*j);
  if (!s) return Fail(path + ": " + s.Error());
  return s;
}

// Reads what a finished child left: its log lines (the game's own LevelCompleted and
// LevelFailed) and its summary.
void Collect(Play& play, int status) {
  const std::string out = ReadText(play.dir / "stdout.txt");
  const bool wonLine = out.find("LevelCompleted : Level : ") != std::string::npos;
  const bool lostLine = out.find("LevelFailed : Level : ") != std::string::npos;
  bool haveSummary = false;
  std::string summaryFault;  // of a summary there that cannot be read
  const std::string summaryPath = (play.dir / "play.json").string();
  if (auto summary = ReadSummaryFile(summaryPath)) {
    play.summary = *summary;
    haveSummary = true;
  } else if (Files::Exists(summaryPath)) {
    summaryFault = summary.Error();
  }
  if (play.killed) {
    play.outcome = Outcome::Hung;
    play.note = "still running after " + Fixed(Playtest::kWallSecondsLimit, 0) + " s of wall time";
  } else if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    play.outcome = Outcome::Crashed;
    const std::string last = LastLine(ReadText(play.dir / "stderr.txt"));
    play.note = WIFSIGNALED(status) ? "killed by signal " + std::to_string(WTERMSIG(status))
                                    : "exit status " + std::to_string(WEXITSTATUS(status));
    if (!last.empty()) play.note += ": " + last;
  } else if (!haveSummary) {
    play.outcome = Outcome::Crashed;
    play.note =
        summaryFault.empty() ? "wrote no summary" : "wrote a summary that cannot be read: " + summaryFault;
  } else if (wonLine && play.summary.won) {
    play.outcome = Outcome::Won;
  } else if (lostLine && play.summary.finished && !play.summary.won) {
    play.outcome = Outcome::Lost;
  } else if (!play.summary.finished && !wonLine && !lostLine) {
    play.outcome = Outcome::Stuck;
  } else {
    play.outcome = Outcome::Crashed;
    play.note = "its log and its summary disagree on the outcome";
  }
}

// The replay of a play: the child's own, or, for a child that crashed or hung before it could
// write one, made here from the events it left beside it, what it logged and the files it left.
// Replaying that one plays up to the crash, or to the play's time limit.
void FindReplay(Play& play, const std::string& contentDigest) {
  const fs::path file = play.dir / "replay.json";
  if (Files::Exists(file.string())) {
    play.replay = true;
    return;
  }
  const auto events = Files::ReadAll((play.dir / "replay.json.events").string());
  if (!events) return;
  ReplayData r;
  r.game = FIZZ_VERSION;
  r.content = contentDigest;
  r.seed = play.seed;
  r.files = {{"preferences.json", Json{{"Level", play.level}}.dump()}};
  r.events = ReadEventLines(*events);
  r.check.frames = FramesWithin(Playtest::kGameSecondsLimit);
  while (!r.events.empty() && r.events.back().frame > r.check.frames) r.events.pop_back();
  std::istringstream out(ReadText(play.dir / "stdout.txt"));
  for (std::string line; std::getline(out, line);) r.check.log.push_back(Fnv1a64(line));
  if (auto files = DigestRunFiles(play.Data().string(), {})) r.check.files = std::move(*files);
  play.replay = static_cast<bool>(WriteOutputText(file.string(), WriteReplay(r)));
}

// A play running, and a descriptor that becomes readable when it ends (-1 where the system
// has none: the playtest then looks every few milliseconds).
struct Running {
  Play* play;
  int fd;
};

int OpenPidFd(pid_t pid) {
#ifdef SYS_pidfd_open
  return static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
#else
  (void)pid;
  return -1;
#endif
}

// Returns once a play may have ended, or after a tenth of a second at the most, so that a stop
// signal and a play past its time are seen soon.
void WaitForAnEnd(const std::vector<Running>& running) {
  std::vector<pollfd> fds;
  fds.reserve(running.size());
  for (const Running& r : running) {
    if (r.fd < 0) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
      return;
    }
    fds.push_back({r.fd, POLLIN, 0});
  }
  if (!fds.empty()) poll(fds.data(), fds.size(), 100);
}

}  // namespace

bool TieToPlaytest(pid_t playtest) {
#ifdef __linux__
  prctl(PR_SET_PDEATHSIG, SIGKILL);
#endif
  // A playtest that ended between starting this play and the line above would not take it along.
  return getppid() == playtest;
}

int RunPlays(std::vector<Play>& plays, const std::string& exe, const std::string& absoluteContent,
             const std::string& contentDigest, const fs::path& scratch) {
  const size_t jobs = Playtest::UsableCpus();
  std::error_code ec;
  ProgressBar progress(plays.size());
  size_t next = 0, done = 0;
  int wins = 0, failed = 0;
  std::vector<Running> running;
  std::vector<std::pair<Play*, int>> ended;  // a play and its wait status
  // The longest plays first, so that the last to end are short ones and no CPU idles long at
  // the end: a play's length follows its level's moves closely. The report keeps the plan's
  // order, whatever order the plays ran in.
  std::vector<Play*> order;
  for (Play& p : plays) order.push_back(&p);
  std::stable_sort(order.begin(), order.end(), [](const Play* a, const Play* b) { return a->moves > b->moves; });
  const auto stopAll = [&] {
    for (Running& r : running) {
      kill(r.play->pid, SIGKILL);
      waitpid(r.play->pid, nullptr, 0);
      if (r.fd >= 0) close(r.fd);
    }
    running.clear();
    fs::remove_all(scratch, ec);
  };
  // Every place left by a play that ended is given to the next play before the one that ended
  // is read, so no CPU waits on this process's reading.
  const auto fill = [&]() -> bool {
    while (running.size() < jobs && next < plays.size()) {
      Play& p = *order[next++];
      if (const Result<void> started = Start(p, exe, absoluteContent); !started) {
        std::cerr << "\nfizzwhirl: --playtest: " << started.Error() << "\n";
        return false;
      }
      running.push_back({&p, OpenPidFd(p.pid)});
    }
    return true;
  };
  progress.Show(0, 0, 0);
  while (done < plays.size()) {
    // A stop signal: the plays still running are ended and waited for, and nothing is left in
    // the temporary folder; the report would be of part of the plan, so none is written.
    if (StopSignals::Requested()) {
      stopAll();
      std::cerr << "\nfizzwhirl: --playtest: stopped by " << StopSignals::Name() << " after " << done
                << " of " << plays.size() << " plays; no report written\n";
      return 1;
    }
    if (!fill()) {
      stopAll();
      return 2;
    }
    WaitForAnEnd(running);
    for (size_t k = 0; k < running.size();) {
      Play& p = *running[k].play;
      int status = 0;
      pid_t got = waitpid(p.pid, &status, WNOHANG);
      if (got == 0 && std::chrono::duration<double>(SteadyClock::now() - p.started).count() >
                          Playtest::kWallSecondsLimit) {
        kill(p.pid, SIGKILL);
        p.killed = true;
        got = waitpid(p.pid, &status, 0);
      }
      if (got == 0) {
        ++k;
        continue;
      }
      if (running[k].fd >= 0) close(running[k].fd);
      ended.emplace_back(&p, status);
      running.erase(running.begin() + static_cast<long>(k));
    }
    if (ended.empty()) continue;
    if (!fill()) {
      stopAll();
      return 2;
    }
    for (auto& [p, status] : ended) {
      Collect(*p, status);
      if (p->outcome != Outcome::Won) FindReplay(*p, contentDigest);
      wins += p->outcome == Outcome::Won;
      failed += p->outcome != Outcome::Won && p->outcome != Outcome::Lost;
      ++done;
    }
    ended.clear();
    progress.Show(done, wins, failed);
  }

  return 0;
}

}  // namespace fw::playtest
