// The event logger: what goes to each service, in which order, and the log lines; one
// logger for the whole run however often the scenes load.
#include "services/EventLogger.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/Log.h"
#include "platform/Scene.h"
#include "platform/Scheduler.h"
#include "platform/Storage.h"
#include "services/AnalyticsSdk.h"
#include "services/SocialSdk.h"
#include "support/TempDir.h"

namespace fw {
namespace {

// Both fakes write to one list, so the order across the two services shows.
using Calls = std::vector<std::string>;

// Turns each call into one line of text, which the tests compare whole. The list is held by
// reference and belongs to the fixture, so TearDown has to uninstall this fake before the fixture
// goes.
class RecordingAnalytics : public AnalyticsSdk {
 public:
  explicit RecordingAnalytics(Calls& calls) : calls_(calls) {}
  void SetCurrentScreen(const std::string& name, const std::string& screenClass) override {
    calls_.push_back("analytics screen " + name + " " + screenClass);
  }
  // For a single pair this gives the same text as the overload with Params, so the tests do not
  // tell which of the two the logger called.
  void LogEvent(const std::string& name, const std::string& key, const std::string& value) override {
    calls_.push_back("analytics event " + name + " " + key + "=" + value);
  }
  void LogEvent(const std::string& name, const Params& params) override {
    std::string line = "analytics event " + name;
    // The pairs appear in the order the parameters are walked, and the expected strings rely on
    // it: Level comes before MovesLeft.
    for (const auto& [k, v] : params) line += " " + k + "=" + v;
    calls_.push_back(line);
  }

 private:
  Calls& calls_;
};

// Initialisation finishes only when the test says so, like a service that answers later.
class RecordingSocial : public SocialSdk {
 public:
  explicit RecordingSocial(Calls& calls) : calls_(calls) {}
  // Stays false until FinishInit, so a test can hold the service at the point where it was asked
  // to start but has not answered.
  bool IsInitialized() const override { return initialized; }
  void Init(InitCallback onInitialized) override {
    // Has to look at the callback before the next line moves it away. The two texts tell the
    // logger's plain start from the one it asks for on a resume.
    calls_.push_back(onInitialized ? "social init with callback" : "social init");
    // An empty callback is not kept, because FinishInit calls each entry without checking it.
    if (onInitialized) pending.push_back(std::move(onInitialized));
  }
  void ActivateApp() override { calls_.push_back("social activate"); }
  void LogAppEvent(const std::string& name, const Params& params) override {
    std::string line = "social appEvent " + name;
    for (const auto& [k, v] : params) line += " " + k + "=" + v;
    calls_.push_back(line);
  }
  void FinishInit() {
    // Set before the callbacks run, so that one asking IsInitialized already gets true.
    initialized = true;
    for (auto& callback : pending) callback();
    // Emptied so that a second FinishInit does not run the same callbacks again.
    pending.clear();
  }

  bool initialized = false;
  std::vector<InitCallback> pending;

 private:
  Calls& calls_;
};

// Gives each test both fakes, a log sink and two scenes that create a logger each. A logger's
// first reports come with Frame, not with Scenes::Load, so tests of later behaviour clear the
// lists after that frame.
class EventLoggerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The world, the scenes and the logger's Instance are global, so anything an earlier test left
    // must go before new scenes are registered.
    Reset();
    // The sink captures this, so it must not outlive the fixture; TearDown removes it. Each line
    // is copied into a string, since a view does not own its text.
    Log::SetSink([this](std::string_view line) { lines.emplace_back(line); });
    auto social = std::make_unique<RecordingSocial>(calls);
    // Taken before the move on the next line, which leaves the local pointer null. The member does
    // not own the fake; it only lets a test call FinishInit.
    this->social = social.get();
    SocialSdk::Install(std::move(social));
    AnalyticsSdk::Install(std::make_unique<RecordingAnalytics>(calls));
    // Each scene brings an event logger of its own, as the real scenes do.
    for (const char* name : {"Splash", "Game"})
      Scenes::Register(name, [] { World::Get().Create("EventLogger").Add<EventLogger>(); });
  }
  void TearDown() override {
    Log::SetSink(nullptr);
    // Installing null withdraws the fakes, which refer to this fixture's list. LocalServices below
    // makes the same call to get the shipped services.
    SocialSdk::Install(nullptr);
    AnalyticsSdk::Install(nullptr);
    Reset();
  }
  static void Reset() {
    World::Get().Reset();
    Scheduler::Reset();
    Scenes::Reset();
    EventLogger::Reset();
  }
  static void Frame() {
    World::Get().StartAndUpdate();
    World::Get().FreeDestroyed();
  }

