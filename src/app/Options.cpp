/*
 * Turns the command line into an Options value and settles whether the run goes on: ParseOptions
 * returns an empty optional when it does, and otherwise an exit status. Two forms of it are
 * compiled, a plain loop over argv for the web page and a CLI11 parser for the desktop. Both read
 * numbers and window sizes as text and hand them to shared helpers, which return a Result with
 * either the value or the reason against it; Refuse then prints that reason beside the option's
 * name. Values are stored as they are read, so after a refusal the Options may be partly filled
 * and should not be used.
 */
#include "app/Options.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string_view>
#ifndef __EMSCRIPTEN__
#include <CLI/CLI.hpp>
#include <regex>
#endif

#include "platform/Json.h"
#include "platform/NumberText.h"
#include "platform/Result.h"
#ifndef __EMSCRIPTEN__
#include "playtest/Playtest.h"
#endif

namespace fw {

namespace {

// Far beyond any real run (headless, 10^8 game seconds are some 6 * 10^9 frames), and small
// enough that every count below stays exact in the types the run loop keeps it in.
[[maybe_unused]] constexpr double kMaxSeconds = 1e8;
// Below 2^31 - 1, so the count still fits when ParseOptions narrows it to an int. The same holds
// for kMaxTaps and kMaxLevel; raising one of them past that would make the casts lose the value.
constexpr long long kMaxPlays = 1'000'000'000;
#ifndef __EMSCRIPTEN__
// Taken from the playtest itself, so the range named in a refusal follows its limit.
constexpr long long kMaxPlaytestPlays = Playtest::kMaxPlaysPerLevel;
constexpr long long kMaxTaps = 1'000'000'000;
#endif
// Serves twice: as the highest level number accepted and as the longest list --playtest-levels may
// build.
constexpr long long kMaxLevel = 1'000'000;
// Both bounds are inclusive and hold for each side separately.
constexpr int kMinWindow = 64, kMaxWindow = 8192;
// A value echoed in a message is cut here, so that a huge argument cannot flood the terminal.
constexpr size_t kMaxEchoed = 80;

// Puts the value in quotes, so that an empty one still shows, as ''. A value of 81 bytes prints
// its first 80, then three dots and "(81 bytes)".
std::string Echo(const std::string& value) {
  if (value.size() <= kMaxEchoed) return "'" + value + "'";
  return "'" + value.substr(0, kMaxEchoed) + "...' (" + std::to_string(value.size()) + " bytes)";
}

// A whole decimal integer in [min, max]; nothing else (no sign where min >= 0, no spaces, no
// fraction, no hexadecimal).
Result<long long> ParseInteger(const std::string& text, long long min, long long max, const char* what) {
  long long value = 0;
  const char* end = text.data() + text.size();
  // from_chars skips no spaces, takes no plus sign and ignores the locale. It stops at the first
  // character that does not fit, so "12x" reads as 12 with no error, and only ptr falling short of
  // end gives it away. A number too large for the type comes back as an error in ec, not as a
  // wrapped value.
  const auto [ptr, ec] = std::from_chars(text.data(), end, value);
  if (ec != std::errc() || ptr != end || text.empty() || value < min || value > max)
    return Fail("expected " + std::string(what) + ", a whole number from " + std::to_string(min) + " to " +
                std::to_string(max) + "; got " + Echo(text));
  return value;
}

// Apart from ParseInteger because a seed may be anything up to 2^64 - 1, twice as far as a long
// long reaches. Reading into an unsigned type also makes from_chars refuse a minus sign, so "-1"
// is an error and does not wrap to the largest seed.
Result<uint64_t> ParseSeed(const std::string& text) {
  uint64_t value = 0;
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, value);
  if (ec != std::errc() || ptr != end || text.empty())
    return Fail("expected a whole number from 0 to " + std::to_string(UINT64_MAX) + "; got " + Echo(text));
  return value;
}

#ifndef __EMSCRIPTEN__
// Reads a limit of game time, desktop only, as the page has no --seconds. The bound is printed
// through a long long, since to_string of the double would show it as 100000000.000000.
Result<double> ParseSeconds(const std::string& text) {
  const std::optional<double> read = ParseDouble(text);
  // The 0 stands in when nothing could be read, so that the tests below have a number to look at;
  // it is itself out of range and can never be returned.
  const double value = read.value_or(0);
  // "nan" and "inf" are numbers to the reader; a limit that can never be reached is no limit.
  if (!read || !std::isfinite(value) || value <= 0 || value > kMaxSeconds)
    return Fail("expected seconds of game time, more than 0 and at most " +
                std::to_string(static_cast<long long>(kMaxSeconds)) + "; got " + Echo(text));
  return value;
}
#endif

// The two sides travel together, so ParseWindow can hand back both or neither.
struct WindowSize {
  int width = 0, height = 0;
};

// Digits only, one to five of them: what a window size's side may be written as.
bool IsSide(std::string_view text) {
  // The empty check is needed because all_of is true for no characters. Five digits leave room for
  // a leading zero, as in 01024, while keeping the number at 99999 or less, which stoi can always
  // hold.
  return !text.empty() && text.size() <= 5 &&
         std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Splits at the x, checks the form of both sides, then their range. "800x600" gives 800 and 600;
// "800x", "x600" and "800 x 600" fail on form, "32x600" on range.
Result<WindowSize> ParseWindow(const std::string& text) {
  const std::string range = "expected WxH between " + std::to_string(kMinWindow) + "x" +
                            std::to_string(kMinWindow) + " and " + std::to_string(kMaxWindow) + "x" +
                            std::to_string(kMaxWindow) + "; got ";
  // Splitting at the first x is enough: in "640x480x2" the second side becomes "480x2", which
  // IsSide refuses.
  const size_t x = text.find('x');
  if (x == std::string::npos || !IsSide(std::string_view(text).substr(0, x)) ||
      !IsSide(std::string_view(text).substr(x + 1)))
    return Fail(range + Echo(text));
  // stoi throws on text without digits and on overflow, and would ignore trailing letters. IsSide
  // has ruled out all three, so this line must stay after that check.
  const int w = std::stoi(text.substr(0, x)), h = std::stoi(text.substr(x + 1));
  if (w < kMinWindow || h < kMinWindow || w > kMaxWindow || h > kMaxWindow) return Fail(range + Echo(text));
  return WindowSize{w, h};
}

// Prints to standard error, leaving standard output to the help and the version, and returns the
// status 2, which ParseOptions passes straight on as its own result.
int Refuse(const char* option, const std::string& why) {
  std::cerr << "fizzwhirl: " << option << ": " << why << "\n(fizzwhirl --help lists the options)\n";
  return 2;
}

}  // namespace

// Picks the folder but does not create it. A variable that is set but empty counts as unset;
// otherwise an empty XDG_DATA_HOME would lead to /fizzwhirl at the root of the file system.
std::string DefaultDataDir() {
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return std::string(xdg) + "/fizzwhirl";
  if (const char* home = std::getenv("HOME"); home && *home)
    return std::string(home) + "/.local/share/fizzwhirl";
  // With neither variable to go by, the path is relative, so the data lands wherever the program
  // was started.
  return ".fizzwhirl";
}

#ifdef __EMSCRIPTEN__
// The page passes only what its address may say (web/pre.js), so the page reads just those
// options, with the desktop's checks and messages, and carries no general option parser.
std::optional<int> ParseOptions(int argc, char** argv, Options& out) {
  // Starts at 1 because argv[0] is the program's own name. Names are compared whole, so a value
  // must be an argument of its own: "--seed=5" is refused as an unknown option, "--seed" followed
  // by "5" is read.
  for (int i = 1; i < argc; ++i) {
    const std::string name = argv[i];
    if (name == "--autoplay") {
      out.autoplay = true;
      continue;
    }
    if (name == "--mute") {
      out.mute = true;
      continue;
    }
    if (name == "--headless") {
      out.headless = true;
      continue;
    }
    // Named on its own so that the message can say where the option does work, which the general
    // refusal below would not.
    if (name == "--watch")
      return Refuse("--watch", "the page cannot watch the content folder; the desktop game can (Linux)");
    if (name == "--autoplay-share") {
      out.autoplayShare = true;
      continue;
    }
    // The list of options that take a value. Testing it before the value is fetched means an
    // unknown name at the end is reported as unknown, not as lacking a value. The chain below
    // relies on it too: its last branch takes whatever is left to be --plays, so a new option
    // needs both an entry here and a branch there.
    if (name != "--data-dir" && name != "--window" && name != "--seed" && name != "--plays" &&
        name != "--body-digests" && name != "--record" && name != "--replay" && name != "--editor" &&
        name != "--content")
      return Refuse(name.c_str(), "not an option of the page");
    if (i + 1 >= argc) return Refuse(name.c_str(), "expected a value; got none");
    // Moves i past the value, so that the loop does not take it for the next option's name.
    const std::string value = argv[++i];
    if (name == "--data-dir") {
      // Refused here because an empty dataDir is what the end of this function replaces by the
      // default folder; the mistake would otherwise pass unnoticed.
      if (value.empty()) return Refuse("--data-dir", "expected a path; got an empty one");
      out.dataDir = value;
    } else if (name == "--window") {
      const Result<WindowSize> r = ParseWindow(value);
      if (!r) return Refuse("--window", r.Error());
      out.width = r->width;
      out.height = r->height;
      // Records that a size was asked for, even one equal to the default, which width and height
      // alone could not tell.
      out.windowGiven = true;
    } else if (name == "--editor") {
      const Result<long long> r = ParseInteger(value, 1, kMaxLevel, "a level number");
      if (!r) return Refuse("--editor", r.Error());
      out.editor = static_cast<int>(*r);
    } else if (name == "--content") {
      // The bot's plays of the editor's draft read a copy of the content beside the page's own.
      if (value.empty()) return Refuse("--content", "expected a path; got an empty one");
      out.contentDir = value;
    } else if (name == "--record" || name == "--replay") {
      if (value.empty()) return Refuse(name.c_str(), "expected a path; got an empty one");
      (name == "--record" ? out.record : out.replay) = value;
    } else if (name == "--body-digests") {
      const Result<long long> r = ParseInteger(value, 1, 1'000'000, "a count of frames");
      if (!r) return Refuse("--body-digests", r.Error());
      out.bodyDigests = static_cast<int>(*r);
    } else if (name == "--seed") {
      const Result<uint64_t> r = ParseSeed(value);
      if (!r) return Refuse("--seed", r.Error());
      out.seed = *r;
    } else {
      // Reached for --plays alone, as the list of names above lets nothing else through. Zero is
      // refused, so a given count always asks for at least one play.
      const Result<long long> r = ParseInteger(value, 1, kMaxPlays, "a count of plays");
      if (!r) return Refuse("--plays", r.Error());
      out.plays = static_cast<int>(*r);
    }
  }
  // An empty folder can only mean that the option was absent, since an empty value was refused
  // above.
  if (out.dataDir.empty()) out.dataDir = DefaultDataDir();
  return std::nullopt;
}
#else
// Works in three steps: declare the options, parse, then check the values given. The parser writes
// flags and paths straight into out, while numbers and other checked text wait in local strings
// until the last step. The option pointers kept along the way are tested as booleans afterwards:
// true means the option was on the command line, which an empty string could not show.
std::optional<int> ParseOptions(int argc, char** argv, Options& out) {
  CLI::App app{"Fizzwhirl: pop and merge bubbles, open the padlocks, bring the treasure down."};
  // A fixed name, so that the help does not show whatever path the game was started by.
  app.name("fizzwhirl");
  // Numbers are taken as text and checked here: the library's own conversions wrap a negative
  // seed, take "nan" as a number and print the double range in their messages.
  std::string window, seed, plays, seconds, playtest, taps, showcase, bodyDigests;
  std::string playtestLevels;  // split here: the library's own split drops empty items
  bool version = false;
  app.add_flag("--headless", out.headless, "no window; simulated time as fast as possible");
  auto* dataDirOpt =
      app.add_option("--data-dir", out.dataDir, "private storage (UserData.json, preferences.json, ...)")
          ->type_name("DIR");
  auto* contentOpt = app.add_option("--content", out.contentDir,
                                    "authored content folder (levels.json, maps/, bubbles.json)")
                         ->type_name("DIR");
  auto* seedOpt =
      app.add_option("--seed", seed, "seed of the shared random generator (0 to 2^64-1)")->type_name("N");
  app.add_flag("--autoplay", out.autoplay, "the built-in player plays");
  auto* playsOpt = app.add_option("--plays", plays, "quit after N plays have ended")->type_name("N");
  auto* secondsOpt =
      app.add_option("--seconds", seconds, "quit after S seconds of game time")->type_name("S");
  auto* screenshotOpt =
      app.add_option("--screenshot", out.screenshot, "write a PNG of the last frame")->type_name("FILE");
  auto* windowOpt =
      app.add_option("--window", window, "window or screenshot size WxH (default 540x960)")->type_name("WxH");
  app.add_flag("--stats", out.stats, "print frame statistics on standard error at exit");
  app.add_flag("--mute", out.mute, "no sound");
  app.add_flag("--trace-state", out.traceState,
               "print a line on standard error whenever the screen, level, moves or a button's place change");
  auto* showcaseOpt =
      app.add_option("--showcase", showcase,
                     "open the level map, pause, the settings card, or win, then quit (with --screenshot)")
          ->type_name("WHAT");
  auto* playtestOpt =
      app.add_option("--playtest", playtest, "play every level N times headless and write a report")
          ->type_name("N");
  auto* playtestOutOpt =
      app.add_option("--playtest-out", out.playtestOut, "folder for playtest.md and playtest.png")
          ->type_name("DIR");
  auto* playtestLevelsOpt =
      app.add_option("--playtest-levels", playtestLevels, "playtest only these levels (e.g. 1,4,7)")
          ->type_name("N,...");
  // Set by the playtest on the games it starts; not for people.
  auto* summaryOpt = app.add_option("--playtest-summary", out.playtestSummary)->group("");
  // The empty group keeps an option out of the help while it still parses. This one is accepted
  // only together with --playtest-summary and must be above zero.
  app.add_option("--playtest-parent", out.playtestParent)->group("")->needs(summaryOpt)->check(CLI::PositiveNumber);
  // A playtest spread over machines, and replays (docs/replays.md).
  std::string shard;
  auto* shardOpt =
      app.add_option("--playtest-shard", shard, "play only share K of N of the playtest and write a part")
          ->type_name("K/N")
          ->needs(playtestOpt);
  // An exclusion works both ways in CLI11, so each pair is stated once, on whichever option is
  // declared later. That makes the order of these declarations matter: an option can only name
  // those whose pointers already exist.
  auto* mergeOpt = app.add_option("--playtest-merge", out.playtestMerge,
                                  "write the playtest report from the parts in these folders")
                       ->type_name("DIR")
                       ->excludes(playtestOpt);
  auto* recordOpt = app.add_option("--record", out.record, "write a replay of this run")
                        ->type_name("FILE")
                        ->excludes(playtestOpt)
                        ->excludes(mergeOpt);
  auto* replayOpt = app.add_option("--replay", out.replay,
                                   "play a replay or a challenge link (the address, or a file of it) back "
                                   "and check it; exit 1 when it differs")
                        ->type_name("FILE")
                        ->excludes(recordOpt)
                        ->excludes(playtestOpt)
                        ->excludes(mergeOpt);
  auto* checkContentOpt =
      app.add_option(
             "--check-content", out.checkContent,
             "check a content folder strictly, warnings as errors; exit 1 listing every fault, 0 when clean")
          ->type_name("DIR");
  auto* verifyOpt = app.add_option("--verify-replays", out.verifyReplays,
                                   "check every replay (*.json) and challenge link (*.link) of a folder "
                                   "headless; exit 1 at the first that differs")
                        ->type_name("DIR")
                        ->excludes(recordOpt)
                        ->excludes(replayOpt)
                        ->excludes(playtestOpt)
                        ->excludes(mergeOpt);
  // Both this and --playtest-shard need --playtest, so nothing but the explicit exclusion keeps
  // the two from being combined.
  auto* contractOpt =
      app.add_flag(
             "--playtest-contract", out.playtestContract,
             "with --playtest: the autoplay player alone; fail naming each level outside its difficulty band")
          ->needs(playtestOpt)
          ->excludes(shardOpt)
          ->excludes(mergeOpt);
  auto* proveOpt =
      app.add_flag("--prove-levels", out.proveLevels,
                   "make the missing winning replays (proofs/level-NNN.replay) of the content's levels")
          ->excludes(playtestOpt)
          ->excludes(mergeOpt)
          ->excludes(recordOpt)
          ->excludes(replayOpt);
  auto* checkProofsOpt = app.add_flag("--check-proofs", out.checkProofs,
                                      "play every level's winning replay back; exit 1 naming each level "
                                      "without one or whose replay no longer wins")
                             ->excludes(playtestOpt)
                             ->excludes(mergeOpt)
                             ->excludes(recordOpt)
                             ->excludes(replayOpt)
                             ->excludes(proveOpt);
  // Set by --check-proofs on the games it starts; not for people.
  auto* proofOpt = app.add_option("--proof", out.proof)->group("");
  auto* watchOpt =
      app.add_flag("--watch", out.watch,
                   "reload the content when one of its files is saved, and restart the level (Linux)")
          ->excludes(playtestOpt)
          ->excludes(mergeOpt)
          ->excludes(replayOpt)
          ->excludes(recordOpt)
          ->excludes(proveOpt)
          ->excludes(checkProofsOpt);
  (void)contractOpt;
  // The default shown in the help is the value sharePage holds at this moment, so it must be set
  // in out before ParseOptions is called.
  app.add_option("--share-page", out.sharePage, "the page's address a challenge link made in this run opens")
      ->type_name("URL")
      ->capture_default_str();
  // Used by tools/screens.sh to stop the built-in player where a picture is taken; not for people.
  auto* tapsOpt = app.add_option("--autoplay-taps", taps)->group("");
  app.add_flag("--autoplay-hold", out.autoplayHold)->group("");
  app.add_flag("--autoplay-careless", out.autoplayCareless)->group("");
  // The built-in player presses SHARE at each win before NEXT: for the tests of challenge links.
  app.add_flag("--autoplay-share", out.autoplayShare)->group("");
  auto* digestsOpt =
      app.add_option("--body-digests", bodyDigests,
                     "every N frames, print a digest of every body's position and angle on standard error")
          ->type_name("N");
  std::string editor;
  // The level may be left out: expected(0, 1) lets a bare --editor parse, which leaves the string
  // empty and is read as level 1 further down.
  auto* editorOpt = app.add_option("--editor", editor, "open the level editor on LEVEL (default 1)")
                        ->expected(0, 1)
                        ->type_name("[LEVEL]")
                        ->excludes(playtestOpt)
                        ->excludes(mergeOpt)
                        ->excludes(replayOpt)
                        ->excludes(verifyOpt)
                        ->excludes(checkContentOpt)
                        ->excludes(recordOpt)
                        ->excludes(watchOpt);
  app.add_flag("--version", version, "print the version and exit");
  // CLI11 reports help as an exception derived from ParseError, so its handler has to come first;
  // the other way round, --help would end as a refusal with status 2. Broken needs and excludes
  // rules arrive here as ParseErrors as well.
  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp&) {
    std::cout << app.help();
    return 0;
  } catch (const CLI::ParseError& e) {
    // As short as the game's own refusals below: the fault, and where the options are listed.
    std::cerr << "fizzwhirl: " << ClipText(e.what(), 300) << "\n(fizzwhirl --help lists the options)\n";
    return 2;
  }
  // Comes after the parse but before the value checks: an unknown option beside --version is still
  // refused, while a malformed seed beside it goes unread.
  if (version) {
    std::cout << "Fizzwhirl " << FIZZ_VERSION << "\n";
    return 0;
  }
  const auto refuse = Refuse;
  // An empty path would quietly mean the default folder or the current one.
  const std::pair<CLI::Option*, const std::string*> paths[] = {
      {dataDirOpt, &out.dataDir},         {contentOpt, &out.contentDir},
      {screenshotOpt, &out.screenshot},   {playtestOutOpt, &out.playtestOut},
      {summaryOpt, &out.playtestSummary}, {recordOpt, &out.record},
      {replayOpt, &out.replay},           {checkContentOpt, &out.checkContent},
      {verifyOpt, &out.verifyReplays},    {proofOpt, &out.proof}};
  // Only options actually given are judged, so a path that is empty because nobody named it
  // passes.
  for (const auto& [opt, value] : paths)
    if (*opt && value->empty()) return refuse(opt->get_name().c_str(), "expected a path; got an empty one");
  // Checked apart from the table above because this option holds a list of folders, not a single
  // string.
  for (const std::string& dir : out.playtestMerge)
    if (dir.empty()) return refuse("--playtest-merge", "expected a path; got an empty one");
  if (*shardOpt) {
    // Six digits at most keep both numbers within what stoi can hold. Built once, as compiling a
    // regex is costly.
    static const std::regex re("^([0-9]{1,6})/([0-9]{1,6})$");
    std::smatch m;
    // The match must be tested first, since the groups are empty without it. "2/4" passes as share
    // 2 of 4, "0/4" fails for K below 1 and "5/4" for K above N; N then needs no test of its own.
    if (!std::regex_match(shard, m, re) || std::stoi(m[1]) < 1 || std::stoi(m[1]) > std::stoi(m[2]))
      return refuse("--playtest-shard", "expected K/N, share K of N with 1 <= K <= N; got " + Echo(shard));
    out.playtestShard = std::stoi(m[1]);
    out.playtestShards = std::stoi(m[2]);
    // "1/1" is a valid share as well, and this flag marks it as a part although it covers the
    // whole playtest.
    out.playtestPart = true;
  }
  if (*seedOpt) {
    const Result<uint64_t> r = ParseSeed(seed);
    if (!r) return refuse("--seed", r.Error());
    out.seed = *r;
  }
  if (*playsOpt) {
    const Result<long long> r = ParseInteger(plays, 1, kMaxPlays, "a count of plays");
    if (!r) return refuse("--plays", r.Error());
    out.plays = static_cast<int>(*r);
  }
  if (*digestsOpt) {
    const Result<long long> r = ParseInteger(bodyDigests, 1, 1'000'000, "a count of frames");
    if (!r) return refuse("--body-digests", r.Error());
    out.bodyDigests = static_cast<int>(*r);
  }
  if (*secondsOpt) {
    const Result<double> r = ParseSeconds(seconds);
    if (!r) return refuse("--seconds", r.Error());
    out.seconds = *r;
  }
  if (*playtestOpt) {
    const Result<long long> r = ParseInteger(playtest, 1, kMaxPlaytestPlays, "a count of plays per level");
    if (!r) return refuse("--playtest", r.Error());
    out.playtest = static_cast<int>(*r);
  }
  // Walks the list item by item. For "1,4,7" the items start at 0, 2 and 4, and the last one ends
  // at the text's size, 5. An empty item, as in "1,,3", "1," or an empty list, reaches
  // ParseInteger as empty text and is refused.
  if (*playtestLevelsOpt)
    for (size_t at = 0;;) {
      // find gives npos when no comma is left; min turns that into the text's size, which both
      // ends the last item and stops the loop below.
      const size_t comma = std::min(playtestLevels.find(',', at), playtestLevels.size());
      const Result<long long> r =
          ParseInteger(playtestLevels.substr(at, comma - at), 1, kMaxLevel, "a level number");
      if (!r) return refuse("--playtest-levels", r.Error());
      // Each level is played once however often it is named, so the list is no longer than the levels.
      if (out.playtestLevels.size() >= static_cast<size_t>(kMaxLevel))
        return refuse("--playtest-levels", "more than " + std::to_string(kMaxLevel) + " levels");
      out.playtestLevels.push_back(static_cast<int>(*r));
      if (comma == playtestLevels.size()) break;
      // At most the text's size, after a trailing comma, and substr still accepts that as a start.
      at = comma + 1;
    }
  if (*tapsOpt) {
    // Unlike the other counts, this one may be 0.
    const Result<long long> r = ParseInteger(taps, 0, kMaxTaps, "the built-in player's last tap");
    if (!r) return refuse("--autoplay-taps", r.Error());
    out.autoplayTaps = static_cast<int>(*r);
  }
  if (*showcaseOpt) {
    // The words must match exactly, capitals included. Of the four, "map" is the one that also
    // works headless without --autoplay.
    if (showcase != "map" && showcase != "pause" && showcase != "settings" && showcase != "win")
      return refuse("--showcase", "expected map, pause, settings or win; got " + Echo(showcase));
    // Headless, nobody but the autoplay player can press PLAY and make the moves before the
    // pause or the win: without it the run would wait for ever.
    if (showcase != "map" && out.headless && !out.autoplay)
      return refuse("--showcase", showcase + " needs --autoplay when headless: it pictures a level being played");
    out.showcase = showcase;
  }
  if (*editorOpt) {
    const Result<long long> r =
        editor.empty() ? Result<long long>(1) : ParseInteger(editor, 1, kMaxLevel, "a level number");
    if (!r) return refuse("--editor", r.Error());
    out.editor = static_cast<int>(*r);
  }
  if (*windowOpt) {
    const Result<WindowSize> r = ParseWindow(window);
    if (!r) return refuse("--window", r.Error());
    out.width = r->width;
    out.height = r->height;
    out.windowGiven = true;
  }
  // Goes by the option's presence, not by an empty string as the page does: without --data-dir,
  // whatever folder out held before the call is replaced.
  if (!*dataDirOpt) out.dataDir = DefaultDataDir();
  return std::nullopt;
}
#endif

}  // namespace fw
