// The editor draws with the HUD's own look: the bar's art, the blue and green buttons, the
// bold font with a shadow, the goal sprites. Reference canvas 540 wide; the rows hang from the
// top edge and the actions stand on the bottom edge, so a taller screen only spreads them.
#include "ui/LevelEditorScreen.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>

#include "platform/Audio.h"
#include "platform/Log.h"
#include "platform/Render.h"
#include "platform/TextMetrics.h"
#include "platform/World.h"
#include "ui/GoalSprite.h"

namespace fw {
namespace {

// The base of the editor's draw orders: strips and the header bar lie at 20, button art and recipe
// balls at 22, and texts at 24. A new widget needs an order that fits between these, or it is
// drawn over its caption or hidden by its strip.
constexpr int kEdOrder = 20;
constexpr Color kEdBarColor = Color::Rgb(34, 40, 84, 235);
constexpr Color kEdCaption = Color::Rgb(176, 196, 255);
constexpr Color kEdInk = Color::Rgb(255, 255, 255);
constexpr Color kEdShadow = Color::Rgb(10, 12, 30, 170);
constexpr Color kEdWarnInk = Color::Rgb(255, 214, 120);
constexpr Color kEdButtonColor = Color::Rgb(86, 196, 100);
constexpr Color kEdButtonShadow = Color::Rgb(30, 90, 40, 180);
constexpr const char* kEdBlue = "button_blue";
constexpr const char* kEdGreen = "button";
constexpr float kEdWidth = 524;       // the bar's width, as the HUD's
constexpr float kEdIssueWidth = 500;  // a line beside a field wraps at this
constexpr Vec2 kEdStep{44, 40};       // the small - and + buttons

// Goes through the shared table from front to back, so the first entry for a type wins. A type the
// table lacks still gets a picture, the blue bubble, and callers never have to handle null.
const char* EdSpriteOf(GoalType type) {
  for (const GoalSpriteName& l : kGoalSpriteNames)
    if (l.type == type) return l.sprite;
  return "bubble_blue";
}

// A null sprite name and a name the library doesn't find end the same way, as -1, and the image is
// then a plain shape in `color`. Callers that want another colour or corner for that case look at
// `sprite` afterwards and overwrite them.
UIImage& EdImage(SceneObject& obj, const char* sprite, Vec2 size, Color color, int order) {
  UIImage& image = obj.Add<UIImage>();
  image.sprite = sprite ? SpriteLibrary::Find(sprite) : -1;
  image.size = size;
  image.color = color;
  image.order = order;
  // Half the shorter side gives a circle for a square and a pill for an oblong: 44 by 40 gets a
  // radius of 20.
  if (image.sprite < 0) image.cornerRadius = std::min(size.x, size.y) * 0.5f;
  return image;
}

// Makes a child object for the text, so `at` counts from the parent's own origin, and moving or
// scaling a strip carries its texts along. The text is bold, and EdWrap measures bold for that
// reason: change one and the other must follow.
UIText& EdText(SceneObject& parent, const std::string& name, Vec2 at, const std::string& text, float size,
               Color color = kEdInk, TextAlign align = TextAlign::Center) {
  SceneObject& obj = World::Get().Create(name, &parent);
  obj.SetLocalPosition({at.x, at.y, 0});
  UIText& t = obj.Add<UIText>();
  t.text = text;
  t.fontSize = size;
  t.bold = true;
  t.color = color;
  t.shadow = kEdShadow;
  t.order = kEdOrder + 4;
  t.align = align;
  return t;
}

// Builds one object with image and button of the same size, and the caption as its child. `onTap`
// must hold a callable, since the listener calls it without a test. Callers get the button back
// but the rest of the screen finds nothing through it: a rebuild simply makes new ones.
UIButton& EdButton(SceneObject& parent, const std::string& name, Vec2 at, Vec2 size,
                   const std::string& caption, float fontSize, const char* sprite,
                   std::function<void()> onTap) {
  SceneObject& obj = World::Get().Create(name, &parent);
  obj.SetLocalPosition({at.x, at.y, 0});
  EdImage(obj, sprite, size, Color(1, 1, 1, 1), kEdOrder + 2);
  // EdImage was given white, which leaves the sprite's own colours as they are. Without a sprite
  // that would be a white pill under white ink, so the shape is painted green.
  if (obj.Get<UIImage>()->sprite < 0) obj.Get<UIImage>()->color = kEdButtonColor;
  UIButton& b = obj.Add<UIButton>();
  b.size = size;
  // The callback is moved into the listener, which then owns it for the button's life. The click
  // sounds before the tap runs, so a refused edit is heard as a click and then its own sound.
  b.AddListener([tap = std::move(onTap)] {
    Audio::Play(Sound::Click);
    tap();
  });
  UIText& t = EdText(obj, name + "Text", {0, 2}, caption, fontSize);
  t.shadow = kEdButtonShadow;
  return b;
}

// A row's backing strip, as the level map's note under its header.
SceneObject& EdStrip(SceneObject& parent, const std::string& name, float y, float height) {
  SceneObject& obj = World::Get().Create(name, &parent);
  obj.SetLocalPosition({0, y, 0});
  EdImage(obj, nullptr, {kEdWidth, height}, kEdBarColor.WithAlpha(0.72f), kEdOrder);
  // Overrides the radius EdImage chose for a shape without a sprite. For the layer's strip, 524 by
  // 300, that would have been 150.
  obj.Get<UIImage>()->cornerRadius = 18;
  return obj;
}

// Cut into lines no wider than `width` at `px`; at most `lines`, the last ending in "..." when
// there was more.
std::vector<std::string> EdWrap(const std::string& text, float px, float width, size_t lines) {
  // Greedy fill: each word is tried at the end of the current line, and when it doesn't fit the
  // line is stored and the word starts the next one. Empty text gives an empty list, so callers
  // then create no text objects at all.
  std::vector<std::string> out;
  std::string line, word;
  auto fits = [&](const std::string& s) {
    // When no measured width is to be had, each byte counts as 0.55 of the font size: 10 bytes at
    // 15 px are taken as 82.5 wide.
    return TextMetrics::LineWidth(s, px, true).value_or(s.size() * px * 0.55f) <= width;
  };
  size_t at = 0;
  while (at <= text.size()) {
    // With no space left, find gives npos and min turns it into the text's end. `at` then becomes
    // size + 1, which ends the loop after the last word.
    const size_t space = std::min(text.find(' ', at), text.size());
    word = text.substr(at, space - at);
    at = space + 1;
    const std::string tried = line.empty() ? word : line + " " + word;
    // A word too wide for a line of its own is still taken when the line is empty. Without that
    // case it would push out an empty line first. Such a word is not split, so its line may be
    // wider than `width`.
    if (fits(tried) || line.empty()) {
      line = tried;
      continue;
    }
    out.push_back(line);
    line = word;
    // Leaves with the word that didn't fit still in `line`, which is how the code below knows that
    // text was cut off.
    if (out.size() == lines) break;
  }
  // Either there is room and the unfinished line is the last one, or the limit was reached with
  // something left over. The test of `at` covers the case where the word carried over is empty, as
  // two spaces in a row produce, while more text follows.
  if (out.size() < lines && !line.empty())
    out.push_back(line);
  else if (out.size() == lines && (!line.empty() || at <= text.size())) {
    // Letters go from the end until the line and its dots fit together, so the mark doesn't push
    // the line over the width.
    std::string& last = out.back();
    while (!last.empty() && !fits(last + "...")) last.pop_back();
    last += "...";
  }
  return out;
}

// The issues of a field in one to three lines under the field.
void EdIssueLines(SceneObject& parent, const std::string& name, float y,
                  const std::vector<DraftIssue>& issues) {
  // No issues give an empty text and nothing is drawn. Build moves its row position down on its
  // own by the same condition, a list that isn't empty, so the two have to agree.
  const std::string text = LevelEditorScreen::IssueText(issues);
  if (text.empty()) return;
  const std::vector<std::string> lines = EdWrap(text, 15, kEdIssueWidth, 3);
  for (size_t i = 0; i < lines.size(); ++i)
    EdText(parent, name + std::to_string(i), {0, y - static_cast<float>(i) * 18}, lines[i], 15, kEdWarnInk);
}

std::string EdShare(double v) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%.2f", v);
  return buf;
}

// Rounds to the nearest whole percent, with halves away from zero: 0.125 reads "13 %".
std::string EdPercent(double v) { return std::to_string(static_cast<int>(std::lround(v * 100))) + " %"; }

std::string EdOneDecimal(double v) {
  char buf[24];
  std::snprintf(buf, sizeof buf, "%.1f", v);
  return buf;
}

GoalType EdNextKind(GoalType type) {
  const std::vector<GoalType>& kinds = DraftGoalKinds();
  // The kinds form a ring: the last one leads back to the first, and a type that isn't in the list
  // also starts at the first. The list must not be empty, as front() is read without a test.
  auto it = std::find(kinds.begin(), kinds.end(), type);
  return it == kinds.end() || std::next(it) == kinds.end() ? kinds.front() : *std::next(it);
}

// The pure counter's step: bigger numbers move faster.
int EdStepOf(int value) { return value >= 100 ? 10 : value >= 30 ? 2 : 1; }

}  // namespace