  Calls calls;
  std::vector<std::string> lines;
  RecordingSocial* social = nullptr;
};

TEST_F(EventLoggerTest, StartInitialisesTheSocialServiceThenReportsTheScreen) {
  Scenes::Load("Splash");
  // Instance is already set by the load, before any frame has run.
  ASSERT_TRUE(EventLogger::Instance);
  EXPECT_TRUE(calls.empty()) << "nothing is reported before the first frame";
  Frame();
  EXPECT_EQ(calls, (Calls{"social init", "analytics screen Splash Splash"}));
  EXPECT_EQ(lines, std::vector<std::string>{"Scene : Splash"});
}

TEST_F(EventLoggerTest, GameSceneReportsTheLevelAsItsScreen) {
  Scenes::Load("Splash");
  Frame();
  calls.clear();
  lines.clear();
  Scenes::Load("Game");
  Frame();
  EventLogger::SetLevelProvider([] { return 12; });
  EventLogger::Instance->LogScreen();
  // A single line is expected: the Game scene's own logger is a duplicate and adds nothing, so the
  // only report is the explicit LogScreen, with 12 turned into Level12.
  EXPECT_EQ(calls, Calls{"analytics screen Level12 Level12"});
  EXPECT_EQ(lines, std::vector<std::string>{"Scene : Level12"});
}

TEST_F(EventLoggerTest, LevelProviderOfADestroyedOwnerIsNotCalled) {
  Scenes::Load("Game");
  Frame();
  SceneObject& manager = World::Get().Create("GameManager");
  // The handle ties the provider to its owner. Once that object is destroyed the function must not
  // run, since a real one may read the owner's data.
  EventLogger::SetLevelProvider([] { return 3; }, manager.Handle());
  // No frame follows, so the provider has to be dropped at once. The screen then falls back to the
  // scene's name, Game, instead of Level3.
  World::Get().Destroy(manager);
  calls.clear();
  EventLogger::Instance->LogScreen();
  EXPECT_EQ(calls, Calls{"analytics screen Game Game"});
}

TEST_F(EventLoggerTest, LevelEventsGoToAnalyticsThenSocialThenTheLog) {
  // Pairs a reporting method with the event name it must send, so the three methods share one
  // check of order and text.
  struct Case {
    void (EventLogger::*report)(int);
    const char* event;
  };
  const Case cases[] = {
      {&EventLogger::LogLevelStarted, "LevelStarted"},
      {&EventLogger::LogLevelCompleted, "LevelCompleted"},
      {&EventLogger::LogLevelFailed, "LevelFailed"},
  };
  Scenes::Load("Game");
  Frame();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.event);
    calls.clear();
    lines.clear();
    (EventLogger::Instance.Get()->*c.report)(31);
    const std::string event = c.event;
    EXPECT_EQ(calls, (Calls{"analytics event " + event + " Level=Level31",
                            "social appEvent " + event + " Level=Level31"}));
    EXPECT_EQ(lines, std::vector<std::string>{event + " : Level : Level31"});
  }
}

TEST_F(EventLoggerTest, WinningLevelThreeWithSevenMovesLeft) {
  Scenes::Load("Game");
  Frame();
  calls.clear();
  lines.clear();
  EventLogger::Instance->LogLevelCompleted(3);
  EventLogger::Instance->LogLevelMoves(3, 7);
  EXPECT_EQ(calls, (Calls{"analytics event LevelCompleted Level=Level3",
                          "social appEvent LevelCompleted Level=Level3",
                          "analytics event LevelMoves Level=Level3 MovesLeft=7",
                          "social appEvent LevelMoves Level=Level3 MovesLeft=7"}));
  // The next two lines index the list, so its size has to be right first.
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], "LevelCompleted : Level : Level3");
  // The bytes C2 A0 are a no-break space in UTF-8, followed by an ordinary space. An edit that
  // makes both ordinary changes the log line, though it looks the same.
  EXPECT_EQ(lines[1], "LevelMoves : Level : Level3 ||\xC2\xA0 Moves : 7");
}

