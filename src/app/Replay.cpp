#include "app/Replay.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iostream>

#include "app/App.h"
#include "core/SessionStats.h"
#include "platform/Engine.h"
#include "platform/Input.h"
#include "platform/Json.h"
#include "platform/Log.h"
#include "platform/OutputFile.h"
#include "platform/Page.h"
#include "platform/StopSignals.h"
#include "platform/Storage.h"
#include "platform/Time.h"
#include "replay/ChallengeLink.h"
#include "ui/SharePlay.h"

namespace fw {
namespace fs = std::filesystem;

namespace {

void PrintLine(std::string_view line) {
  std::fwrite(line.data(), 1, line.size(), stdout);
  std::fputc('\n', stdout);
}

// What a replay being played shares with the run loop.
struct Playback {
  bool active = false;
  bool window = false;
  bool paused = false;
  uint64_t lastFrame = 0;
  // The log compared line by line as it comes, so a long replay keeps no text of its own.
  const std::vector<uint64_t>* expected = nullptr;
  size_t lines = 0;
  size_t firstDifference = SIZE_MAX;
  std::string differingLine;
  // Kept here, not on the stack: in the browser the run's frames outlive the call that began it.
  std::string path;
  std::string dataDir;
  std::map<std::string, int64_t> growingEnds;  // where the files that grow with play ended at the start
  ReplayData replay;
  // A level's proof (--proof): judged by whether it wins its level, not by every line and file,
  // so that it outlives changes of the content and of the game that leave its play a win.
  bool proof = false;
  std::string winLine;  // "LevelCompleted : Level : Level<n>", n the level it starts on
  bool won = false;
  // A challenge link is checked by its claim: it keeps no log or files of its own.
  bool challenge = false;
  ChallengeClaim claim;
};
Playback& P() {
  static Playback p;
  return p;
}

std::string Quoted(const std::string& s) { return "'" + s + "'"; }

// What differs between the player files a run left and the ones the replay recorded.
std::string FilesDifference(const std::map<std::string, uint64_t>& got,
                            const std::map<std::string, uint64_t>& want) {
  for (const auto& [name, digest] : want) {
    const auto it = got.find(name);
    if (it == got.end()) return name + " was not written";
    if (it->second != digest) return name + " differs";
  }
  for (const auto& [name, digest] : got)
    if (!want.count(name)) return name + " was written, and the recorded run left none";
  return {};
}

}  // namespace

// ---------------------------------------------------------------- recording

Result<void> ReplayRecorder::Begin(const Options& options, const std::string& contentDir, uint64_t seed) {
  path_ = options.record;
  // Refused now rather than after the play.
  if (const Result<void> r = CheckOutputFile(path_); !r) return Fail(r.Error());
  auto digest = ContentDigest(contentDir);
  if (!digest) return Fail(digest.Error());
  auto files = ReadPlayerFiles(options.dataDir);
  if (!files) return Fail(files.Error());
  growingEnds_ = GrowingFileEnds(options.dataDir);
  replay_ = {};
  replay_.game = FIZZ_VERSION;
  replay_.content = *digest;
  replay_.seed = seed;
  replay_.width = options.width;
  replay_.height = options.height;
  replay_.files = std::move(*files);
  // Made like every file the game writes, so that nothing standing at the name is written through.
  auto events = OpenOutputFile(path_ + ".events");
  if (!events) return Fail(events.Error());
  events_ = *events;
  Log::SetSink([this](std::string_view line) {
    PrintLine(line);
    // A run that crashes keeps its log up to the crash, for the replay made of what it left.
    std::fflush(stdout);
    replay_.check.log.push_back(Fnv1a64(line));
  });
  Pointer::SetObserver([this](const PointerTransition& t) {
    replay_.events.push_back({t.frame, t.down, t.screen.x, t.screen.y});
    const std::string line = EventLine(replay_.events.back());
    std::fwrite(line.data(), 1, line.size(), events_);
    std::fflush(events_);  // a crash a moment later still leaves this one
  });
  // The focus is kept too: the game reports the app coming back to the foreground, and a
  // recorded run must report what the same run unrecorded does.
  Engine::SetFocusObserver([this](const Engine::FocusChange& f) {
    replay_.focus.push_back({f.frame, f.focused});
  });
  return {};
}

ReplayRecorder::~ReplayRecorder() {
  if (!events_) return;
  // The run returned before its end (it could not open its window): nothing to keep. Only a
  // crash, which runs no destructor, leaves the events file.
  std::fclose(events_);
  Files::Delete(path_ + ".events");
  Log::SetSink(nullptr);
  Pointer::SetObserver(nullptr);
  Engine::SetFocusObserver(nullptr);
}

Result<void> ReplayRecorder::Finish(const std::string& dataDir) {
  Log::SetSink(nullptr);
  Pointer::SetObserver(nullptr);
  Engine::SetFocusObserver(nullptr);
  replay_.check.frames = Time::frameCount;
  std::fclose(events_);
  events_ = nullptr;
  auto digests = DigestRunFiles(dataDir, growingEnds_);
  if (!digests) return Fail(digests.Error());
  replay_.check.files = std::move(*digests);
  if (Result<void> r = WriteOutputText(path_, WriteReplay(replay_)); !r) return Fail(r.Error());
  Files::Delete(path_ + ".events");
  return {};
}

Result<void> ReplayRecorder::SaveNow(const std::string& dataDir) {
  if (!events_) return Fail(path_ + ": not recording");
  ReplayData now = replay_;
  now.check.frames = Time::frameCount;
  // Checked as Finish checks: the files that grow with play by what this run added to them.
  auto digests = DigestRunFiles(dataDir, growingEnds_);
  if (!digests) return Fail(digests.Error());
  now.check.files = std::move(*digests);
  if (Result<void> r = WriteOutputText(path_, WriteReplay(now)); !r) return Fail(r.Error());
  Page::ReplaySaved(path_);
  return {};
}

Result<std::string> ReplayRecorder::ChallengeOfLastWin() const {
  if (!events_)
    return Fail(
        "this run is no longer recorded (the window changed size), so its play cannot be given again");
  const SessionWin& win = SessionStats::Get().lastWin;
  if (win.frame == 0) return Fail("no play was won yet");
  std::string payload = EncodeChallengeOfWin(replay_, {win.level, win.movesLeft, win.stars, win.frame});
  if (payload.size() > ChallengeLimits::kMaxShareBytes)
    return Fail("this run is too long for a link (" + std::to_string(payload.size()) +
                " bytes, and a link holds " + std::to_string(ChallengeLimits::kMaxShareBytes) +
                "); its replay file holds the play");
  return payload;
}

namespace {
// The desktop's share: the link printed, and written beside the replay. The page shows its own.
#ifndef __EMSCRIPTEN__
void ShareOnDesktop(const ReplayRecorder& recorder, const Options& options) {
  auto payload = recorder.ChallengeOfLastWin();
  if (!payload) {
    std::cerr << "share: " << payload.Error() << "\n";
    return;
  }
  const std::string link = options.sharePage + "?challenge=" + *payload;
  std::cout << "share: " << link << std::endl;
  std::string file = options.record;
  if (file.size() > 5 && file.compare(file.size() - 5, 5, ".json") == 0) file.resize(file.size() - 5);
  file += "-level-" + std::to_string(SessionStats::Get().lastWin.level) + ".link";
  if (Result<void> r = WriteOutputText(file, link + "\n"); !r)
    std::cerr << "share: " << r.Error() << "\n";
  else
    std::cerr << "share: the link is in " << file << "\n";
}
#endif
}  // namespace

void OfferShare(ReplayRecorder& recorder, const Options& options) {
#ifdef __EMSCRIPTEN__
  (void)options;
  SharePlay::SetHandler([&recorder] { return recorder.Recording(); },
                        [&recorder] {
                          auto payload = recorder.ChallengeOfLastWin();
                          Page::ShareChallenge(payload ? *payload : std::string(),
                                               payload ? std::string() : payload.Error());
                        });
#else
  SharePlay::SetHandler([&recorder] { return recorder.Recording(); },
                        [&recorder, options] { ShareOnDesktop(recorder, options); });
#endif
}

void WithdrawShare() { SharePlay::SetHandler(nullptr, nullptr); }

void ReplayRecorder::Stop() {
  if (!events_) return;
  Log::SetSink(nullptr);
  Pointer::SetObserver(nullptr);
  Engine::SetFocusObserver(nullptr);
  std::fclose(events_);
  events_ = nullptr;
  Files::Delete(path_ + ".events");
}

// ---------------------------------------------------------------- playback

bool ReplayPlayback::Active() { return P().active; }
bool ReplayPlayback::Ended() { return P().active && Time::frameCount >= P().lastFrame; }

double ReplayPlayback::Speed() {
  Playback& p = P();
  if (!p.active || !p.window) return 1;
  if (Keyboard::TakePress(Key::Space)) p.paused = !p.paused;
  if (p.paused) return 0;
  // A link is shown at speed: the result is what it is for.
  const double pace = p.challenge ? 4 : 1;
  return Keyboard::Held(Key::F) || Keyboard::Held(Key::Tab) ? 4 * pace : pace;
}

bool ReplayPlayback::TakeStep() {
  Playback& p = P();
  if (!p.active || !p.window) return false;
  // Both keys are taken, so a press of either is not left for a later frame.
  const bool period = Keyboard::TakePress(Key::Period);
  const bool right = Keyboard::TakePress(Key::Right);
  const bool step = period || right;
  if (step) p.paused = true;  // stepping is for looking closely: the play holds after it
  return step;
}

int ReplayPlayback::Run(const Options& options, const std::string& contentDir) {
  Playback& p = P();
  p = {};
  p.proof = !options.proof.empty();
  p.path = p.proof ? options.proof : options.replay;
  const std::string& path = p.path;
  const char* option = p.proof ? "--proof" : "--replay";
  auto fail = [&](const std::string& why) {
    std::cerr << "fizzwhirl: " << option << ": " << path << ": " << why << "\n";
    Page::ReportReplay(2, path + ": " + why);
    return 2;
  };
  // A link given on the command line, or a file: a replay, or a link kept in a file.
  std::string text;
  std::error_code ec;
  if (!fs::exists(path, ec) && path.find("challenge=") != std::string::npos) {
    text = path;
    p.path = "challenge link";
  } else {
    if (const auto size = fs::file_size(path, ec); !ec && size > ReplayData::kMaxFileBytes)
      return fail("longer than " + std::to_string(ReplayData::kMaxFileBytes) + " bytes, so not a replay");
    auto read = Files::ReadAll(path);
    if (!read) {
      std::cerr << "fizzwhirl: " << option << ": " << read.Error() << "\n";  // it names the file
      Page::ReportReplay(2, read.Error());
      return 2;
    }
    text = std::move(*read);
  }
  if (LooksLikeChallengeLink(text)) {
    auto decoded = DecodeChallenge(text);
    if (!decoded) return fail("refused: " + decoded.Error());
    p.replay = std::move(decoded->play);
    p.claim = decoded->claim;
    p.challenge = true;
  } else {
    auto parsed = ParseReplay(text);
    if (!parsed) return fail(parsed.Error());
    p.replay = std::move(*parsed);
  }
  const ReplayData& replay = p.replay;
  const std::string refused = p.challenge ? "refused: " : "";
  if (p.proof) {
    const auto prefs = replay.files.find("preferences.json");
    const auto level =
        prefs == replay.files.end() ? nlohmann::json() : nlohmann::json::parse(prefs->second, nullptr, false);
    if (!level.is_object() || !level.contains("Level") || !level["Level"].is_number_integer() ||
        level["Level"].get<int64_t>() < 1)
      return fail("its preferences.json names no level to start on, so it proves no level");
    p.winLine = "LevelCompleted : Level : Level" + std::to_string(level["Level"].get<int64_t>());
  } else if (replay.game != FIZZ_VERSION)
    return fail(refused + "recorded with Fizzwhirl " + replay.game + ", and this is Fizzwhirl " +
                FIZZ_VERSION);
  auto digest = ContentDigest(contentDir);
  if (!digest) return fail(digest.Error());
  if (!p.proof && *digest != replay.content)
    return fail(refused + "recorded on other content (digest " + replay.content + "; the content folder " +
                contentDir + " has " + *digest + ")");

  // Never the player's own files: a folder of its own, made from the recorded ones.
  std::string dirTemplate = (fs::temp_directory_path() / "fizzwhirl-replay-XXXXXX").string();
  if (!mkdtemp(dirTemplate.data()))
    return fail(std::string("cannot make a data folder: ") + std::strerror(errno));
  p.dataDir = dirTemplate;
  struct RemoveAtEnd {
    std::string dir;
    ~RemoveAtEnd() {
      std::error_code e;
      fs::remove_all(dir, e);
    }
  } removeAtEnd{p.dataDir};
  for (const auto& [name, content] : replay.files)
    if (Result<void> r = Files::WriteAtomic((fs::path(p.dataDir) / name).string(), content); !r)
      return fail(r.Error());
  p.growingEnds = GrowingFileEnds(p.dataDir);

  Options run;
  run.headless = options.headless;
  run.mute = options.mute;
  run.stats = options.stats;
  run.screenshot = options.screenshot;
  run.dataDir = p.dataDir;
  run.contentDir = contentDir;
  run.seed = replay.seed;
  run.width = replay.width;
  run.height = replay.height;
  run.bodyDigests = options.bodyDigests;

  p.active = true;
  p.window = !options.headless;
  p.lastFrame = replay.check.frames;
  p.expected = &replay.check.log;
  SessionStats::Get().lastWin = {};
  Log::SetSink([&p](std::string_view line) {
    PrintLine(line);
    if (p.proof && line == p.winLine) p.won = true;
    const size_t i = p.lines++;
    if (p.challenge) return;
    if (p.firstDifference == SIZE_MAX && (i >= p.expected->size() || (*p.expected)[i] != Fnv1a64(line))) {
      p.firstDifference = i;
      p.differingLine = std::string(line);
    }
  });
  std::vector<PointerTransition> script;
  script.reserve(replay.events.size());
  for (const ReplayEvent& e : replay.events) script.push_back({e.frame, e.down, {e.x, e.y}});
  Pointer::SetScript(std::move(script));
  std::vector<Engine::FocusChange> focus;
  focus.reserve(replay.focus.size());
  for (const ReplayFocus& f : replay.focus) focus.push_back({f.frame, f.focused});
  Engine::SetFocusScript(std::move(focus));

  const int status = RunGame(run);
  if (status != 0) {
    Log::SetSink(nullptr);
    p.active = false;
    return status;
  }
  return Verdict();
}

int ReplayPlayback::VerifyFolder(const Options& options, const std::string& contentDir) {
  const std::string& dir = options.verifyReplays;
  auto fail = [&](const std::string& why) {
    std::cerr << "fizzwhirl: --verify-replays: " << dir << ": " << why << "\n";
    return 2;
  };
  std::error_code ec;
  if (!fs::is_directory(dir, ec)) return fail("not a folder");
  std::vector<std::string> replays;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
    if ((it->path().extension() == ".json" || it->path().extension() == ".link") && it->is_regular_file(ec))
      replays.push_back(it->path().string());
  if (ec) return fail(ec.message());
  if (replays.empty()) return fail("holds no replay (*.json) or challenge link (*.link)");
  std::sort(replays.begin(), replays.end());
  const std::string exe = fs::read_symlink("/proc/self/exe", ec).string();
  if (ec) return fail("cannot find this program to run the replays: " + ec.message());
  std::string errTemplate = (fs::temp_directory_path() / "fizzwhirl-verify-XXXXXX").string();
  const int errFd = mkstemp(errTemplate.data());
  if (errFd < 0) return fail(std::string("cannot make a temporary file: ") + std::strerror(errno));
  struct RemoveAtEnd {
    std::string file;
    ~RemoveAtEnd() { std::remove(file.c_str()); }
  } removeAtEnd{errTemplate};
  close(errFd);
  for (const std::string& replay : replays) {
    std::vector<std::string> args = {exe, "--headless", "--replay", replay, "--content", contentDir};
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid < 0) return fail(std::string("cannot start a replay: ") + std::strerror(errno));
    if (pid == 0) {
      const int null = open("/dev/null", O_RDWR);
      const int err = open(errTemplate.c_str(), O_WRONLY | O_TRUNC);
      if (null < 0 || err < 0) _exit(126);
      dup2(null, 0);
      dup2(null, 1);
      dup2(err, 2);
      execv(argv[0], argv.data());
      _exit(127);
    }
    int wait = 0;
    while (waitpid(pid, &wait, 0) < 0 && errno == EINTR) {}
    const auto err = Files::ReadAll(errTemplate);
    std::string verdict = err ? *err : std::string();
    while (!verdict.empty() && verdict.back() == '\n') verdict.pop_back();
    if (const size_t nl = verdict.rfind('\n'); nl != std::string::npos) verdict = verdict.substr(nl + 1);
    const int status = WIFEXITED(wait) ? WEXITSTATUS(wait) : 2;
    if (status != 0) {
      if (!WIFEXITED(wait))
        verdict = replay + ": the replay's process ended on signal " + std::to_string(WTERMSIG(wait));
      std::cerr << verdict << "\n";
      return status == 1 ? 1 : 2;
    }
    std::cerr << verdict << "\n";
  }
  std::cerr << "replays: " << dir << ": all " << replays.size() << " as recorded\n";
  return 0;
}