// The function lives in a local static, made at the first call, so it can be set from any other
// unit without regard to the order of their start-up. The reference is both setter and getter. It
// is empty until someone assigns it, so a caller has to test it before calling.
std::function<void(int)>& EditorEntry::Open() {
  static std::function<void(int)> open;
  return open;
}

void LevelEditorScreen::ShowLayer(size_t layer) {
  if (!host.editor) return;
  // Larger numbers end at the top map, which lets callers pass m + 1 without a test. The
  // subtraction counts on the draft having at least one map.
  layer_ = std::min(layer, host.editor->Draft().maps.size() - 1);
  dirty_ = true;
}

void LevelEditorScreen::SetStatus(const std::string& text) {
  status_ = text;
  dirty_ = true;
}

// Joins the messages with "; " and marks only the errors, so a line without a mark is a warning.
// An empty list gives an empty text.
std::string LevelEditorScreen::IssueText(const std::vector<DraftIssue>& issues) {
  std::string all;
  for (const DraftIssue& i : issues) {
    // "content warning: FILE: WHERE: WHAT": the place is the field itself.
    std::string what = i.message;
    size_t cut = 0;
    // Steps over three ": " marks and keeps what follows. "content warning: a.json: goals[0]: too
    // many" leaves "too many". A message with fewer than three marks ends at npos and is shown
    // whole.
    for (int colons = 0; colons < 3 && cut != std::string::npos; ++colons) {
      cut = what.find(": ", cut);
      if (cut != std::string::npos) cut += 2;
    }
    if (cut != std::string::npos) what = what.substr(cut);
    all += (all.empty() ? "" : "; ") + std::string(i.error ? "ERROR: " : "") + what;
  }
  return all;
}