TEST_F(EventLoggerTest, ALaterDuplicateStaysInertAndTheFirstKeepsServing) {
  Scenes::Load("Splash");
  Frame();
  EventLogger* first = EventLogger::Instance.Get();
  ASSERT_NE(first, nullptr);
  calls.clear();

  Scenes::Load("Game");
  Frame();
  EXPECT_EQ(EventLogger::Instance.Get(), first) << "the first logger survives the load and stays published";
  std::vector<EventLogger*> loggers;
  // GetAll adds to the vector, so one vector gathers the loggers of all the objects.
  World::Get().ForEach([&](SceneObject& o) { o.GetAll(loggers); });
  ASSERT_EQ(loggers.size(), 2u);
  // The order of the walk is not assumed: whichever logger is not the first is the duplicate.
  EventLogger* duplicate = loggers[0] == first ? loggers[1] : loggers[0];
  EXPECT_TRUE(duplicate->IsInert());
  EXPECT_FALSE(first->IsInert());
  EXPECT_TRUE(calls.empty()) << "the duplicate neither initialises nor reports";

  // A resume reaches every component; only the first logger answers it.
  World::Get().CallOnAll([](Component& c) { c.OnAppPause(false); });
  // If the duplicate answered as well, there would be two entries. The form with a callback
  // appears because the fake has not finished its initialisation.
  EXPECT_EQ(calls, Calls{"social init with callback"});
}

TEST_F(EventLoggerTest, ResumeActivatesOrInitialisesWithAnActivatingCallback) {
  Scenes::Load("Splash");
  Frame();
  calls.clear();
  EventLogger& logger = *EventLogger::Instance.Get();

  logger.OnAppPause(true);
  EXPECT_TRUE(calls.empty()) << "a pause does nothing";

  // The first initialisation has not finished: a second one is asked for.
  logger.OnAppPause(false);
  EXPECT_EQ(calls, Calls{"social init with callback"});
  social->FinishInit();
  // The start gave no callback, so the resume's is the only one waiting and the app is activated
  // once.
  EXPECT_EQ(calls, (Calls{"social init with callback", "social activate"}));

  calls.clear();
  logger.OnAppPause(false);
  // The service is initialised by now, so a resume activates it directly and asks for no further
  // initialisation.
  EXPECT_EQ(calls, Calls{"social activate"});
}

// The shipped services, end to end: the lines they append to analytics.jsonl.
TEST(LocalServices, AppendOneJsonLinePerCall) {
  const TempDir folder("fizz-analytics");
  const std::string dir = folder;
  // This test does not use the fixture, so it resets the global state itself. The folder opened
  // here is the one in which analytics.jsonl is looked for below.
  Preferences::Reset();
  Preferences::Open(dir);
  World::Get().Reset();
  Scenes::Reset();
  EventLogger::Reset();
  SocialSdk::Install(nullptr);
  AnalyticsSdk::Install(nullptr);
  Log::SetSink([](std::string_view) {});
  Scenes::Register("Splash", [] { World::Get().Create("EventLogger").Add<EventLogger>(); });
  Scenes::Load("Splash");
  World::Get().StartAndUpdate();
  EventLogger::Instance->LogLevelStarted(1);
  EventLogger::Instance->LogLevelMoves(3, 7);
  EventLogger::Instance->OnAppPause(false);
  Log::SetSink(nullptr);

  // Read before anything is reset, so each call must have put its line into the file by the time
  // it returned.
  std::ifstream in(dir + "/analytics.jsonl");
  std::vector<std::string> fileLines;
  for (std::string line; std::getline(in, line);) fileLines.push_back(line);
  const std::vector<std::string> expected = {
      R"({"sdk":"social","call":"init"})",
      R"({"sdk":"analytics","call":"screen","name":"Splash","class":"Splash"})",
      R"({"sdk":"analytics","call":"event","name":"LevelStarted","params":[["Level","Level1"]]})",
      R"({"sdk":"social","call":"appEvent","name":"LevelStarted","params":{"Level":"Level1"}})",
      R"({"sdk":"analytics","call":"event","name":"LevelMoves","params":[["Level","Level3"],["MovesLeft","7"]]})",
      R"({"sdk":"social","call":"appEvent","name":"LevelMoves","params":{"Level":"Level3","MovesLeft":"7"}})",
      R"({"sdk":"social","call":"activate"})",
  };
  // The resume gives activate and not a second init, so the shipped social service counts as
  // initialised by then, unlike the fake. Analytics writes its parameters as a list of pairs, the
  // social service as an object.
  EXPECT_EQ(fileLines, expected);

  World::Get().Reset();
  Scenes::Reset();
  EventLogger::Reset();
  Preferences::Reset();
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace fw