int ReplayPlayback::Verdict() {
  Playback& p = P();
  Log::SetSink(nullptr);
  p.active = false;
  const ReplayData& replay = p.replay;
  const std::string head = std::string(p.proof       ? "proof: "
                                       : p.challenge ? "challenge: "
                                                     : "replay: ") +
                           p.path + ": ";
  auto say = [&](int status, const std::string& what) {
    std::cerr << head << what << "\n";
    Page::ReportReplay(status, what);
    return status;
  };
  if (p.proof) {
    const std::string level = p.winLine.substr(p.winLine.rfind("Level") + 5);
    if (p.won) return say(0, "wins level " + level);
    return say(1, "no longer wins level " + level + " (played " + std::to_string(Time::frameCount) + " of " +
                      std::to_string(replay.check.frames) + " frames)");
  }
  if (Time::frameCount < replay.check.frames)
    return say(1, std::string("stopped") +
                      (StopSignals::Requested() ? std::string(" by ") + StopSignals::Name() : "") +
                      " at frame " + std::to_string(Time::frameCount) + " of " +
                      std::to_string(replay.check.frames) + ", so it was not checked");
  if (p.challenge) {
    // Confirmed only when this run won the level at the very frame the link says, as it says.
    const SessionWin& won = SessionStats::Get().lastWin;
    const ChallengeClaim got{won.level, won.movesLeft, won.stars, won.frame};
    const std::string claimed = ClaimLine(p.claim) + " at frame " + std::to_string(p.claim.frame);
    if (got == p.claim) return say(0, "confirmed: " + ClaimLine(p.claim));
    if (won.frame == 0) return say(1, "refused: the link says it " + claimed + ", and its play won no level");
    return say(1, "refused: the link says it " + claimed + ", and its play " + ClaimLine(got) + " at frame " +
                      std::to_string(won.frame));
  }
  if (p.firstDifference == SIZE_MAX && p.lines < replay.check.log.size()) p.firstDifference = p.lines;
  if (p.firstDifference != SIZE_MAX) {
    const std::string n = std::to_string(p.firstDifference + 1);
    if (p.firstDifference >= replay.check.log.size())
      return say(1, "log line " + n + " differs: this run logged " + Quoted(p.differingLine) +
                        " past the recorded run's " + std::to_string(replay.check.log.size()) + " lines");
    if (p.firstDifference >= p.lines)
      return say(1, "log line " + n + " differs: the recorded run logged " +
                        std::to_string(replay.check.log.size()) + " lines, this run only " +
                        std::to_string(p.lines));
    return say(1, "log line " + n + " differs: this run logged " + Quoted(p.differingLine));
  }
  auto files = DigestRunFiles(p.dataDir, p.growingEnds);
  if (!files) {
    std::cerr << "fizzwhirl: --replay: " << p.path << ": " << files.Error() << "\n";
    Page::ReportReplay(2, files.Error());
    return 2;
  }
  if (const std::string diff = FilesDifference(*files, replay.check.files); !diff.empty())
    return say(1, "the log is as recorded, but the player file " + diff);
  return say(0, "as recorded: " + std::to_string(replay.check.frames) + " frames, " +
                    std::to_string(p.lines) + " log lines, " + std::to_string(files->size()) +
                    " player files");
}

}  // namespace fw
