/*
 * Runs the level editor around the game, from opening a draft to giving the player's game back.
 * SetUpEditor comes first and resets the one EditorState that the functions share. OpenEditor then
 * opens the draft, moves the preferences to the editor's folder and loads the scene, whose builder
 * hands the screen its callbacks. PlayDraft swaps the level database and makes a button leading
 * back to OpenEditor; LeaveEditor undoes the swap and the move. On the desktop the bot is a child
 * process that is polled, while the page answers through the extern "C" functions.
 */
#include "app/EditorRun.h"

#include <filesystem>
#include <iostream>
#include <nlohmann/json.hpp>
#include <optional>

#include "app/GameScene.h"
#include "content/LevelDraft.h"
#include "core/GameManager.h"
#include "core/InputManager.h"
#include "platform/Json.h"
#include "platform/Render.h"
#include "platform/Storage.h"
#include "platform/World.h"
#include "progress/LevelChoice.h"
#include "progress/UserDataController.h"
#include "ui/LevelEditorScreen.h"
#include "ui/LoadingManager.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>

#include "app/PageRun.h"
#else
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#ifdef __linux__
#include <sys/prctl.h>
#endif

#include "playtest/Playtest.h"
#endif

namespace fw {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;

struct EditorState {
  Options options;
  Content* content = nullptr;
  std::string contentDir;
  std::string scratch;  // the editor's own: the checks' copies, the plays' files, the bot's
  std::optional<LevelEditor> editor;
  int level = 0;
  bool inEditor = false;
  std::string playerDir;      // the player's own files, kept out of the editor's plays
  bool draftsPlayed = false;  // the run's levels replaced by a draft's, read again when the author leaves
  ObjRef returnButton;
  Ref<LevelEditorScreen> screen;  // the editor scene's, while it is up
  bool botRunning = false;
  // Filled by fizz_editor_bot_done in the page and taken once by botDone; the desktop's PollBot
  // hands its result back directly.
  std::optional<Result<BotVerdict>> botResult;
#ifndef __EMSCRIPTEN__
  // Above 0 only while a child started by StartBot has yet to be waited for.
  pid_t bot = -1;
#endif
  std::string botBinary;  // the game's binary; empty: this very one
};

EditorState& S() {
  static EditorState state;
  return state;
}

// The first scene loads at once, as there is none to leave; later ones go through the curtain
// where the scene has one, and otherwise load asynchronously.
void LoadScene(const std::string& name) {
  if (Scenes::ActiveName().empty())
    Scenes::Load(name);
  else if (LoadingManager* curtain = BuiltScene().curtain)
    curtain->LoadScene(name);
  else
    Scenes::LoadAsync(name);
}

std::string DraftFileName() { return "level-" + std::to_string(S().level) + ".json"; }

#ifndef __EMSCRIPTEN__
// Waits for the child after the signal, so that no zombie stays behind and the bot has stopped
// writing before the scratch folder is removed. With no bot running it only resets the fields, so
// callers need not ask first.
void StopBot() {
  EditorState& s = S();
  if (s.bot > 0) {
    ::kill(s.bot, SIGTERM);
    ::waitpid(s.bot, nullptr, 0);
  }
  s.bot = -1;
  s.botRunning = false;
}

// The bot's verdict from the playtest's part: the good player's plays only.
Result<BotVerdict> ReadVerdict(const fs::path& part) {
  auto text = Files::ReadAll(part.string());
  if (!text) return Fail(text.Error());
  Result<Json> j = ParseJsonStrict<Json>(*text);
  if (!j) return Fail(part.string() + ": " + j.Error());
  if (!j->is_object() || !j->contains("plays") || !(*j)["plays"].is_array())
    return Fail(part.string() + ": holds no plays");
  std::vector<BotPlay> plays;
  for (const Json& p : (*j)["plays"]) {
    if (!p.is_object() || !p.value("finished", false)) {
      // An unfinished play still weighs in the tally, as a default BotPlay, while careless plays
      // and entries that are no objects are left out. One won, one unfinished and one careless
      // play thus make a list of two.
      if (p.is_object() && !p.value("careless", false)) plays.push_back({});
      continue;
    }
    if (p.value("careless", false)) continue;
    plays.push_back({p.value("won", false), p.value("movesLeft", 0), p.value("stars", 0)});
  }
  return TallyPlays(plays);
}

// Needs an open draft in s.editor. True means only that the fork worked: a binary that cannot be
// run shows up later in PollBot as a failed exit.
bool StartBot(std::string& error) {
  EditorState& s = S();
  Result<std::string> dir = s.editor->WriteContent();
  if (!dir) {
    error = dir.Error();
    return false;
  }
  // The bot plays a copy of its own: the author edits on while it plays.
  const fs::path content = fs::path(s.scratch) / "bot-content", out = fs::path(s.scratch) / "bot-out";
  std::error_code ec;
  fs::remove_all(content, ec);
  // The old output goes too, or PollBot could read the verdict of an earlier run.
  fs::remove_all(out, ec);
  fs::copy(*dir, content, fs::copy_options::recursive, ec);
  if (!ec) fs::create_directories(out, ec);
  if (ec) {
    error = content.string() + ": " + ec.message();
    return false;
  }
  std::error_code self;
  const std::string exe =
      s.botBinary.empty() ? fs::read_symlink("/proc/self/exe", self).string() : s.botBinary;
  if (self) {
    error = "cannot find this game's own binary: " + self.message();
    return false;
  }
  std::vector<std::string> args = {exe,
                                   "--playtest",
                                   std::to_string(LevelEditorScreen::kBotPlays),
                                   "--playtest-levels",
                                   std::to_string(s.level),
                                   "--playtest-shard",
                                   "1/1",
                                   "--playtest-out",
                                   out.string(),
                                   "--content",
                                   content.string(),
                                   "--data-dir",
                                   (fs::path(s.scratch) / "bot-data").string()};
  // These pointers lead into the strings of `args`, which must not change from here on. Everything
  // is built before the fork, because the child of a process with threads may only make
  // async-signal-safe calls until it execs.
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  const std::string log = (fs::path(s.scratch) / "bot.log").string();
  std::fflush(nullptr);
  const pid_t parent = getpid();
  const pid_t pid = fork();
  if (pid < 0) {
    error = std::string("cannot start the bot: ") + std::strerror(errno);
    return false;
  }
  if (pid == 0) {
    // The bot never outlives the editor that asked it.
#ifdef __linux__
    prctl(PR_SET_PDEATHSIG, SIGTERM);
#endif
    // If the editor died before prctl took effect, no death signal will ever come; a changed
    // parent id shows this, and the child ends itself.
    if (getppid() != parent) _exit(126);
    const int in = open("/dev/null", O_RDONLY);
    // Truncating leaves only this run's words for PollBot to quote. The copies made by dup2 do not
    // carry O_CLOEXEC, so the bot keeps its outputs across the exec.
    const int o = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (in < 0 || o < 0) _exit(126);
    dup2(in, 0);
    dup2(o, 1);
    dup2(o, 2);
    execv(argv[0], argv.data());
    // Unlike exit, _exit skips the atexit handler of SetUpEditor, which in the child would remove
    // the scratch folder the editor is still using.
    _exit(127);
  }
  s.bot = pid;
  s.botRunning = true;
  return true;
}

// No value means either that no bot was started or that it is still playing. A bot that has ended
// gives its result once, since s.bot is cleared on the way.
std::optional<Result<BotVerdict>> PollBot() {
  EditorState& s = S();
  if (s.bot <= 0) return std::nullopt;
  int status = 0;
  const pid_t done = ::waitpid(s.bot, &status, WNOHANG);
  if (done == 0) return std::nullopt;
  s.bot = -1;
  s.botRunning = false;
  if (done < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    // The playtest's own last words say why.
    std::string last;
    if (auto text = Files::ReadAll((fs::path(s.scratch) / "bot.log").string())) {
      // Takes the last line without its newline: a log of "level 3\nno such level\n" gives "no
      // such level".
      std::string t = *text;
      while (!t.empty() && t.back() == '\n') t.pop_back();
      last = t.substr(t.rfind('\n') == std::string::npos ? 0 : t.rfind('\n') + 1);
    }
    return Result<BotVerdict>(Fail(last.empty() ? "the playtest stopped" : last));
  }
  return ReadVerdict(fs::path(s.scratch) / "bot-out" / "playtest-part-1-of-1.json");
}
#else
EM_JS(void, PageEditorDownload, (const char* name, const char* text), {
  if (Module.fizzEditorDownload) Module.fizzEditorDownload(UTF8ToString(name), UTF8ToString(text));
});
EM_JS(void, PageEditorPick, (), {
  if (Module.fizzEditorPick) Module.fizzEditorPick();
});
// Gives 0 when the page has set no bot hook, which askBot turns into an error for the author.
EM_JS(int, PageEditorBot, (const char* levels, int level, int plays), {
  if (!Module.fizzEditorBot) return 0;
  Module.fizzEditorBot(UTF8ToString(levels), level, plays);
  return 1;
});
EM_JS(int, PageEditorBotFrames, (),
      { return Module.fizzEditorBotFrames ? Module.fizzEditorBotFrames() : 1; });
#endif

void MakeReturnButton();

// The draft is written out and read back by the loader that also reads the game's own content, so
// one that does not load stops here with its first fault as the status. Only the level database is
// replaced; the rest of the content stays as it was.
void PlayDraft() {
  EditorState& s = S();
  LevelEditorScreen* screen = S().screen.Get();
  Result<std::string> dir = s.editor->WriteContent();
  if (!dir) {
    if (screen) screen->SetStatus(dir.Error());
    return;
  }
  GameContentLoad loaded = LoadGameContent(*dir);
  if (!loaded.Ok()) {
    if (screen) screen->SetStatus(loaded.errors.front());
    return;
  }
  s.content->levelDatabase = std::move(loaded.content.levelDatabase);
  // Tells LeaveEditor that the run's levels have to be read from contentDir again.
  s.draftsPlayed = true;
  LevelChoice::Choose(s.level);
  MakeReturnButton();
  LoadScene("Game");
}

// On the desktop the draft goes beside the player's files (levels/level-N.json); in the page
// it is a download.
std::string SaveDraft() {
  EditorState& s = S();
#ifdef __EMSCRIPTEN__
  const std::string text = s.editor->Text();
  PageEditorDownload(DraftFileName().c_str(), text.c_str());
  return "Saved as the download " + DraftFileName() + ".";
#else
  const fs::path dir = fs::path(s.playerDir) / "levels";
  std::error_code ec;
  fs::create_directories(dir, ec);
  if (ec) return "Not saved: " + dir.string() + ": " + ec.message();
  const std::string path = (dir / DraftFileName()).string();
  if (Result<void> saved = s.editor->Save(path); !saved) return "Not saved: " + saved.Error();
  return "Saved to " + path + ".";
#endif
}

// The text returned tells the author the outcome, good or bad. In the page it comes back before a
// file is chosen, and fizz_editor_loaded takes over from there.
std::string LoadDraft() {
#ifdef __EMSCRIPTEN__
  PageEditorPick();
  return "Choose a level file to load.";
#else
  EditorState& s = S();
  const std::string path = (fs::path(s.playerDir) / "levels" / DraftFileName()).string();
  if (!Files::Exists(path)) return "Nothing to load: " + path + " is not there; SAVE writes it.";
  auto text = Files::ReadAll(path);
  if (!text) return "Not loaded: " + text.Error();
  if (Result<void> r = s.editor->Load(*text, path); !r) return "Not loaded: " + r.Error();
  if (LevelEditorScreen* screen = S().screen.Get()) screen->Refresh();
  return "Loaded " + path + ".";
#endif
}

void LeaveEditor() {
  EditorState& s = S();
#ifndef __EMSCRIPTEN__
  StopBot();
#endif
  s.botRunning = false;
  if (s.draftsPlayed) {
    GameContentLoad again = LoadGameContent(s.contentDir);
    if (again.Ok())
      s.content->levelDatabase = std::move(again.content.levelDatabase);
    else
      for (const std::string& e : again.errors) std::cerr << e << "\n";
    s.draftsPlayed = false;
  }
  LevelChoice::Clear();
  // Flushed while the editor's folder is still the open one, so that what the draft plays left
  // pending is written there and not among the player's files.
  Preferences::Flush();
  Preferences::Open(s.playerDir, UserDataController::PreferenceRanges());
  // From here the next OpenEditor notes the player's folder afresh. The draft stays in s.editor,
  // so opening the same level again finds the edits still there.
  s.inEditor = false;
  if (SceneObject* b = s.returnButton.Get()) World::Get().Destroy(*b);
  LoadScene("Game");
}

void BuildEditorScene() {
  EditorState& s = S();
  if (SceneObject* b = s.returnButton.Get()) World::Get().Destroy(*b);
  SceneObject& cameraNode = World::Get().Create("Main Camera");
  cameraNode.SetPosition({0, 0, -10});
  cameraNode.Add<Camera>().orthographicSize = 8;
  LevelEditorScreen& screen = BuildLevelEditorScreen();
  s.screen = &screen;
  EditorHost& host = screen.host;
  // Points into the optional itself, so the address holds when OpenEditor puts another draft in
  // its place. It is null if the scene is loaded before any draft was opened.
  host.editor = s.editor ? &*s.editor : nullptr;
  host.play = PlayDraft;
  host.save = SaveDraft;
  host.load = LoadDraft;
  host.leave = LeaveEditor;
#ifdef __EMSCRIPTEN__
  host.botWorkers = std::to_string(PageEditorBotFrames()) + " hidden frames of the page";
  host.askBot = [](std::string& error) {
    EditorState& st = S();
    Result<std::string> dir = st.editor->WriteContent();
    if (!dir) {
      error = dir.Error();
      return false;
    }
    auto text = Files::ReadAll(*dir + "/levels.json");
    if (!text) {
      error = text.Error();
      return false;
    }
    // Drops the answer to an earlier question, which botDone would otherwise take for the answer
    // to this one.
    st.botResult.reset();
    if (!PageEditorBot(text->c_str(), st.level, LevelEditorScreen::kBotPlays)) {
      error = "this page has no bot";
      return false;
    }
    st.botRunning = true;
    return true;
  };
  host.botDone = []() -> std::optional<Result<BotVerdict>> {
    EditorState& st = S();
    if (!st.botResult) return std::nullopt;
    std::optional<Result<BotVerdict>> r = std::move(st.botResult);
    // An optional that was moved from still counts as filled, so without the reset the same result
    // would be given again.
    st.botResult.reset();
    st.botRunning = false;
    return r;
  };
#else
  host.botWorkers = std::to_string(Playtest::UsableCpus()) + " worker processes";
  host.askBot = StartBot;
  host.botDone = PollBot;
#endif
}

// While a draft is played: the way back to the editor, in the corner over the game.
void MakeReturnButton() {
  EditorState& s = S();
  // At most one button: while the earlier canvas exists, a further call leaves it as it is.
  if (s.returnButton.Get()) return;
  World& w = World::Get();
  SceneObject& canvas = w.Create("EditorReturn");
  canvas.SetCanvasRoot(true);
  canvas.KeepAcrossLoads();
  SceneObject& button = w.Create("EditorReturnButton", &canvas);
  button.anchor = {0.0f, 0.0f};
  button.SetLocalPosition({66, 150, 0});
  UIImage& image = button.Add<UIImage>();
  image.sprite = SpriteLibrary::Find("button_blue");
  image.size = {112, 60};
  image.order = 400;
  // A negative sprite index gets rounded corners instead, 30 being half the button's height of 60.
  if (image.sprite < 0) image.cornerRadius = 30;
  UIButton& b = button.Add<UIButton>();
  b.size = {112, 60};
  b.AddListener([] { OpenEditor(S().level); });
  SceneObject& label = w.Create("EditorReturnText", &button);
  label.SetLocalPosition({0, 2, 0});
  UIText& t = label.Add<UIText>();
  t.text = "EDITOR";
  t.fontSize = 22;
  t.order = 402;
  t.shadow = Color::Rgb(30, 90, 40, 180);
  s.returnButton = canvas.Handle();
}

}  // namespace

