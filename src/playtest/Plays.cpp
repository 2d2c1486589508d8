#include "playtest/Plays.h"

#include <cmath>
#include <cstdio>

#include "platform/Time.h"
#include "playtest/Playtest.h"

namespace fw::playtest {

const char* OutcomeName(Outcome o) {
  switch (o) {
    case Outcome::Won:
      return "won";
    case Outcome::Lost:
      return "lost";
    case Outcome::Stuck:
      return "stuck";
    case Outcome::Hung:
      return "hung";
    case Outcome::Crashed:
      return "crashed";
  }
  return "";
}

bool OutcomeByName(const std::string& name, Outcome& out) {
  for (Outcome o : {Outcome::Won, Outcome::Lost, Outcome::Stuck, Outcome::Hung, Outcome::Crashed})
    if (name == OutcomeName(o)) {
      out = o;
      return true;
    }
  return false;
}

std::string Fixed(double v, int digits) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.*f", digits, v);
  return buf;
}

std::string Percent(double share) {
  return std::to_string(static_cast<int>(std::lround(share * 100))) + " %";
}

// A whole number of a file, read only when it lies in [min, max]: a count read from a file is
// checked before anything is sized or summed by it.
bool ReadWhole(const Json& j, long long min, long long max, long long& out) {
  if (j.is_number_unsigned()) {
    if (j.get<uint64_t>() > static_cast<uint64_t>(max)) return false;
    out = static_cast<long long>(j.get<uint64_t>());
  } else if (j.is_number_integer()) {
    out = j.get<long long>();
  } else {
    return false;
  }
  return out >= min && out <= max;
}

bool ReadShare(const Json& j, double min, double max, double& out) {
  if (!j.is_number()) return false;
  out = j.get<double>();
  return std::isfinite(out) && out >= min && out <= max;
}

// The frames a child plays before its --seconds limit stops it, counted as the game's clock adds up.
uint64_t FramesWithin(double seconds) {
  double t = 0;
  uint64_t frames = 0;
  while (t < seconds) {
    t += Time::kStep;
    ++frames;
  }
  return frames;
}

// How one play went, as a child's summary or a part's entry holds it; every value within what a
// play can give. The message names the member.
Result<PlaySummary> ReadSummary(const Json& j) {
  if (!j.is_object()) return Fail("not an object");
  PlaySummary s;
  long long whole = 0;
  for (const char* key : {"finished", "won"}) {
    if (!j.contains(key) || !j[key].is_boolean())
      return Fail(std::string("\"") + key + "\" is not true or false");
  }
  s.finished = j["finished"].get<bool>();
  s.won = j["won"].get<bool>();
  if (!j.contains("movesLeft") || !ReadWhole(j["movesLeft"], 0, 9999, whole))
    return Fail("\"movesLeft\" is not a whole number from 0 to 9999");
  s.movesLeft = static_cast<int>(whole);
  static const long long frames = static_cast<long long>(FramesWithin(Playtest::kGameSecondsLimit));
  if (!j.contains("reshuffles") || !ReadWhole(j["reshuffles"], 0, frames, whole))
    return Fail("\"reshuffles\" is not a whole number from 0 to " + std::to_string(frames));
  s.reshuffles = static_cast<int>(whole);
  if (!j.contains("stars") || !ReadWhole(j["stars"], 0, 3, whole))
    return Fail("\"stars\" is not a whole number from 0 to 3");
  s.stars = static_cast<int>(whole);
  if (!j.contains("goalProgress") || !ReadShare(j["goalProgress"], 0, 1, s.goalProgress))
    return Fail("\"goalProgress\" is not a number from 0 to 1");
  const double maxSeconds = Playtest::kGameSecondsLimit + 1;
  if (!j.contains("seconds") || !ReadShare(j["seconds"], 0, maxSeconds, s.seconds))
    return Fail("\"seconds\" is not a number from 0 to " + Fixed(maxSeconds, 0));
  return s;
}

// Every play of the plan, in the one order all machines agree on: level by level, then play by play.
std::vector<Play> Plan(const std::vector<int>& levels, int playsPerLevel, bool careless) {
  std::vector<Play> plays;
  for (int l : levels)
    for (int i = 1; i <= playsPerLevel; ++i) {
      Play p;
      p.level = l;
      p.seed = Playtest::SeedOf(l, i);
      plays.push_back(p);
      if (!careless) continue;
      // The careless player plays the same seeds right after: what a level gives to random taps.
      p.careless = true;
      plays.push_back(std::move(p));
    }
  return plays;
}

std::vector<LevelRow> Rows(const std::vector<int>& levels, const std::vector<Play>& plays) {
  std::vector<LevelRow> rows;
  for (int l : levels) {
    LevelRow r;
    r.level = l;
    for (const Play& p : plays) {
      if (p.level != l) continue;
      if (p.careless) {
        // Beside the good player's figures, which stay as they were.
        ++r.carelessPlays;
        r.carelessWins += p.outcome == Outcome::Won;
        r.carelessThreeStars += p.outcome == Outcome::Won && p.summary.stars == 3;
        if (p.outcome != Outcome::Won && p.outcome != Outcome::Lost) {
          ++r.carelessFaults;
          if (r.firstCrash.empty())
            r.firstCrash = "careless seed " + std::to_string(p.seed) + ": " + OutcomeName(p.outcome) +
                           (p.note.empty() ? "" : ": " + p.note);
        }
        continue;
      }
      ++r.plays;
      r.threeStars += p.outcome == Outcome::Won && p.summary.stars == 3;
      r.seconds += p.summary.seconds;
      r.reshuffles += p.summary.reshuffles;
      switch (p.outcome) {
        case Outcome::Won:
          ++r.wins;
          r.movesLeftOnWins += p.summary.movesLeft;
          break;
        case Outcome::Lost:
          ++r.losses;
          r.progressOnLosses += p.summary.goalProgress;
          break;
        case Outcome::Stuck:
          ++r.stuck;
          break;
        case Outcome::Hung:
          ++r.hung;
          break;
        case Outcome::Crashed:
          ++r.crashed;
          break;
      }
      if (!p.note.empty() && r.firstCrash.empty())
        r.firstCrash = "seed " + std::to_string(p.seed) + ": " + p.note;
    }
    rows.push_back(r);
  }
  return rows;
}

std::string ReplayName(const Play& p) {
  return "level-" + std::to_string(p.level) + "-seed-" + std::to_string(p.seed) +
         (p.careless ? "-careless" : "") + ".json";
}

}  // namespace fw::playtest
