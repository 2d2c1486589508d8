// Replays through the real binary: the golden replays play exactly as recorded, a run recorded
// here replays, and a replay changed, damaged or made elsewhere is told apart by its exit status.
// Golden replays are recorded again with tools/record-golden-replays.sh.
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "reliability/GameProcess.h"
#include "replay/ReplayFile.h"
#include "support/TempDir.h"
#include "support/TestContent.h"

namespace fw {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;
using reliability::GameRun;
using reliability::ReadText;
using reliability::WriteText;

const std::string kGoldenDir = std::string(FIZZ_TEST_DIR) + "/fixtures/replays/";

class ReplayRun : public ::testing::Test {
 protected:
  void SetUp() override {
    tmp = root + "/tmp";
    player = root + "/player";
    fs::create_directories(tmp);
    fs::create_directories(player);
    // The player's own folder, which no replay may touch.
    WriteText(player + "/preferences.json", R"({"Level":3})");
  }
  // Replays headless with its scratch folders made under tmp, so the test sees them go.
  GameRun Replay(const std::string& file, const std::string& content = kTestContentDir) {
    return reliability::RunToEnd(
        reliability::GameCommand({"--headless", "--replay", file, "--content", content, "--data-dir", player},
                                 {"env", "FIZZ_TRACE_PLAY=1", "TMPDIR=" + tmp}));
  }
  std::string Changed(const std::string& golden, const std::function<void(Json&)>& change) {
    Json j = Json::parse(ReadText(kGoldenDir + golden));
    change(j);
    const std::string path = root + "/changed.json";
    WriteText(path, j.dump(1));
    return path;
  }
  void ExpectPlayerFolderUntouched() {
    EXPECT_TRUE(fs::is_empty(tmp)) << "a replay left its data folder behind";
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(player)) names.push_back(e.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{"preferences.json"});
    EXPECT_EQ(ReadText(player + "/preferences.json"), R"({"Level":3})");
  }

  TempDir folder{"fizz-replay-test"};  // removed with the test, also when it fails
  std::string root = folder.Path(), tmp, player;
};

struct Golden {
  const char* file;
  const char* outcome;  // the log line the play ends with
  bool chainReaction;
};

TEST_F(ReplayRun, GoldenReplaysPlayExactlyAsRecorded) {
  const Golden cases[] = {
      {"chain-reaction-win.json", "LevelCompleted : Level : Level6", true},
      {"loss.json", "LevelFailed : Level : Level6", false},
      {"two-map-drops.json", "LevelCompleted : Level : Level7", false},
  };
  static_assert(kThreeMapLevel == 6 && kTwoMapDropLevel == 7, "the golden replays play these levels");
  for (const Golden& g : cases) {
    const GameRun run = Replay(kGoldenDir + g.file);
    EXPECT_EQ(run.status, 0) << g.file << "\n" << run.err;
    EXPECT_FALSE(run.Crashed()) << run.err;
    EXPECT_NE(run.err.find("as recorded"), std::string::npos) << g.file << "\n" << run.err;
    EXPECT_NE(run.out.find(g.outcome), std::string::npos) << g.file;
    EXPECT_EQ(run.err.find("play: chain reaction") != std::string::npos, g.chainReaction) << g.file;
  }
  ExpectPlayerFolderUntouched();
}