// `content` is kept as a pointer and must outlive the editor. A repeated call stops the bot before
// the reset would forget its process id, and carries botBinary over, so SetEditorBotBinary may be
// called before or after this.
void SetUpEditor(const Options& options, Content& content, const std::string& contentDir) {
  EditorState& s = S();
#ifndef __EMSCRIPTEN__
  StopBot();
#endif
  const std::string botBinary = s.botBinary;
  s = EditorState{};
  s.botBinary = botBinary;
  s.options = options;
  s.content = &content;
  s.contentDir = contentDir;
#ifdef __EMSCRIPTEN__
  s.scratch = "/tmp/fizz-editor";
#else
  std::error_code ec;
  fs::path base = fs::temp_directory_path(ec);
  if (ec) base = "/tmp";
  // The process id keeps the folders of two games running at once apart.
  s.scratch = (base / ("fizzwhirl-editor-" + std::to_string(::getpid()))).string();
  // A static's initializer runs once, so repeated set-ups register a single handler. The state
  // behind S() was built before this registration and is therefore destroyed after the handler has
  // run, which lets the handler still use it.
  static const bool cleanUp = std::atexit([] {
                                StopBot();
                                std::error_code gone;
                                fs::remove_all(S().scratch, gone);
                              }) == 0;
  (void)cleanUp;
#endif
  Scenes::Register("Editor", BuildEditorScene);
  // A replay could not play the editor's taps back: a recorded desktop run offers no editor,
  // and the page (which records every run) ends its recording when the editor opens.
#ifdef __EMSCRIPTEN__
  const bool offered = options.replay.empty();
#else
  const bool offered = options.replay.empty() && options.record.empty();
#endif
  // Takes back the offer of an earlier set-up before deciding on this one.
  EditorEntry::Open() = nullptr;
  if (offered) EditorEntry::Open() = [](int level) { OpenEditor(level); };
}

