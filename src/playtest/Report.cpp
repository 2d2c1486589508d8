/*
 * Turns finished plays into the playtest's outputs and its exit status. WriteReport folds the
 * plays into rows, gives each row its difficulty band, builds the whole markdown text in memory,
 * then writes text, chart and replays and names the failing levels on standard error. The bands
 * must be set before the rows are judged, because Fails, the band column and the move limit advice
 * all read them. Fails is the one test behind the failing count, the choice of replays and the
 * exit status, so the three agree.
 */
#include "playtest/Report.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <optional>
#include <sstream>

#include "platform/OutputFile.h"
#include "platform/Storage.h"
#include "playtest/Chart.h"

namespace fw::playtest {
namespace {

std::string GoalsText(const GoalList& goals) {
  std::string s;
  for (const auto& g : goals) {
    if (!s.empty()) s += ", ";
    s += std::string(GoalTypeName(g->type)) + " " + std::to_string(g->score);
  }
  return s;
}

// "shelf › basin" and "Blue 12 · shelf: Red 10": what the level asks, for the table.
std::string MapsText(const LevelData& level) {
  std::string s;
  // Counts down because the table names the top map first and the top map is last in levelMaps.
  // Inside the body i is already lowered: for {basin, shelf}, i = 1 adds "shelf › " and i = 0 adds
  // "basin" with no separator after it.
  for (size_t i = level.levelMaps.size(); i-- > 0;) s += level.levelMaps[i].map + (i ? " › " : "");
  return s;
}

// The level's own goals come first, without a map name; a map that asks for nothing is skipped, so
// it leaves neither a bare name nor a stray separator.
std::string AllGoalsText(const LevelData& level) {
  std::string s = GoalsText(level.GetGoals());
  for (size_t i = level.levelMaps.size(); i-- > 0;) {
    const LevelMapData& m = level.levelMaps[i];
    if (m.GetGoals().empty()) continue;
    s += (s.empty() ? "" : " · ") + m.map + ": " + GoalsText(m.GetGoals());
  }
  return s;
}

// For a level that wins more than its band lets it: the move limit, fewest cuts first, that brings
// it into the band. A shorter limit takes the same moves in every play, so a win with fewer
// moves left than the cut becomes a loss and the rest stay as they were: exact, not a guess.
// None when no cut does.
std::optional<int> MovesIntoBand(const LevelRow& r, const std::vector<Play>& plays, int moves) {
  // Without plays there is no rate to correct, and a rate at or under the band's top cannot be
  // helped by a shorter limit, which can only take wins away.
  if (r.plays == 0 || r.WinRate() <= r.band.max) return std::nullopt;
  // Stops before cut reaches moves, so a suggested limit is at least 1. Example: 20 moves, 10
  // plays, a band of 0.4 to 0.7 and wins with 1, 1, 3, 4, 5, 6, 7 and 8 moves left. Cut 1 keeps
  // all 8 wins (0.8, too many), cut 2 keeps 6 (0.6), so the answer is 18.
  for (int cut = 1; cut < moves; ++cut) {
    int wins = 0;
    for (const Play& p : plays)
      wins += p.level == r.level && !p.careless && p.outcome == Outcome::Won && p.summary.movesLeft >= cut;
    if (r.band.Holds(static_cast<double>(wins) / r.plays)) return moves - cut;
    // Wins only fall as the cut grows, so once the rate is under the band no later cut can hold. A
    // rate may also jump over a narrow band between two cuts, and then there is no answer.
    if (static_cast<double>(wins) / r.plays < r.band.min) break;
  }
  return std::nullopt;
}

// A level the report counts as failing: never won, stuck or crashed, and, where the playtest holds
// the levels to their bands, outside its band.
bool Fails(const LevelRow& r, bool contract) { return r.Failing() || (contract && !r.InBand()); }

std::string BandColumn(const LevelRow& r) {
  const double rate = r.WinRate();
  // InBand is asked first, so the comparison with the minimum only has to tell the two sides
  // outside the band apart.
  const char* where = r.InBand() ? "in" : rate < r.band.min ? "below" : "above";
  return BandText(r.band) + (r.band.stated ? " (stated)" : "") + ": " + where;
}

// Builds the text and writes nothing. The rows are gone through for the totals before the table,
// since the summary stands above it.
std::string Report(const std::vector<LevelRow>& rows, const Content& content, int playsPerLevel,
                   bool contract) {
  std::ostringstream md;
  int outOfBand = 0;
  // Counted whether or not the contract holds, so the report still shows levels outside their band
  // when that does not make them fail.
  for (const LevelRow& r : rows) outOfBand += !r.InBand();
  int failing = 0, totalPlays = 0, totalWins = 0, stuck = 0, lostPast10 = 0, past10 = 0;
  // Starts at the highest possible rate, so that min settles on the lowest one among levels 1 to
  // 5.
  double minEarly = 1;
  for (const LevelRow& r : rows) {
    failing += Fails(r, contract);
    totalPlays += r.plays;
    totalWins += r.wins;
    // A hung play counts as a stuck board here and in the Stuck column; the Faults column tells
    // the two apart.
    stuck += r.stuck + r.hung;
    if (r.level <= 5) minEarly = std::min(minEarly, r.WinRate());
    if (r.level > 10) {
      ++past10;
      // Adds one per level, not per lost play, as it is set against past10, a count of levels.
      lostPast10 += r.losses > 0;
    }
  }
  // The second seed rule is mentioned only when some play uses it: with 1000 plays a level the
  // last seed is still 1000 × L + 1000, with 1001 the last one follows the other rule. It must
  // stay in step with Playtest::SeedOf.
  md << "# Playtest\n\n"
     << playsPerLevel << " plays of each of " << rows.size()
     << " levels by the autoplay player, each from a fresh player record and with its own seed "
        "(play i of level L has the seed "
     << Playtest::kSeedsPerLevel << " × L + i"
     << (playsPerLevel > static_cast<int>(Playtest::kSeedsPerLevel) ? ", past the thousandth 2^32 × L + i"
                                                                    : "")
     << "), so the report is the same every time for the same content. "
     << (contract ? "Only the autoplay player plays, and a level whose win rate leaves its band fails. "
                  : "The careless player (the autoplay player tapping any legal group or explosive bubble at "
                    "random, "
                    "from the same seed) plays each seed too; its plays are counted apart, in the careless "
                    "columns. ")
     << "A play still going after " << Fixed(Playtest::kGameSecondsLimit, 0)
     << " s of game time is a stuck board. Made with `fizzwhirl --playtest " << playsPerLevel
     << (contract ? " --playtest-contract" : "") << "`.\n\n"
     << "![Win rate and three stars per level](playtest.png)\n\n"
     << "- plays by the autoplay player: " << totalPlays << ", won: " << totalWins << " ("
     << Percent(totalPlays ? 1.0 * totalWins / totalPlays : 0) << ")\n"
     << (contract ? "- levels never won, stuck, crashed or outside their band: "
                  : "- levels never won, stuck or crashed: ")
     << failing << "\n"
     << "- stuck boards: " << stuck << "\n"
     << "- levels outside their difficulty band: " << outOfBand << " of " << rows.size() << "\n";
  if (!rows.empty() && rows.front().level <= 5)
    md << "- lowest win rate of levels 1 to 5: " << Percent(minEarly) << "\n";
  // Left out when no level past 10 was played, rather than printing "0 of 0".
  if (past10) md << "- levels past 10 lost in some plays: " << lostPast10 << " of " << past10 << "\n";
  // Three stars should take care: the careless player (a random legal tap) rarely earns them.
  int good3 = 0, goodPlays = 0, careless3 = 0, carelessPlays = 0, carelessWins = 0, early3 = 0,
      earlyPlays = 0;
  for (const LevelRow& r : rows) {
    good3 += r.threeStars;
    goodPlays += r.plays;
    careless3 += r.carelessThreeStars;
    carelessWins += r.carelessWins;
    carelessPlays += r.carelessPlays;
    // A subset of the same careless counts, kept apart to show how easily three stars come on the
    // early levels.
    if (r.level <= 20) {
      early3 += r.carelessThreeStars;
      earlyPlays += r.carelessPlays;
    }
  }
  // Guards the divisions by carelessPlays and drops these lines when no careless player took part,
  // as under the contract. earlyPlays needs its own check below, since a run may hold only levels
  // past 20.
  if (carelessPlays) {
    md << "- three stars: " << Percent(goodPlays ? 1.0 * good3 / goodPlays : 0) << " of the good plays, "
       << Percent(1.0 * careless3 / carelessPlays) << " of the careless plays";
    if (earlyPlays) md << " (" << Percent(1.0 * early3 / earlyPlays) << " on levels 1 to 20)";
    md << "\n- careless plays won: " << carelessWins << " of " << carelessPlays << " ("
       << Percent(1.0 * carelessWins / carelessPlays) << ")\n";
  }
  // The header, the alignment row and the cells written in the loop below share fifteen columns in
  // one order, so a new column has to go into all three.
  md << "\nMoves left are the mean over the plays that were won; goal progress, the mean share of "
        "every goal (level and padlocks) met, over the plays that were lost; game seconds, the mean "
        "length of a play; reshuffles, the boards without a move that the game reshuffled (counted, "
        "not faults). Three stars are the good player's three-star wins; the careless player (a random legal "
        "tap, "
        "on the same seeds) has its wins and its three-star wins. The band is the win rate the level is held "
        "to "
        "(docs/content.md): the default curve's, or one stated in difficulty.json.\n\n"
     << "| Level | Maps, top first | Goals | Moves | Wins | Moves left | Goal progress | Game s | Stuck | "
        "Reshuffles | "
        "Three stars | Careless wins | Careless three stars | Band | Faults |\n"
     << "|---:|---|---|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---|---|\n";
  for (const LevelRow& r : rows) {
    const LevelData* level = content.levelDatabase.GetLevel(r.level);
    std::string status;
    if (r.wins == 0) status = "never won";
    // The std::string is needed: the conditional yields a plain character pointer, and two of
    // those cannot be joined with +.
    if (contract && !r.InBand()) status += (status.empty() ? "" : ", ") + std::string("outside its band");
    // Adds a count only when it is not zero, with a comma only after earlier text: no wins, 2
    // stuck and 1 crashed give "never won, 2 stuck, 1 crashed".
    auto add = [&](int n, const char* what) {
      if (n) status += (status.empty() ? "" : ", ") + std::to_string(n) + " " + what;
    };
    add(r.stuck, "stuck");
    add(r.hung, "hung");
    add(r.crashed, "crashed");
    add(r.carelessFaults, "careless plays stuck or crashed");
    if (!r.firstCrash.empty()) status += " (" + r.firstCrash + ")";
    // A level missing from the database gets empty cells and 0 moves. A mean over no wins or no
    // losses is shown as a dash, which avoids a division by zero and a 0 that would read as a
    // measured value.
    md << "| " << r.level << " | " << (level ? MapsText(*level) : "") << " | "
       << (level ? AllGoalsText(*level) : "") << " | " << (level ? level->moves : 0) << " | " << r.wins << "/"
       << r.plays << " | " << (r.wins ? Fixed(r.movesLeftOnWins / r.wins) : "–") << " | "
       << (r.losses ? Percent(r.progressOnLosses / r.losses) : "–") << " | "
       << Fixed(r.plays ? r.seconds / r.plays : 0) << " | " << (r.stuck + r.hung) << " | " << r.reshuffles
       << " | " << r.threeStars << "/" << r.plays << " | " << r.carelessWins << "/" << r.carelessPlays
       << " | " << r.carelessThreeStars << "/" << r.carelessPlays << " | " << BandColumn(r) << " | " << status
       << " |\n";
  }
  return md.str();
}

// The plays whose replays the report keeps: every play of a failing level that was not won.
bool Kept(const Play& p, const std::vector<LevelRow>& rows, bool contract) {
  if (p.outcome == Outcome::Won) return false;
  // Careless plays are not set apart: one that was not won on a failing level is kept too, and
  // ReplaysSection marks it. A play whose level has no row is not kept.
  for (const LevelRow& r : rows)
    if (r.level == p.level) return Fails(r, contract);
  return false;
}

std::string ReplaysSection(const std::vector<Play>& plays, const std::vector<LevelRow>& rows, bool contract) {
  std::string md;
  for (const Play& p : plays) {
    if (!Kept(p, rows, contract)) continue;
    // The link is relative to playtest.md, so it still works when the report and its replay folder
    // are moved together. A kept play without a replay is listed all the same.
    md += "- level " + std::to_string(p.level) + ", seed " + std::to_string(p.seed) +
          (p.careless ? " (careless)" : "") + ", " + OutcomeName(p.outcome) + ": " +
          (p.replay ? "[replay](" + std::string(kReplayFolder) + "/" + ReplayName(p) + ")"
                    : "no replay (the play left none)") +
          "\n";
  }
  // With nothing to list the heading is left out too, and the report ends with its table.
  if (md.empty()) return md;
  return "\n## Replays of the failing plays\n\nThe plays not won of the levels never won, stuck or crashed. "
         "Watch "
         "one with `fizzwhirl --replay FILE`; check it with `fizzwhirl --headless --replay FILE` "
         "(docs/replays.md).\n\n" +
         md;
}

}  // namespace

Result<void> CheckReplayFolder(const fs::path& out) {
  const std::string dir = (out / kReplayFolder).string();
  struct stat st {};
  // lstat looks at the name itself, where stat would follow a symbolic link and see the folder
  // behind it. A missing name passes, as WriteReplays can create it.
  if (::lstat(dir.c_str(), &st) != 0)
    return errno == ENOENT ? Result<void>() : Fail(dir + ": " + std::strerror(errno));
  if (S_ISDIR(st.st_mode)) return {};
  return Fail(dir + ": is " + (S_ISLNK(st.st_mode) ? "a symbolic link" : "not a folder") +
              "; only a folder or a new name is written");
}

Result<void> WriteReplays(const fs::path& out, const std::map<std::string, std::string>& texts) {
  const fs::path dir = out / kReplayFolder;
  // Has to come before the removal below, which would otherwise delete through a link.
  if (Result<void> r = CheckReplayFolder(out); !r) return r;
  std::error_code ec;
  if (fs::is_directory(dir, ec))
    for (const auto& e : fs::directory_iterator(dir, ec)) {
      const std::string name = e.path().filename().string();
      // Takes away only names shaped like a replay's: "level-7-seed-7003.json" goes, while
      // "notes.md" in the same folder stays.
      if (name.rfind("level-", 0) == 0 && name.find("-seed-") != std::string::npos) fs::remove(e.path(), ec);
    }
  // Comes after the removal, so a run without failing plays still clears the old replays, yet does
  // not create an empty folder.
  if (texts.empty()) return {};
  if (Result<void> r = Files::EnsureWritableDirectory(dir.string()); !r) return r;
  for (const auto& [name, text] : texts)
    if (Result<void> r = WriteOutputText((dir / name).string(), text); !r) return r;
  return {};
}

int WriteReport(const PlaytestRequest& request, const std::vector<int>& levels,
                const std::vector<Play>& plays, const std::map<std::string, std::string>& replays,
                const Content& content, const std::string& assetsDir) {
  std::vector<LevelRow> rows = Rows(levels, plays);
  // Rows gets only levels and plays, so the bands are filled in from the content here, before the
  // first call that judges a row.
  for (LevelRow& r : rows) r.band = content.difficulty.Of(r.level);
  const bool contract = request.contract;
  const fs::path out = request.outDir;
  std::map<std::string, std::string> kept;
  // Picks, by file name, the texts of the plays the report keeps; replays may hold more than
  // these, and only the picked ones are written.
  for (const Play& p : plays)
    if (p.replay && Kept(p, rows, contract))
      if (auto it = replays.find(ReplayName(p)); it != replays.end()) kept.insert(*it);
  const std::string md =
      Report(rows, content, request.playsPerLevel, contract) + ReplaysSection(plays, rows, contract);
  int status = 0;
  const std::string reportPath = (out / "playtest.md").string();
  const Result<void> report = WriteOutputFile(reportPath, [&](std::FILE* f) -> Result<void> {
    // fwrite tells of a failed write only through a short count, so the count is compared with the
    // full length.
    if (std::fwrite(md.data(), 1, md.size(), f) != md.size())
      return Fail(reportPath + ": " + std::strerror(errno));
    return {};
  });
  if (!report) {
    std::cerr << "fizzwhirl: --playtest-out: " << report.Error() << "\n";
    status = 2;
  }
  // Tried even if the report could not be written, as are the replays after it, so one run names
  // every output that fails.
  if (const Result<void> chart =
          DrawChart(rows, request.playsPerLevel, assetsDir, (out / "playtest.png").string());
      !chart) {
    std::cerr << "fizzwhirl: --playtest-out: " << chart.Error() << "\n";
    status = 2;
  }
  if (const Result<void> written = WriteReplays(out, kept); !written) {
    std::cerr << "fizzwhirl: --playtest-out: " << written.Error() << "\n";
    status = 2;
  }
  int failing = 0, wins = 0;
  // Careless plays are counted here, and in plays.size() below, unlike in the report's own total:
  // 50 plays by each player on one level make this line speak of 100 plays.
  for (const Play& p : plays) wins += p.outcome == Outcome::Won;
  for (const LevelRow& r : rows) {
    if (!Fails(r, contract)) continue;
    ++failing;
    std::cerr << "playtest: level " << r.level << ": " << r.wins << " of " << r.plays << " won";
    if (contract && !r.InBand()) {
      std::cerr << " (" << Percent(r.WinRate()) << "), " << (r.WinRate() < r.band.min ? "below" : "above")
                << " its band " << BandText(r.band) << (r.band.stated ? " (stated in difficulty.json)" : "");
      const LevelData* level = content.levelDatabase.GetLevel(r.level);
      // No value comes back both for a rate below the band and for one that no cut brings in, so
      // the next test compares with the band's maximum to choose the advice. For a rate below,
      // nothing can be worked out from these plays, as they ended at the present limit.
      if (const std::optional<int> moves = level ? MovesIntoBand(r, plays, level->moves) : std::nullopt)
        std::cerr << "; a move limit of " << *moves << " instead of " << level->moves << " brings it in";
      else if (r.WinRate() > r.band.max)
        std::cerr << "; no shorter move limit brings it in";
      else
        std::cerr << "; more moves may bring it in (play it again to see)";
    }
    if (r.stuck + r.hung) std::cerr << ", " << (r.stuck + r.hung) << " stuck";
    if (r.crashed) std::cerr << ", " << r.crashed << " crashed";
    if (!r.firstCrash.empty()) std::cerr << " (" << r.firstCrash << ")";
    std::cerr << "\n";
  }
  std::cerr << "playtest: " << wins << " of " << plays.size() << " plays won; " << failing << " of "
            << rows.size() << " levels failing; report in " << (out / "playtest.md").string() << "\n";
  // An output that could not be written outranks failing levels: with both, the result is 2, not
  // 1.
  if (status) return status;
  return failing ? 1 : 0;
}

}  // namespace fw::playtest
