// A replay: everything a play depends on (game version, content, seed, window, the player files
// at the start, every pointer press and release) and what it gave (the log lines and the player
// files at the end), as one JSON file. This is the file's reader, writer and digests; running
// one is Replay.h. The format is documented in docs/replays.md.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Result.h"

namespace fw {

struct ReplayEvent {
  uint64_t frame = 0;  // Time::frameCount of the frame that saw the transition
  bool down = false;
  float x = 0, y = 0;  // window pixels, (0,0) top left
};

// The window lost (focused false) or gained its focus once `frame` frames had run: the game
// hears of it before the next frame, as the app's pause and resume.
struct ReplayFocus {
  uint64_t frame = 0;
  bool focused = false;
  bool operator==(const ReplayFocus&) const = default;
};

struct ReplayCheck {
  uint64_t frames = 0;                    // the run's last frame
  std::vector<uint64_t> log;              // one digest per log line, in order
  std::map<std::string, uint64_t> files;  // player file name -> digest at the end
};

struct ReplayData {
  static constexpr int kFormat = 1;
  static constexpr size_t kMaxFileBytes = 64u << 20;  // the replay file itself, as much as Files reads
  static constexpr size_t kMaxPlayerFileBytes = 8u << 20;
  static constexpr size_t kMaxPlayerFiles = 64;
  static constexpr size_t kMaxEvents = 4'000'000;
  static constexpr size_t kMaxLogLines = 20'000'000;
  static constexpr uint64_t kMaxFrames = 1'000'000'000;  // over six months at 60 frames a second
  static constexpr int kMinSide = 64, kMaxSide = 8192;   // as --window takes

  int format = kFormat;
  std::string game;     // the version string
  std::string content;  // ContentDigest of the content folder
  uint64_t seed = 0;
  int width = 540, height = 960;
  std::map<std::string, std::string> files;  // player file name -> text at the start
  std::vector<ReplayEvent> events;
  std::vector<ReplayFocus> focus;  // written only when there is any: a headless run has none
  ReplayCheck check;
};

// Reads and checks every member; the message names the member and the fault.
Result<ReplayData> ParseReplay(std::string_view text);
std::string WriteReplay(const ReplayData& replay);

// While a run is recorded its events also go, one JSON line each as they happen, to a file
// beside the replay, so that a run that crashes leaves what it was given.
std::string EventLine(const ReplayEvent& event);
// The events of such a file, up to the first line that is not one (the one a crash cut short).
std::vector<ReplayEvent> ReadEventLines(std::string_view text);

// FNV-1a, 64 bits: small, stable across machines and enough to tell two plays apart (it guards
// against accidents, not against someone forging a replay).
uint64_t Fnv1a64(std::string_view data, uint64_t hash = 0xcbf29ce484222325ull);
std::string DigestHex(uint64_t digest);  // 16 lowercase hex digits

// Every regular file under the folder, in sorted order of relative name, name and bytes; notes
// for people (*.md) and the levels' proofs (proofs/) are left out, so editing one keeps the replays made on the folder.
Result<std::string> ContentDigest(const std::string& dir);

// Which files of a data directory are the player's: the JSON files at its top level, without
// the temporary files of an atomic write and the damaged files moved aside.
bool IsPlayerFileName(std::string_view name);
// The player files a replay starts from: all but the ones that grow with play.
Result<std::map<std::string, std::string>> ReadPlayerFiles(const std::string& dataDir);
// The services' line file (analytics.jsonl) grows by a line at every screen and event without
// end, and the game only ever appends to it: no replay starts from it (a long-time player's
// would outgrow what a replay keeps), and the check compares the lines the run added.
bool GrowsWithPlay(std::string_view name);
// Where each growing file of the folder ends now, so that what a run adds can be told apart.
std::map<std::string, int64_t> GrowingFileEnds(const std::string& dataDir);
// The digests the check compares at a run's end: those of the player files, and of each growing
// file the bytes past where `ends` says it ended at the start (the whole of one that was not there).
Result<std::map<std::string, uint64_t>> DigestRunFiles(const std::string& dataDir,
                                                       const std::map<std::string, int64_t>& ends);
// The digest of a player file as the check compares it. The notifications file's due times
// are wall-clock times of the run, so they are left out.
uint64_t PlayerFileDigest(const std::string& name, const std::string& text);
std::map<std::string, uint64_t> DigestPlayerFiles(const std::map<std::string, std::string>& files);

}  // namespace fw
