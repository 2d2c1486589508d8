// The level editor's screen: the level's move limit, stars, goals and maps (top to bottom,
// each with its recipe and its padlocks' goals) with what the author's check says about each
// beside it, and PLAY, BOT, SAVE and LOAD. What the screen cannot do on its own (play, the bot's
// plays, files) is the host's: the shell fills it in for the desktop and for the page.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "content/LevelDraft.h"
#include "platform/Scene.h"

namespace fw {

class UIText;

struct EditorHost {
  LevelEditor* editor = nullptr;  // outlives the screen: the edits stay over a play
  std::function<void()> play;     // plays the draft; the editor comes back after it
  // Starts the bot's seeded plays of the draft; false, with the reason in `error`, when it cannot.
  std::function<bool(std::string& error)> askBot;
  // Once the plays are over: the verdict, or the reason there is none.
  std::function<std::optional<Result<BotVerdict>>()> botDone;
  std::string botWorkers;             // "8 worker processes"
  std::function<std::string()> save;  // what became of the draft ("saved to ...", or the fault)
  std::function<std::string()> load;  // the same for a load; the page's answer may come later
  std::function<void()> leave;
};

class LevelEditorScreen : public Component {
 public:
  static constexpr int kBotPlays = 50;
  EditorHost host;

  void Update() override;

  // The layer shown, counted from the bottom map (0).
  size_t Layer() const { return layer_; }
  void ShowLayer(size_t layer);
  // A line under the buttons: what the last save, load or bot said.
  void SetStatus(const std::string& text);
  const std::string& Status() const { return status_; }
  // Builds the screen again from the draft (after an edit or a load).
  void Refresh() { dirty_ = true; }
  bool BotRunning() const { return botRunning_; }
  const std::optional<BotVerdict>& Verdict() const { return verdict_; }
  // "WIN 62 %  3 STARS 20 %  BEST 5 %: 4.3 MOVES LEFT  2.1 TRIES A WIN"; "IN ITS BAND [0.40, 1.00]".
  static std::string VerdictLine(const BotVerdict& v);
  static std::string BandLine(const BotVerdict& v, const DifficultyBand& band);
  // The loader's words about a field, without its file and place, for the line beside it.
  static std::string IssueText(const std::vector<DraftIssue>& issues);

 private:
  void Build();
  void Edit(const std::function<bool(LevelEditor&)>& edit);

  size_t layer_ = static_cast<size_t>(-1);  // the top map first: the one played first
  bool dirty_ = true;
  bool botRunning_ = false;
  double botStarted_ = 0;
  std::optional<BotVerdict> verdict_;
  std::string status_;
  ObjRef root_, bottom_;
};

// Builds the editor scene's canvas with its screen; the host is filled in by the caller.
LevelEditorScreen& BuildLevelEditorScreen();

// How the level map opens the editor: set by the shell where the editor is offered.
struct EditorEntry {
  static std::function<void(int level)>& Open();
};

}  // namespace fw