LevelEditorScreen* EditorScreen() { return S().screen.Get(); }

void SetEditorBotBinary(const std::string& path) { S().botBinary = path; }

bool OpenEditor(int level) {
  EditorState& s = S();
  // The same level keeps the draft in memory with its edits, which is how the author returns from
  // a play; another level replaces it. A level that cannot be opened returns before the draft or
  // the preferences are touched.
  if (!s.editor || s.level != level) {
    Result<LevelEditor> opened = LevelEditor::Open(s.contentDir, s.scratch + "/draft", level);
    if (!opened) {
      std::cerr << "fizzwhirl: --editor: " << opened.Error() << "\n";
      if (LevelEditorScreen* screen = S().screen.Get()) screen->SetStatus(opened.Error());
      return false;
    }
    s.editor.emplace(std::move(opened).Value());
    s.level = level;
  }
  // Only on the way in: on the return from a draft's play DataDir() is already the editor's
  // folder, and noting it as playerDir would lose the player's own.
  if (!s.inEditor) {
#ifdef __EMSCRIPTEN__
    EndPageRecording("the level editor was opened");
#endif
    // The plays of drafts keep their record, stars and tips in the editor's own folder.
    Preferences::Flush();
    s.playerDir = Preferences::DataDir();
    const std::string data = s.scratch + "/data";
    std::error_code ec;
    fs::create_directories(data, ec);
    Preferences::Open(data, UserDataController::PreferenceRanges());
    s.inEditor = true;
  }
  LoadScene("Editor");
  return true;
}

}  // namespace fw

