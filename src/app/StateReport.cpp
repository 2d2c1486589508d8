/*
 * Gathers the running game into one JSON object and hands it out as text, through StateReport for
 * C++ callers and fizz_state for C ones. The report starts with the facts that need no game, then
 * gains the record, level, layout, panel, tip, bubbles and groups as the objects behind them are
 * found. Small helpers turn canvas and world positions into screen pixels, so that the points
 * share one coordinate system. The report is built afresh on each call; only the text behind
 * fizz_state's pointer is kept.
 */
#include "app/StateReport.h"
#include "app/GameScene.h"

#include <nlohmann/json.hpp>

#include "app/ContentWatch.h"
#include "board/Bubble.h"
#include "board/BubbleController.h"
#include "board/ExplosiveBubble.h"
#include "core/GameManager.h"
#include "core/InputManager.h"
#include "core/SessionStats.h"
#include "levels/LevelManager.h"
#include "platform/Render.h"
#include "pool/PoolingManager.h"
#include "progress/UserDataController.h"
#include "ui/GameUIController.h"
#include "ui/HudLayout.h"
#include "ui/LoadingManager.h"
#include "ui/TipController.h"

namespace fw {
namespace {

nlohmann::json Point(Vec2 p) { return {{"x", p.x}, {"y", p.y}}; }

// The kind is added to the point itself, so an entry is flat: x, y and kind side by side.
nlohmann::json BubbleEntry(const Camera& camera, const Bubble& b) {
  nlohmann::json e = Point(camera.WorldToScreen(b.Object().Position().xy()));
  e["kind"] = std::string(BubbleTypeName(b.type));
  return e;
}

// The buttons a press can reach now, where they are on the screen (the full-screen blockers
// are left out: they are no button a player aims at).
nlohmann::json UsableButtons() {
  nlohmann::json out = nlohmann::json::array();
  std::vector<UIButton*> buttons;
  World::Get().ForEach([&](const SceneObject& o) {
    // One vector serves all objects, so it is emptied first and holds only this object's buttons.
    buttons.clear();
    o.GetAll(buttons);
    for (UIButton* b : buttons) {
      // Width is what marks a blocker: a button 599 wide stays in the list, one of 600 is left
      // out.
      if (!b->interactable || !b->Object().ActiveInHierarchy() || b->size.x >= 600) continue;
      if (b->Object().WorldScale().x < 0.5f) continue;  // a panel shrunk away
      nlohmann::json e = Point(Screen::CanvasToScreen(CanvasPointOf(b->Object())));
      e["name"] = b->Object().Name();
      out.push_back(e);
    }
  });
  return out;
}

// A canvas rectangle in screen pixels, (0,0) top left, as the bubbles and buttons are given.
nlohmann::json ScreenRect(const CanvasRect& r) {
  const Vec2 a = Screen::CanvasToScreen({r.left, r.top}), b = Screen::CanvasToScreen({r.right, r.bottom});
  return {{"left", a.x}, {"top", a.y}, {"right", b.x}, {"bottom", b.y}};
}

// Describes the tip on show, or gives JSON null when there is none. Without a camera the lit list
// stays empty and the finger and hand are missing, but the text and the card are still reported.
nlohmann::json TipEntry(const Camera* camera) {
  const SceneObject* node = World::Get().Find("TipHints");
  const TipController* tc = node ? node->Get<TipController>() : nullptr;
  if (!tc || !tc->ShownTip()) return nullptr;
  nlohmann::json t = {{"id", tc->ShownTip()->id},
                      {"text", tc->ShownTip()->text},
                      {"guided", tc->Guiding()},
                      {"missed", tc->MissedPresses()},
                      {"lit", nlohmann::json::array()}};
  if (camera) {
    for (const Bubble* b : tc->LitBubbles()) t["lit"].push_back(BubbleEntry(*camera, *b));
    if (const std::optional<Vec2> tip = tc->Fingertip()) t["finger"] = Point(camera->WorldToScreen(*tip));
    if (tc->hand && tc->hand->ActiveInHierarchy())
      t["hand"] = Point(camera->WorldToScreen(tc->hand->Position().xy()));
  }
  if (tc->card) {
    const Vec2 at = Screen::CanvasToScreen(CanvasPointOf(*tc->card));
    // The card's size is in canvas units and must be scaled like its position: at a scale of 0.5
    // both sides are halved.
    const float k = Screen::CanvasScale();
    t["card"] = {{"x", at.x}, {"y", at.y}, {"w", TipCard::kWidth * k}, {"h", TipCard::kHeight * k}};
  }
  return t;
}

}  // namespace

std::string StateReport() {
  const SessionStats& stats = SessionStats::Get();
  const SceneParts scene = BuiltScene();
  // Tip, panel, bubbles and groups get null or an empty array here, so a reader finds the keys
  // even when a later stage is skipped.
  nlohmann::json s = {
      {"scene", Scenes::ActiveName()},
      {"width", Screen::Width()},
      {"height", Screen::Height()},
      {"loading", scene.curtain && scene.curtain->IsLoading()},
      {"cloudsInView", scene.curtain ? scene.curtain->CloudsInView() : 0},
      {"buttons", UsableButtons()},
      {"tip", nullptr},
      {"pops", stats.bubblesPopped},
      {"playsEnded", stats.playsEnded},
      {"wins", stats.wins},
      {"losses", stats.losses},
      {"panel", nullptr},
      {"bubbles", nlohmann::json::array()},
      {"groups", nlohmann::json::array()},
      // A watched run's (--watch) faults of the last edit, shown on the screen, and its reloads.
      {"contentFaults", ContentWatcher::Faults()},
      {"reloads", ContentWatcher::Reloads()},
  };
  // The record arrives as JSON text; parsing it nests it as an object instead of one escaped
  // string. The last argument turns parse exceptions off.
  if (const UserData* record = UserDataController::Current())
    s["record"] = nlohmann::json::parse(UserDataController::ToJson(*record), nullptr, false);
  GameManager* gm = scene.game;
  // Without a game the report ends here: level, moves and layout are absent, and the keys set up
  // above keep their starting values.
  if (!gm) return s.dump();
  s["level"] = gm->level;
  s["completed"] = gm->isGameCompleted;
  if (gm->inputManager) {
    s["moves"] = gm->inputManager->GetMovesLeft();
    s["input"] = gm->inputManager->IsActive();
  }
  if (GameUIController* hud = gm->gameUIController) {
    // The HUD's layout: beside the board or across its top, the bar's rectangle and the panel's
    // at its full size, and the unsafe edges it keeps clear of.
    if (const HudLayout* layout = hud->Object().Get<HudLayout>()) {
      const Screen::Insets in = Screen::SafeArea();
      s["layout"] = {
          {"side", layout->Side()},
          {"bar", ScreenRect(layout->BarRect())},
          {"panel", ScreenRect(layout->PanelRect())},
          {"insets", {{"left", in.left}, {"top", in.top}, {"right", in.right}, {"bottom", in.bottom}}}};
    }
    SceneObject* panel = hud->gamePanel.Get();
    // Open once its opening tween is done, as a player sees it.
    if (panel && panel->ActiveInHierarchy() && panel->LocalScale().x > 0.99f) {
      nlohmann::json p = {{"message", hud->messageText ? hud->messageText->text : ""}};
      // The panel can be reported without a button, so a reader must check for that key before
      // using its place.
      if (hud->playButton) {
        p["button"] = Point(Screen::CanvasToScreen(hud->playButton->Object().Position().xy()));
        p["button"]["text"] = hud->playButtonText ? hud->playButtonText->text : "";
      }
      s["panel"] = p;
    }
  }
  Camera* camera = Camera::Main();
  s["tip"] = TipEntry(camera);
  PoolingManager* pool = scene.pool;
  if (camera && pool) {
    // Ordinary and explosive bubbles come from two lists but share one array, told apart by their
    // kind. A reference that yields no bubble is skipped, as is a bubble whose collider is missing
    // or disabled.
    for (const Ref<Bubble>& ref : pool->Bubbles())
      if (const Bubble* b = ref.Get(); b && b->bubbleCollider && b->bubbleCollider->Enabled())
        s["bubbles"].push_back(BubbleEntry(*camera, *b));
    for (const Ref<ExplosiveBubble>& ref : pool->ExplosiveBubbles())
      if (const Bubble* b = ref.Get(); b && b->bubbleCollider && b->bubbleCollider->Enabled())
        s["bubbles"].push_back(BubbleEntry(*camera, *b));
  }
  if (camera && gm->bubbleController) {
    std::vector<BubbleController::Group> groups;
    gm->bubbleController->FindGroups(groups);
    for (const BubbleController::Group& g : groups) {
      // The entry takes its place and kind from the tapped bubble, so a group without one cannot
      // be described. No minimum size is applied here; a reader who wants a tap that pops must
      // look at the size.
      if (!g.tapped) continue;
      nlohmann::json e = BubbleEntry(*camera, *g.tapped);
      e["size"] = g.size;
      s["groups"].push_back(e);
    }
  }
  return s.dump();
}

}  // namespace fw

// The static string owns the characters, so the pointer outlives the function. Each call
// overwrites them: a caller that needs two reports must copy the first.
extern "C" const char* fizz_state() {
  static std::string text;
  text = fw::StateReport();
  return text.c_str();
}
