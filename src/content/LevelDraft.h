// The level an author is editing: one element of levels.json, held as the loader reads it, with
// the edits the level editor offers. Every edit keeps a level the loader accepts (it refuses or
// bounds what would not load); what the loader only warns about is shown beside the field it
// names. The draft is checked by the loader itself, on a scratch copy of the content folder
// with the draft in its place, so that the editor can never drift from what the game reads.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "content/AuthoredLevel.h"
#include "content/Difficulty.h"
#include "platform/Result.h"

namespace fw {

struct DraftMap {
  std::string map;                  // a template's id
  std::vector<AuthoredGoal> goals;  // one per padlock (chain i takes goal i)
  BubbleRecipe stack;
  bool operator==(const DraftMap&) const = default;
};

struct LevelDraft {
  int level = 1;
  int moves = 20;
  std::vector<AuthoredGoal> goals;
  std::vector<DraftMap> maps;           // index 0 is the bottom map
  std::optional<StarThresholds> stars;  // the level's own; none takes the file's
  bool operator==(const LevelDraft&) const = default;
};

// What the loader says about one part of the draft. `field` is the path inside the level
// ("moves", "goals[1].score", "levelMaps[0].bubbleStack", "" for the level as a whole).
struct DraftIssue {
  std::string field;
  std::string message;  // the loader's line, as --check-content prints it
  bool error = false;   // a fault that stops the game, or only what --check-content refuses
};

// A template as the editor offers it: its id, its padlocks and whether a level may end on it.
struct DraftMapChoice {
  std::string id;
  int chains = 0;
  bool bottom = false;  // a floor under the spawn point, walled on both sides
};

// The goal kinds an author can pick: every kind a play can meet.
const std::vector<GoalType>& DraftGoalKinds();
// The colours a recipe may hold, in the order the editor shows them.
const std::vector<BubbleType>& DraftColours();

class LevelEditor {
 public:
  // The level numbered `level` of `contentDir`, with `scratchDir` (made when missing) for the
  // checks' copies. Fails with the loader's lines when the folder does not load.
  static Result<LevelEditor> Open(const std::string& contentDir, const std::string& scratchDir, int level);

  const LevelDraft& Draft() const { return draft_; }
  const std::vector<DraftMapChoice>& MapChoices() const { return choices_; }
  const DraftMapChoice* Choice(const std::string& id) const;
  const std::string& ContentDir() const { return contentDir_; }
  // The file's stars, which a level without its own takes.
  StarThresholds FileStars() const { return fileStars_; }
  StarThresholds Stars() const { return draft_.stars.value_or(fileStars_); }

  // The edits. Each returns false and changes nothing when the result would not load.
  bool SetMoves(int moves);             // bounded to 1..9999
  bool SetStars(StarThresholds stars);  // 0 < two < three <= 1
  bool UseFileStars();
  bool AddGoal(GoalType type);   // at most 4, each kind once
  bool RemoveGoal(size_t goal);  // never the level's last goal, level or map
  bool SetGoalType(size_t goal, GoalType type);
  bool SetGoalScore(size_t goal, int score);  // bounded to what the kind allows
  bool SetMapGoalType(size_t map, size_t goal, GoalType type);
  bool SetMapGoalScore(size_t map, size_t goal, int score);
  // The template of a layer; its padlocks' goals are added or dropped to fit its chains.
  bool SetMap(size_t map, const std::string& id);
  bool AddMapOnTop(const std::string& id);
  bool RemoveMap(size_t map);
  // A colour's count in a layer's recipe; 0 takes the colour out. Bounded so that the recipe
  // keeps one bubble at least and at most 500.
  bool SetRecipeCount(size_t map, BubbleType colour, int count);
  int RecipeCount(size_t map, BubbleType colour) const;
  // Why the last edit that was refused was (empty when it was a bound reached, as a count at 0).
  const std::string& Refusal() const { return refusal_; }
  void ForgetRefusal() { refusal_.clear(); }

  // The level as levels.json writes one element of "levels".
  std::string Text() const;
  // Reads a level from text (a file of `name`): checked by the loader as the game would load it
  // at this level's place. On a fault nothing changes, and the message names `name`.
  Result<void> Load(const std::string& text, const std::string& name);
  Result<void> Save(const std::string& path) const;

  // What the loader says about the draft, each line mapped to the field it names.
  std::vector<DraftIssue> Check() const;
  // The issues of `field` and of what lies under it ("goals[0]" takes "goals[0].score").
  static std::vector<DraftIssue> IssuesOf(const std::vector<DraftIssue>& issues, const std::string& field);
  // Writes a copy of the content folder with the draft in its place into the scratch folder
  // and returns that copy's path: what a play or the bot plays the draft on.
  Result<std::string> WriteContent() const;

 private:
  LevelEditor() = default;
  bool Accept(const LevelDraft& next);
  bool Refuse(const std::string& why);
  void FitMapGoals(LevelDraft& d, size_t map) const;
  int GoalsTotal(const LevelDraft& d) const;

  std::string contentDir_, scratchDir_;
  std::string levelsText_;  // the folder's levels.json, whole
  size_t position_ = 0;     // the draft's place in "levels"
  StarThresholds fileStars_;
  std::vector<DraftMapChoice> choices_;
  LevelDraft draft_;
  std::string refusal_;
};

// The win-rate band of a level (content/Difficulty.h): its own from difficulty.json in the
// content folder when it states one, or the default curve.
DifficultyBand BandOf(const std::string& contentDir, int level);

// One seeded play of the bot, as the editor's verdict counts it.
struct BotPlay {
  bool won = false;
  int movesLeft = 0;  // at the end; a play not won counts none
  int stars = 0;
};

// The bot's verdict on a level: how often it wins and how well.
struct BotVerdict {
  int plays = 0, wins = 0, threeStars = 0;
  // The mean moves left over the best 5 % of the plays (one play at least), the plays not won
  // counting none: how much room the level leaves a player who plays it well.
  double bestMovesLeft = 0;
  double WinRate() const { return plays ? static_cast<double>(wins) / plays : 0; }
  double ThreeStarRate() const { return plays ? static_cast<double>(threeStars) / plays : 0; }
  // Plays per win; none when no play was won.
  std::optional<double> AttemptsPerWin() const {
    if (wins == 0) return std::nullopt;
    return static_cast<double>(plays) / wins;
  }
};
BotVerdict TallyPlays(const std::vector<BotPlay>& plays);

}  // namespace fw