#ifdef __EMSCRIPTEN__
// The page's answers: a level file the author picked, the bot's plays, and a play's end for
// the bot's hidden frames to read.
extern "C" void fizz_editor_loaded(const char* name, const char* text) {
  fw::EditorState& s = fw::S();
  fw::LevelEditorScreen* screen = fw::S().screen.Get();
  // The author may choose the file after the editor scene has gone; the answer is then dropped.
  if (!s.editor || !screen) return;
  if (fw::Result<void> r = s.editor->Load(text, name); !r)
    screen->SetStatus("Not loaded: " + r.Error());
  else
    screen->SetStatus(std::string("Loaded ") + name + ".");
}

// Leaves the result in botResult for the next botDone to take. Unlike ReadVerdict, this counts
// each object in the list as a play, with no look at whether it finished.
extern "C" void fizz_editor_bot_done(const char* plays) {
  fw::EditorState& s = fw::S();
  fw::Result<nlohmann::json> j = fw::ParseJsonStrict<nlohmann::json>(plays);
  if (!j || !j->is_array()) {
    s.botResult = fw::Result<fw::BotVerdict>(fw::Fail(j ? "the bot's frames gave no plays" : j.Error()));
    return;
  }
  std::vector<fw::BotPlay> list;
  for (const nlohmann::json& p : *j)
    if (p.is_object()) list.push_back({p.value("won", false), p.value("movesLeft", 0), p.value("stars", 0)});
  s.botResult = fw::TallyPlays(list);
}