// A folder checked at once, as a server would check shared plays: it stops at the first replay
// that is not as recorded, named with its reason, and goes no further.
TEST_F(ReplayRun, AFolderOfReplaysIsCheckedUpToTheFirstThatDiffers) {
  struct Case {
    const char* what;
    std::vector<std::pair<std::string, std::string>>
        files;  // name in the folder, golden it copies ("" a tampered loss)
    int status;
    const char* says;
    const char* notChecked;  // a file after the first that differs, never reached
  };
  const Case cases[] = {
      {"all golden",
       {{"a.json", "chain-reaction-win.json"}, {"b.json", "loss.json"}},
       0,
       "all 2 as recorded",
       nullptr},
      {"a tampered one second",
       {{"a.json", "loss.json"}, {"b.json", ""}, {"c.json", "two-map-drops.json"}},
       1,
       "b.json: log line 5 differs",
       "c.json"},
      {"no replay at all", {}, 2, "holds no replay", nullptr},
  };
  for (const Case& c : cases) {
    const std::string dir = root + "/verify";
    fs::remove_all(dir);
    fs::create_directories(dir);
    for (const auto& [name, golden] : c.files) {
      const std::string from =
          golden.empty() ? Changed("loss.json", [](Json& j) { j["check"]["log"][4] = "0000000000000000"; })
                         : kGoldenDir + golden;
      fs::copy_file(from, dir + "/" + name);
    }
    const GameRun run = reliability::RunToEnd(reliability::GameCommand(
        {"--verify-replays", dir, "--content", kTestContentDir}, {"env", "TMPDIR=" + tmp}));
    EXPECT_EQ(run.status, c.status) << c.what << "\n" << run.err;
    EXPECT_NE(run.err.find(c.says), std::string::npos) << c.what << "\n" << run.err;
    if (c.notChecked) {
      EXPECT_EQ(run.err.find(c.notChecked), std::string::npos) << c.what << "\n" << run.err;
    }
  }
  EXPECT_TRUE(fs::is_empty(tmp)) << "the check left a file behind";
}

TEST_F(ReplayRun, APressMovedBy50PixelsIsADifference) {
  // The first tap on the board, right after PLAY's press and release.
  const std::string moved = Changed("chain-reaction-win.json", [](Json& j) {
    for (int i : {2, 3})
      j["events"][i]["x"] =
          j["events"][i]["x"].get<double>() + (j["events"][i]["x"].get<double>() > 270 ? -50 : 50);
  });
  const GameRun run = Replay(moved);
  EXPECT_EQ(run.status, 1) << run.err;
  EXPECT_NE(run.err.find("differs"), std::string::npos) << run.err;
  ExpectPlayerFolderUntouched();
}

TEST_F(ReplayRun, ARecordedChangeOfFocusReachesThePlayAsTheWindowsWould) {
  // The app's resume reports an activation to the social service, into analytics.jsonl: the
  // recorded run had none, so a replay given one more comes out otherwise there, and only there.
  const std::string refocused = Changed("loss.json", [](Json& j) {
    j["focus"] = Json::parse(R"([{"frame":300,"focused":false},{"frame":420,"focused":true}])");
  });
  const GameRun run = Replay(refocused);
  EXPECT_EQ(run.status, 1) << run.err;
  EXPECT_NE(run.err.find("the log is as recorded, but the player file analytics.jsonl differs"),
            std::string::npos)
      << run.err;
}

TEST_F(ReplayRun, AChangedCheckNamesTheFirstLogLineThatDiffers) {
  const std::string changed =
      Changed("loss.json", [](Json& j) { j["check"]["log"][4] = "0000000000000000"; });
  const GameRun run = Replay(changed);
  EXPECT_EQ(run.status, 1) << run.err;
  EXPECT_NE(run.err.find("log line 5 differs"), std::string::npos) << run.err;
  const std::string files =
      Changed("loss.json", [](Json& j) { j["check"]["files"]["UserData.json"] = "0000000000000000"; });
  const GameRun filesRun = Replay(files);
  EXPECT_EQ(filesRun.status, 1) << filesRun.err;
  EXPECT_NE(filesRun.err.find("UserData.json differs"), std::string::npos) << filesRun.err;
}

TEST_F(ReplayRun, ReplaysFromElsewhereOrDamagedAreRefused) {
  struct Case {
    std::string file;
    std::string content;
    const char* message;
  };
  const std::string other = Changed("loss.json", [](Json& j) { j["game"] = "0.1"; });
  const std::string damaged = root + "/damaged.json";
  WriteText(damaged, ReadText(kGoldenDir + "loss.json").substr(0, 200));
  const Case cases[] = {
      {kGoldenDir + "loss.json", FIZZ_SOURCE_ASSETS, "recorded on other content"},
      {other, kTestContentDir, "recorded with Fizzwhirl 0.1, and this is Fizzwhirl " FIZZ_VERSION},
      {damaged, kTestContentDir, "not valid JSON"},
      {root + "/none.json", kTestContentDir, "none.json"},
  };
  for (const Case& c : cases) {
    const GameRun run = Replay(c.file, c.content);
    EXPECT_EQ(run.status, 2) << c.file << "\n" << run.err;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("--replay: " + c.file), std::string::npos) << run.err;
  }
  ExpectPlayerFolderUntouched();
}

