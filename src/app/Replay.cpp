#include "app/Replay.h"

#include <stdlib.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iostream>

#include "app/App.h"
#include "platform/Input.h"
#include "platform/Log.h"
#include "platform/OutputFile.h"
#include "platform/Storage.h"
#include "platform/StopSignals.h"
#include "platform/Time.h"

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
};
Playback& P() {
  static Playback p;
  return p;
}

std::string Quoted(const std::string& s) { return "'" + s + "'"; }

// What differs between the player files a run left and the ones the replay recorded.
std::string FilesDifference(const std::map<std::string, uint64_t>& got, const std::map<std::string, uint64_t>& want) {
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
}

Result<void> ReplayRecorder::Finish(const std::string& dataDir) {
  Log::SetSink(nullptr);
  Pointer::SetObserver(nullptr);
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

// ---------------------------------------------------------------- playback

bool ReplayPlayback::Active() { return P().active; }
bool ReplayPlayback::Ended() { return P().active && Time::frameCount >= P().lastFrame; }

double ReplayPlayback::Speed() {
  Playback& p = P();
  if (!p.active || !p.window) return 1;
  if (Keyboard::TakePress(Key::Space)) p.paused = !p.paused;
  if (p.paused) return 0;
  return Keyboard::Held(Key::F) || Keyboard::Held(Key::Tab) ? 4 : 1;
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
  const std::string& path = options.replay;
  auto fail = [&](const std::string& why) {
    std::cerr << "fizzwhirl: --replay: " << path << ": " << why << "\n";
    return 2;
  };
  std::error_code ec;
  if (const auto size = fs::file_size(path, ec); !ec && size > ReplayData::kMaxFileBytes)
    return fail("longer than " + std::to_string(ReplayData::kMaxFileBytes) + " bytes, so not a replay");
  const auto text = Files::ReadAll(path);
  if (!text) {
    std::cerr << "fizzwhirl: --replay: " << text.Error() << "\n";  // it names the file
    return 2;
  }
  auto parsed = ParseReplay(*text);
  if (!parsed) return fail(parsed.Error());
  const ReplayData& replay = *parsed;
  if (replay.game != FIZZ_VERSION)
    return fail("recorded with Fizzwhirl " + replay.game + ", and this is Fizzwhirl " + FIZZ_VERSION);
  auto digest = ContentDigest(contentDir);
  if (!digest) return fail(digest.Error());
  if (*digest != replay.content)
    return fail("recorded on other content (digest " + replay.content + "; the content folder " + contentDir +
                " has " + *digest + ")");

  // Never the player's own files: a folder of its own, made from the recorded ones.
  std::string dirTemplate = (fs::temp_directory_path() / "fizzwhirl-replay-XXXXXX").string();
  if (!mkdtemp(dirTemplate.data())) return fail(std::string("cannot make a data folder: ") + std::strerror(errno));
  const std::string dataDir = dirTemplate;
  struct RemoveAtEnd {
    std::string dir;
    ~RemoveAtEnd() {
      std::error_code e;
      fs::remove_all(dir, e);
    }
  } removeAtEnd{dataDir};
  for (const auto& [name, content] : replay.files)
    if (Result<void> r = Files::WriteAtomic((fs::path(dataDir) / name).string(), content); !r) return fail(r.Error());
  const std::map<std::string, int64_t> growingEnds = GrowingFileEnds(dataDir);

  Options run;
  run.headless = options.headless;
  run.mute = options.mute;
  run.stats = options.stats;
  run.screenshot = options.screenshot;
  run.dataDir = dataDir;
  run.contentDir = contentDir;
  run.seed = replay.seed;
  run.width = replay.width;
  run.height = replay.height;

  Playback& p = P();
  p = {};
  p.active = true;
  p.window = !options.headless;
  p.lastFrame = replay.check.frames;
  p.expected = &replay.check.log;
  Log::SetSink([&p](std::string_view line) {
    PrintLine(line);
    const size_t i = p.lines++;
    if (p.firstDifference == SIZE_MAX && (i >= p.expected->size() || (*p.expected)[i] != Fnv1a64(line))) {
      p.firstDifference = i;
      p.differingLine = std::string(line);
    }
  });
  std::vector<PointerTransition> script;
  script.reserve(replay.events.size());
  for (const ReplayEvent& e : replay.events) script.push_back({e.frame, e.down, {e.x, e.y}});
  Pointer::SetScript(std::move(script));

  const int status = RunGame(run);
  Log::SetSink(nullptr);
  p.active = false;
  if (status != 0) return status;

  const std::string head = "replay: " + path + ": ";
  if (Time::frameCount < replay.check.frames) {
    std::cerr << head << "stopped" << (StopSignals::Requested() ? std::string(" by ") + StopSignals::Name() : "")
              << " at frame " << Time::frameCount << " of " << replay.check.frames << ", so it was not checked\n";
    return 1;
  }
  if (p.firstDifference == SIZE_MAX && p.lines < replay.check.log.size()) p.firstDifference = p.lines;
  if (p.firstDifference != SIZE_MAX) {
    const size_t n = p.firstDifference + 1;
    if (p.firstDifference >= replay.check.log.size())
      std::cerr << head << "log line " << n << " differs: this run logged " << Quoted(p.differingLine)
                << " past the recorded run's " << replay.check.log.size() << " lines\n";
    else if (p.firstDifference >= p.lines)
      std::cerr << head << "log line " << n << " differs: the recorded run logged " << replay.check.log.size()
                << " lines, this run only " << p.lines << "\n";
    else
      std::cerr << head << "log line " << n << " differs: this run logged " << Quoted(p.differingLine) << "\n";
    return 1;
  }
  auto files = DigestRunFiles(dataDir, growingEnds);
  if (!files) return fail(files.Error());
  if (const std::string diff = FilesDifference(*files, replay.check.files); !diff.empty()) {
    std::cerr << head << "the log is as recorded, but the player file " << diff << "\n";
    return 1;
  }
  std::cerr << head << "as recorded: " << replay.check.frames << " frames, " << p.lines << " log lines, "
            << files->size() << " player files\n";
  return 0;
}

}  // namespace fw
