// Reports to the two services, in the order analytics, social, log line.
#include "services/EventLogger.h"

#include "platform/JsonText.h"
#include "platform/Log.h"
#include "services/AnalyticsSdk.h"
#include "services/SocialSdk.h"

namespace fw {
namespace {

constexpr const char* kGameSceneName = "Game";

struct LevelProvider {
  std::function<int()> provider;
  ObjRef owner;
};

LevelProvider& Provider() {
  static LevelProvider p;
  return p;
}

}  // namespace

Ref<EventLogger> EventLogger::Instance;

void EventLogger::SetLevelProvider(std::function<int()> provider, ObjRef owner) {
  Provider() = {std::move(provider), owner};
}

std::string EventLogger::LevelValue(int levelIndex) { return "Level" + std::to_string(levelIndex); }

void EventLogger::Reset() {
  Instance = {};
  Provider() = {};
}

void EventLogger::Awake() {
  // Components cannot be taken off one by one, so a duplicate stays attached but inert and is
  // never published.
  if (Instance && Instance.Get() != this) {
    inert_ = true;
    return;
  }
  Instance = this;
  Object().KeepAcrossLoads();
}

void EventLogger::Start() {
  if (inert_) return;
  SocialSdk::Get().Init();
  LogScreen();
}

void EventLogger::OnAppPause(bool paused) {
  if (inert_ || paused) return;
  SocialSdk& social = SocialSdk::Get();
  if (social.IsInitialized()) {
    social.ActivateApp();
  } else {
    social.Init([] { SocialSdk::Get().ActivateApp(); });
  }
}

void EventLogger::LogScreen() {
  std::string name = Scenes::ActiveName();
  if (name == kGameSceneName) {
    const LevelProvider& p = Provider();
    const bool ownerGone = p.owner.generation != 0 && !p.owner.Get();
    if (p.provider && !ownerGone) name = LevelValue(p.provider());
  }
  AnalyticsSdk::Get().SetCurrentScreen(name, name);
  Log::Line("Scene : " + name);
}

// The parameters and the log line of a report are put in room kept from one report to the
// next: they come at the end of every play.
void EventLogger::LogLevelEvent(const std::string& eventName, int levelIndex) {
  const std::string level = LevelValue(levelIndex);
  AnalyticsSdk::Get().LogEvent(eventName, "Level", level);
  thread_local SocialSdk::Params social{{"Level", ""}};
  social.begin()->second = level;
  SocialSdk::Get().LogAppEvent(eventName, social);
  std::string& line = json_text::Scratch(json_text::kLogLine, 256);
  line.append(eventName).append(" : Level : ").append(level);
  Log::Line(line);
}

void EventLogger::LogLevelStarted(int levelIndex) { LogLevelEvent("LevelStarted", levelIndex); }
void EventLogger::LogLevelCompleted(int levelIndex) { LogLevelEvent("LevelCompleted", levelIndex); }
void EventLogger::LogLevelFailed(int levelIndex) { LogLevelEvent("LevelFailed", levelIndex); }

void EventLogger::LogLevelMoves(int levelIndex, int movesLeft) {
  const std::string level = LevelValue(levelIndex);
  const std::string moves = std::to_string(movesLeft);
  thread_local const std::string name = "LevelMoves";
  thread_local AnalyticsSdk::Params analytics{{"Level", ""}, {"MovesLeft", ""}};
  analytics[0].second = level;
  analytics[1].second = moves;
  AnalyticsSdk::Get().LogEvent(name, analytics);
  thread_local SocialSdk::Params social{{"Level", ""}, {"MovesLeft", ""}};
  social.at("Level") = level;
  social.at("MovesLeft") = moves;
  SocialSdk::Get().LogAppEvent(name, social);
  std::string& line = json_text::Scratch(json_text::kLogLine, 256);
  line.append("LevelMoves : Level : ").append(level).append(" ||\u00A0 Moves : ").append(moves);
  Log::Line(line);
}

}  // namespace fw