std::string LevelEditorScreen::VerdictLine(const BotVerdict& v) {
  // There is no value when tries per win can't be given, and the line then closes with "NO WIN" in
  // place of a number.
  const std::optional<double> tries = v.AttemptsPerWin();
  return "WIN " + EdPercent(v.WinRate()) + "   3 STARS " + EdPercent(v.ThreeStarRate()) +
         "   BEST 5 %: " + EdOneDecimal(v.bestMovesLeft) + " MOVES LEFT   " +
         (tries ? EdOneDecimal(*tries) + " TRIES A WIN" : "NO WIN");
}

std::string LevelEditorScreen::BandLine(const BotVerdict& v, const DifficultyBand& band) {
  // The comparison uses the unrounded rate and both ends belong to the band. With [0.40, 1.00], a
  // rate of 0.40 is in its band while 0.398 is too hard, although both would print as 40 %.
  const double rate = v.WinRate();
  const std::string range = "[" + EdShare(band.min) + ", " + EdShare(band.max) + "]";
  const char* where = rate < band.min   ? "TOO HARD for its band "
                      : rate > band.max ? "TOO EASY for its band "
                                        : "IN ITS BAND ";
  return std::string(where) + range + (band.stated ? " (its own)" : "") + " over " + std::to_string(v.plays) +
         " plays";
}

// The one way for the widgets to change the draft. `edit` returns whether the editor took the
// change. The screen isn't rebuilt here but only marked, because this runs inside a button's
// listener and Build destroys that very button.
void LevelEditorScreen::Edit(const std::function<bool(LevelEditor&)>& edit) {
  if (!host.editor) return;
  // Clears the old reason first, so that a reason read below can only come from this edit. An edit
  // that tries several values may collect a reason and still succeed, and then it isn't shown.
  host.editor->ForgetRefusal();
  if (!edit(*host.editor)) {
    Audio::Play(Sound::Lose, 0.3f);
    const std::string& why = host.editor->Refusal();
    if (!why.empty()) status_ = "Not taken: " + why;
  }
  verdict_.reset();  // the verdict was of the level before
  dirty_ = true;
}