TEST_F(ReplayRun, ARecordedRunReplaysFromThePlayerFilesItStartedWith) {
  // A player part-way through: the record and the stored level start the play on level 2.
  const std::string data = root + "/data";
  fs::create_directories(data);
  const std::string record =
      R"({"version":"1.0","lives":5,"levelDatas":[{"level":1,"state":2},{"level":2,"state":1}]})";
  WriteText(data + "/UserData.json", record);
  WriteText(data + "/preferences.json", R"({"Level":2})");
  const std::string replay = root + "/run.json";
  const GameRun recorded = reliability::RunToEnd(reliability::GameCommand(
      {"--headless", "--autoplay", "--plays", "2", "--seed", "9", "--window", "400x700", "--content",
       kTestContentDir, "--data-dir", data, "--record", replay}));
  ASSERT_EQ(recorded.status, 0) << recorded.err;
  const Json j = Json::parse(ReadText(replay));
  EXPECT_EQ(j["files"]["UserData.json"], record);
  EXPECT_EQ(j["window"], Json::parse("[400,700]"));
  EXPECT_EQ(j["seed"], 9);
  EXPECT_EQ(j["check"]["log"].size(),
            static_cast<size_t>(std::count(recorded.out.begin(), recorded.out.end(), '\n')));
  EXPECT_GE(j["events"].size(), 4u);  // PLAY, a tap, NEXT, a tap: each a press and a release

  const GameRun replayed = Replay(replay);
  EXPECT_EQ(replayed.status, 0) << replayed.err;
  EXPECT_EQ(replayed.out, recorded.out);
  ExpectPlayerFolderUntouched();
}

TEST_F(ReplayRun, ARecordingThatCannotBeWrittenIsRefusedBeforeThePlay) {
  fs::create_directories(root + "/folder.json");
  reliability::WriteText(player + "/notes.json", std::string("\xff\xfe not text", 11));
  const std::pair<std::string, const char*> cases[] = {
      {root + "/folder.json", "is a folder"},
      {root + "/none/run.json", "none"},
  };
  for (const auto& [file, message] : cases) {
    const GameRun run = reliability::RunToEnd(
        reliability::GameCommand({"--headless", "--seconds", "1", "--content", kTestContentDir, "--data-dir",
                                  root + "/data", "--record", file}));
    EXPECT_EQ(run.status, 2) << run.err;
    EXPECT_NE(run.err.find("--record: " + file), std::string::npos) << run.err;
    EXPECT_NE(run.err.find(message), std::string::npos) << run.err;
  }
  // A player file a replay cannot hold as text.
  const GameRun binary = reliability::RunToEnd(
      reliability::GameCommand({"--headless", "--seconds", "1", "--content", kTestContentDir, "--data-dir",
                                player, "--record", root + "/r.json"}));
  EXPECT_EQ(binary.status, 2) << binary.err;
  EXPECT_NE(binary.err.find("notes.json: not UTF-8 text"), std::string::npos) << binary.err;
  EXPECT_FALSE(fs::exists(root + "/r.json.events"));
}

TEST_F(ReplayRun, ARecordingKilledMidwayLeavesTheEventsItWasGiven) {
  const std::string data = root + "/data", replay = root + "/cut.json";
  fs::create_directories(data);
  const pid_t pid = reliability::Start(
      reliability::GameCommand({"--headless", "--autoplay", "--seconds", "100000", "--content",
                                kTestContentDir, "--data-dir", data, "--record", replay}),
      root + "/out", root + "/err");
  // PLAY and a first tap, each a press and a release; a bounded wait on the file, not a clock.
  std::vector<ReplayEvent> events;
  for (int i = 0; i < 20000 && events.size() < 4; ++i) {
    usleep(1000);
    events = ReadEventLines(ReadText(replay + ".events"));
  }
  kill(pid, SIGKILL);
  GameRun run;
  reliability::Wait(pid, run);
  ASSERT_GE(events.size(), 4u) << ReadText(root + "/err");
  EXPECT_TRUE(events[0].down);
  EXPECT_FALSE(events[1].down);
  EXPECT_LT(events[0].frame, events[1].frame);
  EXPECT_FALSE(fs::exists(replay)) << "the replay is written only at a normal end";
}

}  // namespace
}  // namespace fw