// What the editor shows, for the page's test to read: the draft as it would be saved, the
// last word under the buttons, the bot's verdict, the issues by field.
extern "C" const char* fizz_editor_state() {
  // Static, so that the pointer returned stays valid until the next call.
  static std::string text;
  fw::EditorState& s = fw::S();
  fw::LevelEditorScreen* screen = fw::S().screen.Get();
  nlohmann::json j = {{"open", screen != nullptr}, {"level", s.level}};
  if (s.editor) {
    // With exceptions turned off, a text that does not parse gives a discarded value instead of a
    // throw.
    j["draft"] = nlohmann::json::parse(s.editor->Text(), nullptr, false);
    nlohmann::json issues = nlohmann::json::array();
    for (const fw::DraftIssue& i : s.editor->Check())
      issues.push_back({{"field", i.field}, {"message", i.message}});
    j["issues"] = issues;
  }
  if (screen) {
    j["status"] = screen->Status();
    j["botRunning"] = screen->BotRunning();
    if (const std::optional<fw::BotVerdict>& v = screen->Verdict()) {
      j["verdict"] = {{"plays", v->plays},
                      {"wins", v->wins},
                      {"threeStars", v->threeStars},
                      {"bestMovesLeft", v->bestMovesLeft},
                      {"line", fw::LevelEditorScreen::VerdictLine(*v)}};
    }
  }
  text = j.dump();
  return text.c_str();
}

// Until the play is over, or with no game in the built scene, the answer holds only a false
// `finished`. A lost play reports 0 moves left and 0 stars.
extern "C" const char* fizz_editor_play_state() {
  static std::string text;
  nlohmann::json j = {{"finished", false}};
  if (fw::GameManager* gm = fw::BuiltScene().game; gm && gm->inputManager && gm->IsFinished()) {
    j = {{"finished", true},
         {"won", gm->isGameCompleted},
         {"movesLeft", gm->isGameCompleted ? gm->inputManager->GetMovesLeft() : 0},
         {"stars", gm->isGameCompleted ? gm->starsEarned : 0}};
  }
  text = j.dump();
  return text.c_str();
}
#endif
