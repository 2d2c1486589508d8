#include "app/App.h"

#include <filesystem>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "app/GameScene.h"
#include "app/PlayRun.h"
#include "app/Preflight.h"
#include "app/Proofs.h"
#include "app/Replay.h"
#include "art/Art.h"
#include "levels/GameContent.h"
#include "platform/TextMetrics.h"
#ifndef __EMSCRIPTEN__
#include "playtest/Playtest.h"  // the page plays no playtest, and leaves its code out
#endif

namespace fw {
namespace fs = std::filesystem;

std::string DefaultContentDir() {
  std::error_code ec;
  const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (!ec) {
    for (fs::path p : {exe.parent_path() / "assets", exe.parent_path() / ".." / ".." / "assets"})
      if (fs::exists(p / "levels.json", ec)) return fs::weakly_canonical(p, ec).string();
  }
  return FIZZ_SOURCE_ASSETS;
}

std::string AssetsDirForEngine() {
  std::error_code ec;
  const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (!ec && fs::exists(exe.parent_path() / "assets" / "fonts", ec))
    return (exe.parent_path() / "assets").string();
  return FIZZ_BUILD_ASSETS;
}

#ifndef __EMSCRIPTEN__
namespace {

// --playtest and --playtest-merge, on content already loaded.
int RunPlaytest(const Options& options, const Content& content, const std::string& contentDir) {
  // Checked here as well, so that a name no art defines stops the playtest at once instead of
  // failing every play it starts.
  RegisterGameArt();
  RegisterGame(content);
  if (const Result<void> names = CheckContentNames(content, contentDir); !names) {
    std::cerr << names.Error() << "\n";
    return 2;
  }
  auto digest = ContentDigest(contentDir);
  if (!digest) {
    std::cerr << "fizzwhirl: --content: " << digest.Error() << "\n";
    return 2;
  }
  return Playtest::Run({options.playtest, options.playtestOut, options.playtestLevels, options.playtestShard,
                        options.playtestShards, options.playtestMerge, *digest, options.playtestPart,
                        options.playtestContract},
                       content, contentDir, AssetsDirForEngine());
}

// --prove-levels and --check-proofs, on content already loaded: the names checked first, as for
// a playtest, so that a fault of the content is said once rather than by every play.
int RunProofs(const Options& options, const Content& content, const std::string& contentDir) {
  RegisterGameArt();
  RegisterGame(content);
  if (const Result<void> names = CheckContentNames(content, contentDir); !names) {
    std::cerr << names.Error() << "\n";
    return 2;
  }
  if (options.checkProofs) return CheckProofs(content, contentDir);
  auto digest = ContentDigest(contentDir);
  if (!digest) {
    std::cerr << "fizzwhirl: --content: " << digest.Error() << "\n";
    return 2;
  }
  return ProveLevels(content, contentDir, *digest);
}

}  // namespace
#endif

// The author's check: every fault and every warning of the content folder, each one line
// "content error: <file>: <where>: <what>" on standard error. What the game would take and play
// with a warning (a level that can never be won, a number that is not the level's position) is
// an error here, since an author would hardly mean it.
int CheckContent(const std::string& contentDir) {
  if (const Result<void> r = CheckContentFolder(contentDir); !r) {
    std::cerr << "fizzwhirl: --check-content: " << r.Error() << "\n";
    return 2;
  }
  TextMetrics::SetFontFolder(AssetsDirForEngine() + "/fonts");
  GameContentLoad loaded = LoadGameContent(contentDir);
  std::vector<std::string> faults = std::move(loaded.errors);
  const std::string warning = "content warning: ";
  for (std::string& w : loaded.warnings)
    faults.push_back(w.rfind(warning, 0) == 0 ? "content error: " + w.substr(warning.size()) : w);
  if (loaded.Ok()) {
    // Names only the game defines (art, templates), as a play checks them before it starts.
    static Content content;
    content = std::move(loaded.content);
    RegisterGameArt();
    RegisterGame(content);
    if (const Result<void> names = CheckContentNames(content, contentDir); !names) {
      std::istringstream lines(names.Error());
      for (std::string line; std::getline(lines, line);) faults.push_back(line);
    }
  }
  for (const std::string& f : faults) std::cerr << f << "\n";
  if (faults.empty()) {
    std::cout << contentDir << ": no faults\n";
    return 0;
  }
  std::cerr << "fizzwhirl: --check-content: " << contentDir << ": " << faults.size()
            << (faults.size() == 1 ? " fault\n" : " faults\n");
  return 1;
}

int RunGame(const Options& options) {
  if (!options.checkContent.empty()) return CheckContent(options.checkContent);
  const std::string contentDir = options.contentDir.empty() ? DefaultContentDir() : options.contentDir;
  if (const Result<void> r = CheckContentFolder(contentDir); !r) {
    std::cerr << "fizzwhirl: --content: " << r.Error() << "\n";
    return 2;
  }
  // The player's own folder is no business of a replay: it plays in one of its own.
  if (!options.replay.empty() || !options.proof.empty()) return ReplayPlayback::Run(options, contentDir);
  if (!options.verifyReplays.empty()) return ReplayPlayback::VerifyFolder(options, contentDir);
  Result<void> writable;
  if (const std::optional<int> refused = CheckRunFiles(options, writable)) return *refused;
  // Tips are measured with the font the game draws them with.
  TextMetrics::SetFontFolder(AssetsDirForEngine() + "/fonts");
  GameContentLoad loaded = LoadGameContent(contentDir);
  for (const std::string& w : loaded.warnings) std::cerr << w << "\n";
  if (!loaded.Ok()) {
    for (const std::string& e : loaded.errors) std::cerr << e << "\n";
    return 2;
  }
  static Content content;  // templates and scenes refer to it for the whole run
  content = std::move(loaded.content);
#ifndef __EMSCRIPTEN__
  if (options.playtest > 0 || !options.playtestMerge.empty())
    return RunPlaytest(options, content, contentDir);
  if (options.proveLevels || options.checkProofs) return RunProofs(options, content, contentDir);
#endif
  return PlayGame(options, content, contentDir, writable);
}

}  // namespace fw
