/*
 * Boils the running shell down to one screen word and one text line, and uses them for tracing and
 * for staged pictures. CurrentScreen reads the scene's curtain, game and UI controller; StateLine
 * starts from its answer and adds the level, moves, tip, clock, buttons and group. ShellTracer
 * prints that line when its key differs from the last one printed. Showcase polls the screen word,
 * steers towards its goal, holds there and asks the engine to quit. Both are spread over many
 * updates, each comparing the present state with what earlier ones stored.
 */
#include "app/ShellTrace.h"
#include "app/GameScene.h"

#include <cmath>
#include <cstdio>
#include <vector>

#include "app/ContentWatch.h"
#include "board/Bubble.h"
#include "board/BubbleController.h"
#include "core/GameManager.h"
#include "core/InputManager.h"
#include "platform/Engine.h"
#include "platform/Render.h"
#include "platform/Time.h"
#include "progress/UserDataController.h"
#include "ui/GameUIController.h"
#include "ui/LevelMap.h"
#include "ui/LoadingManager.h"
#include "ui/PauseController.h"
#include "ui/TipController.h"

namespace fw {
namespace {

std::string Pixel(Vec2 p) {
  return std::to_string(std::lround(p.x)) + "," + std::to_string(std::lround(p.y));
}

bool OnScreen(Vec2 p) { return p.x >= 0 && p.y >= 0 && p.x < Screen::Width() && p.y < Screen::Height(); }

// Joins the usable buttons as Name@x,y with semicolons; the result is empty when none qualifies.
std::string Buttons() {
  std::string out;
  std::vector<UIButton*> buttons;
  World::Get().ForEach([&](const SceneObject& o) {
    buttons.clear();
    o.GetAll(buttons);
    for (UIButton* b : buttons) {
      if (!b->interactable || !b->Object().ActiveInHierarchy() || b->size.x >= 600)
        continue;                                       // not the blockers
      if (b->Object().WorldScale().x < 0.5f) continue;  // a panel shrunk away
      const Vec2 at = Screen::CanvasToScreen(CanvasPointOf(b->Object()));
      if (!OnScreen(at)) continue;
      if (!out.empty()) out += ";";
      out += b->Object().Name() + "@" + Pixel(at);
    }
  });
  return out;
}

const TipController* Tips() {
  const SceneObject* node = World::Get().Find("TipHints");
  return node ? node->Get<TipController>() : nullptr;
}

// Picks a bubble to tap: the largest group of two or more whose tapped bubble lies between 25% and
// 95% of the window's height (200 to 760 in a window 800 high) and not over a button. Empty when
// there is no such group, game, bubble controller or camera.
std::string Group() {
  GameManager* gm = BuiltScene().game;
  Camera* camera = Camera::Main();
  if (!gm || !gm->bubbleController || !camera) return "";
  std::vector<BubbleController::Group> groups;
  gm->bubbleController->FindGroups(groups);
  // The biggest group well inside the view and clear of the buttons.
  const BubbleController::Group* best = nullptr;
  for (const auto& g : groups) {
    if (g.size < 2 || !g.tapped) continue;
    const Vec2 at = camera->WorldToScreen(g.tapped->Object().Position().xy());
    if (at.y < Screen::Height() * 0.25f || at.y > Screen::Height() * 0.95f || UISystem::IsOverButton(at))
      continue;
    // Strictly greater, so the first of equal groups stays: sizes 3, 5, 5 give the second.
    if (!best || g.size > best->size) best = &g;
  }
  return best ? Pixel(camera->WorldToScreen(best->tapped->Object().Position().xy())) : "";
}

}  // namespace

// The order of the tests decides when several states hold at once: a loading curtain wins over
// everything under it, and an open card or map over a pause.
std::string CurrentScreen() {
  if (LoadingManager* curtain = BuiltScene().curtain; curtain && curtain->IsLoading()) return "loading";
  GameManager* gm = BuiltScene().game;
  if (!gm || !gm->gameUIController) return "none";
  GameUIController* hud = gm->gameUIController;
  if (hud->IsAllLevelsCardOpen()) return "card";
  if (hud->levelMap && hud->levelMap->IsOpen()) return "map";
  if (hud->pauseController && hud->pauseController->IsPaused()) return "paused";
  // A finished play whose panel is not open yet counts as loading. This must come before the start
  // test, which looks for the same open panel.
  if (gm->IsFinished()) return hud->IsPanelOpen() ? (gm->starsEarned > 0 ? "won" : "lost") : "loading";
  if (hud->IsPanelOpen()) return "start";
  if (gm->inputManager && gm->inputManager->IsActive()) return "playing";
  return "loading";
}

std::string StateLine() {
  const std::string screen = CurrentScreen();
  GameManager* gm = BuiltScene().game;
  std::string line = "state: screen=" + screen;
  if (gm) {
    line += " level=" + std::to_string(gm->level);
    line += " frontier=" + std::to_string(UserDataController::GetRecentlyUnlockedLevel());
    if (gm->inputManager) line += " moves=" + std::to_string(gm->inputManager->GetMovesLeft());
    if (gm->bubbleController)
      line += std::string(" settled=") + (gm->bubbleController->IsSettled() ? "1" : "0");
    if (gm->starsEarned > 0) line += " stars=" + std::to_string(gm->starsEarned);
  }
  if (LoadingManager* curtain = BuiltScene().curtain)
    line += " clouds=" + std::to_string(curtain->CloudsInView());
  // A watched run (--watch): the reloads that took, and whether an edit's faults are showing.
  if (ContentWatcher::Reloads() > 0) line += " reloads=" + std::to_string(ContentWatcher::Reloads());
  if (!ContentWatcher::Faults().empty()) line += " content=faults";
  const TipController* tips = Tips();
  if (tips && tips->ShownTip()) line += " tip=" + tips->ShownTip()->id + (tips->Guiding() ? "" : ",hidden");
  char t[32];
  std::snprintf(t, sizeof t, " t=%.3f", Time::time);
  line += t;
  // Written even when the list is empty, because ShellTracer::Update cuts the line at this label.
  line += " buttons=" + Buttons();
  if (screen == "playing") line += " group=" + Group();
  if (const std::optional<Vec2> finger = tips ? tips->Fingertip() : std::nullopt; finger && Camera::Main())
    line += " finger=" + Pixel(Camera::Main()->WorldToScreen(*finger));
  return line;
}

void ShellTracer::Update() {
  std::string line = StateLine();
  // Printed when something other than the clock and the group changed: a button that moves
  // (a panel growing, the map scrolling) prints its new place, so a click can trust the last line.
  const size_t t = line.find(" t="), buttons = line.find(" buttons="), group = line.find(" group=");
  // For example "level=2 t=1.000 buttons=A@5,6 group=7,8" becomes "level=2 buttons=A@5,6". A
  // finger after the group is dropped with it; without a group the second part runs to the end of
  // the line.
  const std::string key =
      line.substr(0, t) + line.substr(buttons, group == std::string::npos ? group : group - buttons);
  if (key == lastKey_) return;
  lastKey_ = key;
  std::fprintf(stderr, "%s\n", line.c_str());
  std::fflush(stderr);
}

// Works in two phases told apart by since_: negative while the goal is still ahead, afterwards the
// real time at which it was seen.
void Showcase::Update() {
  const std::string screen = CurrentScreen();
  GameManager* gm = BuiltScene().game;
  if (since_ < 0) {
    if (what_ == "map" && screen == "start" && gm && gm->gameUIController && gm->gameUIController->levelMap &&
        !opened_) {
      opened_ = true;
      gm->gameUIController->levelMap->Open();
    }
    // Some moves into the level (with --autoplay), on a settled heap; "settings" turns the
    // pause panel to its settings card.
    const bool pausing = what_ == "pause" || what_ == "settings";
    if (pausing && screen == "playing" && playingSince_ < 0) playingSince_ = Time::time;
    // Play first seen at game time 4.0 can be paused only after 13.0, and then only once the heap
    // has settled.
    if (pausing && screen == "playing" && Time::time - playingSince_ > kPlayBeforePause &&
        gm->bubbleController->IsSettled() && gm->gameUIController->pauseController) {
      gm->gameUIController->pauseController->Pause();
      if (what_ == "settings") gm->gameUIController->pauseController->OpenSettings();
    }
    const std::string goal = what_ == "map" ? "map" : pausing ? "paused" : "won";
    // The screen was read before any pause made above, so that pause is noticed on a later update.
    if (screen == goal) since_ = Time::realTime;
    return;
  }
  // Long enough for the panel's tweens, the stars and the confetti to be seen.
  const double hold = what_ == "win" ? 1.75 : 1.0;
  // Real time, unlike the wait before the pause: a win seen at 20.0 quits on the first update from
  // 21.75 on.
  if (Time::realTime - since_ >= hold) Engine::RequestQuit();
}

}  // namespace fw
