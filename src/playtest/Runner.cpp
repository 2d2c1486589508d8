#include "playtest/Runner.h"

#include <fcntl.h>
#include <signal.h>
#ifdef __linux__
#include <sys/prctl.h>
#endif
#include <sys/wait.h>
#include <unistd.h>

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
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  const std::string out = (play.dir / "stdout.txt").string(), err = (play.dir / "stderr.txt").string();
  std::fflush(nullptr);
  const pid_t parent = getpid();
  const pid_t pid = fork();
  if (pid < 0) return Fail(std::string("cannot start a play: ") + std::strerror(errno));
  if (pid == 0) {
    // A play never outlives the playtest, even one killed outright.
#ifdef __linux__
    prctl(PR_SET_PDEATHSIG, SIGKILL);
#endif
    if (getppid() != parent) _exit(126);
    // New names in the play's own folder of the scratch folder this run made: made afresh
    // (O_EXCL, no link followed), as every file the game writes.
    const int in = open("/dev/null", O_RDONLY);
    const int o = open(out.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    const int e = open(err.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (in < 0 || o < 0 || e < 0) _exit(126);
    dup2(in, 0);
    dup2(o, 1);
    dup2(e, 2);
    execv(argv[0], argv.data());
    _exit(127);
  }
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

}  // namespace

int RunPlays(std::vector<Play>& plays, const std::string& exe, const std::string& absoluteContent,
             const std::string& contentDigest, const fs::path& scratch) {
  const size_t jobs = Playtest::UsableCpus();
  std::error_code ec;
  ProgressBar progress(plays.size());
  size_t next = 0, done = 0;
  int wins = 0, failed = 0;
  std::vector<Play*> running;
  progress.Show(0, 0, 0);
  while (done < plays.size()) {
    // A stop signal: the plays still running are ended and waited for, and nothing is left in
    // the temporary folder; the report would be of part of the plan, so none is written.
    if (StopSignals::Requested()) {
      for (Play* r : running) {
        kill(r->pid, SIGKILL);
        waitpid(r->pid, nullptr, 0);
      }
      fs::remove_all(scratch, ec);
      std::cerr << "\nfizzwhirl: --playtest: stopped by " << StopSignals::Name() << " after " << done
                << " of " << plays.size() << " plays; no report written\n";
      return 1;
    }
    while (running.size() < jobs && next < plays.size()) {
      Play& p = plays[next++];
      if (const Result<void> started = Start(p, exe, absoluteContent); !started) {
        std::cerr << "\nfizzwhirl: --playtest: " << started.Error() << "\n";
        for (Play* r : running) {
          kill(r->pid, SIGKILL);
          waitpid(r->pid, nullptr, 0);
        }
        fs::remove_all(scratch, ec);
        return 2;
      }
      running.push_back(&p);
    }
    bool any = false;
    for (size_t k = 0; k < running.size();) {
      Play& p = *running[k];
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
      Collect(p, status);
      if (p.outcome != Outcome::Won) FindReplay(p, contentDigest);
      wins += p.outcome == Outcome::Won;
      failed += p.outcome != Outcome::Won && p.outcome != Outcome::Lost;
      ++done;
      any = true;
      running.erase(running.begin() + static_cast<long>(k));
    }
    if (any)
      progress.Show(done, wins, failed);
    else
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }

  return 0;
}

}  // namespace fw::playtest