// Asks for the bot's answer first and rebuilds last, so a verdict appears in the same frame it
// arrives. However many taps marked the screen since the last frame, it is built once.
void LevelEditorScreen::Update() {
  if (botRunning_ && host.botDone) {
    // An empty optional means the plays are still going, and the next frame asks again. A value
    // ends the run either way, as a verdict or as an error.
    if (std::optional<Result<BotVerdict>> done = host.botDone()) {
      botRunning_ = false;
      const double seconds =
          std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count() -
          botStarted_;
      if (*done) {
        verdict_ = done->Value();
        status_ = "The bot played " + std::to_string(verdict_->plays) + " seeded plays in " +
                  EdOneDecimal(seconds) + " s on " + host.botWorkers + ".";
        // In the game's log as well, for an author at a terminal (and the window test).
        Log::Line("EditorVerdict : Level : " + std::to_string(host.editor ? host.editor->Draft().level : 0) +
                  " : " + VerdictLine(*verdict_));
      } else {
        status_ = "The bot could not play: " + done->Error();
      }
      dirty_ = true;
    }
  }
  if (dirty_) Build();
}

// Throws the whole screen away and lays it out anew from the draft, so no widget has to be kept in
// step with an edit. `y` runs down from the top edge: each block places its strip below it and
// then lowers it, by more when the block has issues to show. What must outlive a rebuild is in
// members: the layer, the verdict and the status.
void LevelEditorScreen::Build() {
  dirty_ = false;
  World& w = World::Get();
  // Anchored to the canvas's edges, so both hang straight from the canvas.
  if (SceneObject* old = root_.Get()) w.Destroy(*old);
  if (SceneObject* old = bottom_.Get()) w.Destroy(*old);
  SceneObject& root = w.Create("EditorRows", &Object());
  // Kept before the early return, so that the next Build finds this root and destroys it even when
  // no editor was set.
  root_ = root.Handle();
  if (!host.editor) return;
  LevelEditor& e = *host.editor;
  const LevelDraft& d = e.Draft();
  // The draft may have lost maps since the last build, through a removal or a load. The starting
  // value of layer_, the largest size_t, becomes the top map here.
  layer_ = std::min(layer_, d.maps.size() - 1);
  // One check for the whole draft; each block below picks its own issues out of this list by field
  // name.
  const std::vector<DraftIssue> issues = e.Check();
  Ref<LevelEditorScreen> self = this;
  // Every tap goes through the screen's handle: a tap may land as the scene goes.
  auto edit = [self](std::function<bool(LevelEditor&)> fn) {
    return [self, fn = std::move(fn)] {
      if (LevelEditorScreen* s = self.Get()) s->Edit(fn);
    };
  };

  // ---- from the top edge ----
  SceneObject& top = root;
  top.anchor = {0.5f, 1.0f};
  float y = -58;
  SceneObject& bar = w.Create("Header", &top);
  bar.SetLocalPosition({0, y, 0});
  EdImage(bar, "hud_bar", {kEdWidth, 96}, Color(1, 1, 1, 1), kEdOrder);
  if (bar.Get<UIImage>()->sprite < 0) bar.Get<UIImage>()->color = kEdBarColor;
  EdButton(bar, "BackButton", {-196, 0}, {96, 72}, "BACK", 24, kEdBlue, [self] {
    if (LevelEditorScreen* s = self.Get(); s && s->host.leave) s->host.leave();
  });
  EdText(bar, "Title", {40, 14}, "EDITOR", 22, kEdCaption);
  EdText(bar, "LevelTitle", {40, -16}, "LEVEL " + std::to_string(d.level), 34);

  // Moves and stars.
  y -= 96;
  SceneObject& limits = EdStrip(top, "Limits", y - 30, 128);
  EdText(limits, "MovesCaption", {-250, 34}, "MOVES", 20, kEdCaption, TextAlign::Left);
  // The step down is taken from the value less one, so that minus undoes plus at the borders: 98
  // goes up by 2 to 100, and 100 goes down by EdStepOf(99), again 2, to 98. With EdStepOf(100) it
  // would fall to 90. The goals, recipes and padlocks below do the same.
  EdButton(limits, "MovesDown", {30, 34}, kEdStep, "-", 28, kEdBlue,
           edit([](LevelEditor& x) { return x.SetMoves(x.Draft().moves - EdStepOf(x.Draft().moves - 1)); }));
  EdText(limits, "Moves", {100, 34}, std::to_string(d.moves), 30);
  EdButton(limits, "MovesUp", {170, 34}, kEdStep, "+", 28, kEdBlue,
           edit([](LevelEditor& x) { return x.SetMoves(x.Draft().moves + EdStepOf(x.Draft().moves)); }));
  // The thresholds in force, whether or not the level has its own. The caption tells which by
  // looking at the draft's `stars`.
  const StarThresholds stars = e.Stars();
  struct StarRow {
    const char* name;
    float x;
    bool three;
  };
  EdText(limits, "StarsCaption", {-250, -20}, d.stars ? "STARS (OWN)" : "STARS", 20, kEdCaption,
         TextAlign::Left);
  for (StarRow r : {StarRow{"Two", -20, false}, StarRow{"Three", 150, true}}) {
    const float v = r.three ? stars.three : stars.two;
    EdText(limits, std::string(r.name) + "Caption", {r.x, -4}, r.three ? "3 STARS" : "2 STARS", 14,
           kEdCaption);
    EdButton(limits, std::string(r.name) + "Down", {r.x - 52, -34}, {36, 36}, "-", 24, kEdBlue,
             edit([r](LevelEditor& x) {
               // Read at the tap and not captured at the build, so two taps before the next
               // rebuild add up. The pair is set as a whole, and the other threshold goes along
               // unchanged.
               StarThresholds s = x.Stars();
               (r.three ? s.three : s.two) -= 0.05f;
               return x.SetStars(s);
             }));
    EdText(limits, r.name, {r.x, -34}, EdShare(v), 22);
    EdButton(limits, std::string(r.name) + "Up", {r.x + 52, -34}, {36, 36}, "+", 24, kEdBlue,
             edit([r](LevelEditor& x) {
               StarThresholds s = x.Stars();
               (r.three ? s.three : s.two) += 0.05f;
               return x.SetStars(s);
             }));
  }
  y -= 94;
  // Issues of several fields share one block under the strip. Those about the moves come first, so
  // if the text is cut at three lines it is the later fields that lose words.
  std::vector<DraftIssue> levelIssues = LevelEditor::IssuesOf(issues, "moves");
  for (const char* f : {"stars", "level", ""})
    for (const DraftIssue& i : LevelEditor::IssuesOf(issues, f)) levelIssues.push_back(i);
  EdIssueLines(top, "LimitsIssue", y - 12, levelIssues);
  if (!levelIssues.empty()) y -= 40;

  // The level's goals.
  y -= 24;
  SceneObject& goals = EdStrip(top, "Goals", y - 58, 150);
  EdText(goals, "GoalsCaption", {-250, 56}, "LEVEL GOALS", 20, kEdCaption, TextAlign::Left);
  // Four places at x of -195, -65, 65 and 195. The place right after the last goal holds the add
  // button and those beyond it stay empty, so with four goals there is no add button.
  for (size_t g = 0; g < 4; ++g) {
    const float x = -195 + static_cast<float>(g) * 130;
    const std::string n = "Goal" + std::to_string(g);
    if (g < d.goals.size()) {
      const AuthoredGoal goal = d.goals[g];
      UIButton& kind =
          EdButton(goals, n + "Kind", {x, 12}, {56, 56}, "", 10, EdSpriteOf(goal.type),
                   edit([g, goal](LevelEditor& x) {
                     // The next kind the level has none of yet.
                     GoalType next = EdNextKind(goal.type);
                     // Starts at the following kind and stops at the first the editor takes. The
                     // count of kinds bounds the loop: with A, B and C and a goal of kind A, it
                     // tries B, C and then A itself.
                     for (size_t tries = 0; tries < DraftGoalKinds().size(); ++tries, next = EdNextKind(next))
                       if (x.SetGoalType(g, next)) return true;
                     return false;
                   }));
      (void)kind;
      EdButton(goals, n + "Remove", {x + 40, 36}, {28, 28}, "x", 16, "button_red",
               edit([g](LevelEditor& x) { return x.RemoveGoal(g); }));
      EdButton(goals, n + "Down", {x - 38, -40}, {34, 34}, "-", 22, kEdBlue, edit([g](LevelEditor& x) {
                 return x.SetGoalScore(g, x.Draft().goals[g].score - EdStepOf(x.Draft().goals[g].score - 1));
               }));
      EdText(goals, n + "Score", {x, -40}, std::to_string(goal.score), 24);
      EdButton(goals, n + "Up", {x + 38, -40}, {34, 34}, "+", 22, kEdBlue, edit([g](LevelEditor& x) {
                 return x.SetGoalScore(g, x.Draft().goals[g].score + EdStepOf(x.Draft().goals[g].score));
               }));
    } else if (g == d.goals.size()) {
      // Offers the kinds in their listed order and keeps the first one accepted. When none is, the
      // false makes Edit report the refusal.
      EdButton(goals, "AddGoal", {x, 0}, {96, 60}, "+ GOAL", 18, kEdGreen, edit([](LevelEditor& x) {
                 for (GoalType k : DraftGoalKinds())
                   if (x.AddGoal(k)) return true;
                 return false;
               }));
    }
  }
  y -= 140;
  const std::vector<DraftIssue> goalIssues = LevelEditor::IssuesOf(issues, "goals");
  EdIssueLines(top, "GoalsIssue", y - 4, goalIssues);
  if (!goalIssues.empty()) y -= 40;

  // One layer at a time, top to bottom.
  y -= 28;
  const size_t layers = d.maps.size();
  const size_t m = layer_;
  const DraftMap& map = d.maps[m];
  // The field path under which the check files this layer's issues, "levelMaps[0]" for the bottom
  // map. It has to match the check's own spelling, or the issues would not show beside the layer.
  const std::string at = "levelMaps[" + std::to_string(m) + "]";
  SceneObject& layer = EdStrip(top, "Layer", y - 140, 300);
  const std::string place = layers == 1       ? "THE ONLY MAP"
                            : m == layers - 1 ? "TOP MAP"
                            : m == 0          ? "BOTTOM MAP"
                                              : "MAP";
  // Up means a higher index, since maps are stored from the bottom. The title counts the other
  // way, from the top: of three maps, index 2 reads "TOP MAP (1 OF 3)".
  EdButton(layer, "LayerUp", {-224, 120}, {56, 48}, "<", 26, kEdBlue, [self, m] {
    if (LevelEditorScreen* s = self.Get()) s->ShowLayer(m + 1);
  });
  EdText(layer, "LayerTitle", {0, 120},
         place + " (" + std::to_string(layers - m) + " OF " + std::to_string(layers) + ")", 22);
  EdButton(layer, "LayerDown", {224, 120}, {56, 48}, ">", 26, kEdBlue, [self, m] {
    // The test of m is needed because m is unsigned: 0 - 1 would wrap to a huge number, and
    // ShowLayer would clamp that to the top map.
    if (LevelEditorScreen* s = self.Get(); s && m > 0) s->ShowLayer(m - 1);
  });
  // The template: the next one in turn that the layer may take.
  auto turn = [self, m](int by) {
    return [self, m, by] {
      LevelEditorScreen* s = self.Get();
      if (!s || !s->host.editor) return;
      s->Edit([m, by](LevelEditor& x) {
        const std::vector<DraftMapChoice>& all = x.MapChoices();
        auto it = std::find_if(all.begin(), all.end(),
                               [&](const DraftMapChoice& c) { return c.id == x.Draft().maps[m].map; });
        // A map whose id isn't among the choices starts the search from index 0.
        long i = it == all.end() ? 0 : it - all.begin();
        const long n = static_cast<long>(all.size());
        // Visits every other template once, in the direction of `by`, and stops at the first one
        // taken. The double modulo keeps the index positive, as C++ gives a negative remainder:
        // from 0 with by = -1 and n = 5, -1 % 5 is -1, plus 5 is 4, the last one. An empty list
        // never enters the loop.
        for (long k = 1; k < n; ++k)
          if (x.SetMap(m, all[static_cast<size_t>(((i + by * k) % n + n) % n)].id)) return true;
        return false;
      });
    };
  };
  // Null when the layer names a map that isn't among the choices; it then shows 0 chains.
  const DraftMapChoice* choice = e.Choice(map.map);
  const int chains = choice ? choice->chains : 0;
  EdButton(layer, "MapPrev", {-150, 66}, {44, 44}, "<", 24, kEdBlue, turn(-1));
  EdText(layer, "MapName", {0, 72}, map.map, 28);
  EdText(layer, "MapChains", {0, 48}, std::to_string(chains) + (chains == 1 ? " CHAIN" : " CHAINS"), 14,
         kEdCaption);
  EdButton(layer, "MapNext", {150, 66}, {44, 44}, ">", 24, kEdBlue, turn(1));
  EdButton(layer, "AddMap", {-214, 66}, {76, 44}, "+ TOP", 16, kEdGreen, [self] {
    LevelEditorScreen* s = self.Get();
    if (!s) return;
    s->Edit([](LevelEditor& x) {
      for (const DraftMapChoice& c : x.MapChoices())
        if (c.chains > 0 && x.AddMapOnTop(c.id)) return true;
      return false;
    });
    // Goes to the top layer, where a new map lands. The size is read after the edit, so it already
    // counts that map.
    if (s->host.editor) s->ShowLayer(s->host.editor->Draft().maps.size() - 1);
  });
  EdButton(layer, "RemoveMap", {214, 66}, {76, 44}, "DROP", 16, "button_red", [self, m] {
    if (LevelEditorScreen* s = self.Get()) {
      s->Edit([m](LevelEditor& x) { return x.RemoveMap(m); });
      // Moves to the layer below, or stays at 0. This comes after the edit, so ShowLayer clamps
      // against the shorter list.
      s->ShowLayer(m > 0 ? m - 1 : 0);
    }
  });
  // The recipe: so many of each colour every time the stack is filled.
  EdText(layer, "RecipeCaption", {-250, 22}, "BUBBLES", 16, kEdCaption, TextAlign::Left);
  const std::vector<BubbleType>& colours = DraftColours();
  for (size_t c = 0; c < colours.size(); ++c) {
    const BubbleType colour = colours[c];
    const float x = -200 + static_cast<float>(c) * 100;
    const std::string n = std::string("Recipe") + std::string(BubbleTypeName(colour));
    SceneObject& ball = w.Create(n, &layer);
    ball.SetLocalPosition({x, -12, 0});
    const int count = e.RecipeCount(m, colour);
    // A colour the recipe doesn't use stays in its place but faint, so it can still be raised from
    // 0.
    EdImage(ball, EdSpriteOf(GoalTypeFromBubbleType(colour)), {46, 46},
            Color(1, 1, 1, count > 0 ? 1.f : 0.35f), kEdOrder + 2);
    EdText(layer, n + "Count", {x, -52}, std::to_string(count), 20);
    EdButton(layer, n + "Down", {x - 33, -52}, {30, 34}, "-", 22, kEdBlue, edit([m, colour](LevelEditor& x) {
               // The screen sets no lower limit of its own: at 0 the minus asks for -1, and it is
               // the editor's setter that answers whether that is taken.
               const int now = x.RecipeCount(m, colour);
               return x.SetRecipeCount(m, colour, now - EdStepOf(now - 1));
             }));
    EdButton(layer, n + "Up", {x + 33, -52}, {30, 34}, "+", 22, kEdBlue, edit([m, colour](LevelEditor& x) {
               const int now = x.RecipeCount(m, colour);
               return x.SetRecipeCount(m, colour, now + EdStepOf(now));
             }));
  }
  // The padlocks' goals: one for each chain (less the final padlock's, on the bottom map).
  EdText(layer, "PadlocksCaption", {-250, -88}, map.goals.empty() ? "NO PADLOCK GOALS" : "PADLOCK GOALS", 16,
         kEdCaption, TextAlign::Left);
  for (size_t g = 0; g < map.goals.size(); ++g) {
    const float x = -160 + static_cast<float>(g) * 160;
    const std::string n = "Padlock" + std::to_string(g);
    const AuthoredGoal goal = map.goals[g];
    // Takes simply the next kind, without the search that the level's goals make for a free one.
    EdButton(layer, n + "Kind", {x - 40, -122}, {44, 44}, "", 10, EdSpriteOf(goal.type),
             edit([m, g, goal](LevelEditor& x) { return x.SetMapGoalType(m, g, EdNextKind(goal.type)); }));
    EdButton(layer, n + "Down", {x, -122}, {30, 34}, "-", 22, kEdBlue, edit([m, g](LevelEditor& x) {
               const int now = x.Draft().maps[m].goals[g].score;
               return x.SetMapGoalScore(m, g, now - EdStepOf(now - 1));
             }));
    EdText(layer, n + "Score", {x + 34, -122}, std::to_string(goal.score), 22);
    EdButton(layer, n + "Up", {x + 68, -122}, {30, 34}, "+", 22, kEdBlue, edit([m, g](LevelEditor& x) {
               const int now = x.Draft().maps[m].goals[g].score;
               return x.SetMapGoalScore(m, g, now + EdStepOf(now));
             }));
  }
  y -= 300;
  const std::vector<DraftIssue> layerIssues = LevelEditor::IssuesOf(issues, at);
  EdIssueLines(top, "LayerIssue", y - 4, layerIssues);
  if (!layerIssues.empty()) y -= 56;
  // A short screen with much to say: the rows shrink to stay clear of the actions.
  const float room = World::CanvasSize().y - 250;
  if (-y > room && room > 0) {
    // With no issues the rows end at 740. On a canvas 960 high there is room for 710, so the scale
    // is 710 / 740, about 0.96. The root sits on the top edge, so the rows shrink towards it.
    const float k = room / -y;
    top.SetLocalScale({k, k, 1});
  }

  // ---- on the bottom edge: the actions, the bot's verdict, the last word ----
  SceneObject& bottom = w.Create("EditorActions", &Object());
  bottom_ = bottom.Handle();
  bottom.anchor = {0.5f, 0.0f};
  SceneObject& actions = EdStrip(bottom, "Actions", 128, 236);
  const bool running = botRunning_;
  EdButton(actions, "PlayButton", {-189, 66}, {118, 72}, "PLAY", 26, kEdGreen, [self] {
    if (LevelEditorScreen* s = self.Get(); s && s->host.play) s->host.play();
  });
  EdButton(actions, "BotButton", {-63, 66}, {118, 72}, running ? "..." : "BOT", 26, kEdGreen, [self] {
    LevelEditorScreen* s = self.Get();
    // One run at a time: the flag stays set until Update receives an answer, and taps until then
    // do nothing. When askBot refuses, the flag was never set and the button works again at once.
    if (!s || s->botRunning_ || !s->host.askBot) return;
    std::string error;
    if (!s->host.askBot(error)) {
      s->SetStatus("The bot cannot play: " + error);
      return;
    }
    s->botRunning_ = true;
    s->botStarted_ =
        std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
    s->verdict_.reset();
    s->SetStatus("The bot is playing " + std::to_string(kBotPlays) + " seeded plays on " +
                 s->host.botWorkers + "...");
  });
  EdButton(actions, "SaveButton", {63, 66}, {118, 72}, "SAVE", 26, kEdBlue, [self] {
    if (LevelEditorScreen* s = self.Get(); s && s->host.save) s->SetStatus(s->host.save());
  });
  EdButton(actions, "LoadButton", {189, 66}, {118, 72}, "LOAD", 26, kEdBlue, [self] {
    if (LevelEditorScreen* s = self.Get(); s && s->host.load) s->SetStatus(s->host.load());
  });
  // With a verdict its lines start at 8 and the band stands under them at -36. Without one the
  // band moves up to -10 and tells the goal instead of the result.
  if (verdict_) {
    const std::vector<std::string> lines = EdWrap(VerdictLine(*verdict_), 17, kEdIssueWidth, 2);
    for (size_t i = 0; i < lines.size(); ++i)
      EdText(actions, "Verdict" + std::to_string(i), {0, 8 - static_cast<float>(i) * 21}, lines[i], 17);
    EdText(actions, "Band", {0, -36}, BandLine(*verdict_, BandOf(e.ContentDir(), d.level)), 16, kEdCaption);
  }
  if (!verdict_) {
    // What the bot's win rate should be, before it is asked.
    const DifficultyBand band = BandOf(e.ContentDir(), d.level);
    EdText(actions, "Band", {0, -10},
           "THE BOT'S WIN RATE BELONGS IN [" + EdShare(band.min) + ", " + EdShare(band.max) + "]" +
               (band.stated ? " (the level's own)" : ""),
           16, kEdCaption);
  }
  // Two lines at most, at -60 and -78, which keeps the status inside the strip. An empty status
  // creates nothing.
  const std::vector<std::string> said = EdWrap(status_, 15, kEdIssueWidth, 2);
  for (size_t i = 0; i < said.size(); ++i)
    EdText(actions, "Status" + std::to_string(i), {0, -60 - static_cast<float>(i) * 18}, said[i], 15,
           kEdWarnInk);
}

LevelEditorScreen& BuildLevelEditorScreen() {
  World& w = World::Get();
  SceneObject& canvas = w.Create("EditorCanvas");
  canvas.SetCanvasRoot(true);
  SceneObject& sky = w.Create("Sky", &canvas);
  EdImage(sky, "background", {700, 2600}, Color(1, 1, 1, 1), 0);
  // The host should be filled before the first Update. Without an editor, Build leaves an empty
  // root and clears dirty_, and the rows then appear only after Refresh or another call that marks
  // the screen.
  return canvas.Add<LevelEditorScreen>();
}

}  // namespace fw
