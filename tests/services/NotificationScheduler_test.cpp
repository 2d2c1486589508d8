// The three reminders of every start, and the local store that keeps them pending.
#include "services/NotificationScheduler.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "platform/Log.h"
#include "platform/Random.h"
#include "platform/Storage.h"
#include "services/LocalNotifications.h"
#include "support/TempDir.h"

namespace fw {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::system_clock;

// 2026-12-23T01:02:03Z
const Clock::time_point kStart = Clock::from_time_t(1797987723);

// Each test runs on its own folder and on a clock it sets itself: the clock callback reads now at
// every call, so a test moves time by assigning that field. Log lines and diagnostics land in two
// vectors, which SetUp does not empty.
class Notifications : public ::testing::Test {
 protected:
  void SetUp() override {
    folder.emplace("fizz-notify");
    dir = folder->Path();
    Preferences::Reset();
    Preferences::Open(dir);
    now = kStart;
    LocalNotifications::SetClock([this] { return now; });
    Log::SetSink([this](std::string_view line) { lines.emplace_back(line); });
    Log::SetDiagnosticSink([this](std::string_view line) { diagnostics.emplace_back(line); });
  }
  void TearDown() override {
    // The clock and both sinks captured this, so they must be taken back before the fixture goes.
    LocalNotifications::SetClock(nullptr);
    Log::SetSink(nullptr);
    Log::SetDiagnosticSink(nullptr);
    Preferences::Reset();
    folder.reset();
  }
  // Never throws on bad content: a file that cannot be read becomes the text "null" and parses to
  // a JSON null, and malformed text gives a discarded value. Neither passes the is_array() check
  // of the caller.
  nlohmann::json FileJson() const {
    return nlohmann::json::parse(Files::ReadAll(LocalNotifications::FilePath()).ValueOr("null"), nullptr,
                                 false);
  }

  std::optional<TempDir> folder;
  std::string dir;
  Clock::time_point now;
  std::vector<std::string> lines;
  std::vector<std::string> diagnostics;
};

// Keyed by reminder id. Sets, because the message is drawn at random and only membership or full
// coverage can be checked.
const std::map<int, std::set<std::string>> kMessages = {
    {0,
     {"It\u2019s been 24 hours! A whole day without me!", "Ready to return to pop bubbles?",
      "Break for a day is enough. Come back!"}},
    {1, {"It\u2019s been 2 days! T W O D A Y S!", "Come and pop some bubbles!"}},
    {2,
     {"You\u2019re missing for last 4 days. :\u2019(", "I would give one last chance to me if I were you.."}},
};

TEST_F(Notifications, AStartSchedulesThreeRemindersWithTheirLogLinesInOrder) {
  NotificationScheduler::ScheduleReminderNotifications();
  // Two lines for each reminder, the id with its hours first, compared as one list so that a
  // changed order fails too.
  EXPECT_EQ(lines, (std::vector<std::string>{"0 Bildirim kuruldu: 24", "24 saat bildirimi kuruldu.",
                                             "1 Bildirim kuruldu: 48", "48 saat bildirimi kuruldu.",
                                             "2 Bildirim kuruldu: 96", "96 saat bildirimi kuruldu."}));
  const nlohmann::json records = FileJson();
  ASSERT_TRUE(records.is_array());
  // Must stop the test on a mismatch, since indexing a const JSON array past its end is undefined.
  ASSERT_EQ(records.size(), 3u);
  // kStart plus 24, 48 and 96 hours: the 23rd becomes the 24th, the 25th and, skipping a day, the
  // 27th.
  const char* due[] = {"2026-12-24T01:02:03Z", "2026-12-25T01:02:03Z", "2026-12-27T01:02:03Z"};
  for (int id = 0; id < 3; ++id) {
    SCOPED_TRACE(id);
    const nlohmann::json& r = records[static_cast<size_t>(id)];
    EXPECT_EQ(r["id"], id);
    EXPECT_EQ(r["due"], std::string(due[id]));
    EXPECT_EQ(r["title"], "Fizzwhirl");
    EXPECT_EQ(kMessages.at(id).count(r["message"].get<std::string>()), 1u) << r["message"];
    EXPECT_EQ(r["ticker"], "Ticker");
    EXPECT_EQ(r["sound"], true);
    EXPECT_EQ(r["vibrate"], true);
    EXPECT_EQ(r["light"], true);
    EXPECT_EQ(r["smallIcon"], "heart");
    // Compared as text because JSON equality treats 0 and 0.0 alike; the dump also pins that whole
    // components are written without a decimal point.
    EXPECT_EQ(r["smallIconColor"].dump(), "[0,0.5,0,1]");
    EXPECT_EQ(r["largeIcon"], "app_icon");
  }
  EXPECT_TRUE(diagnostics.empty());
}

TEST_F(Notifications, EveryMessageOfEachReminderGetsPicked) {
  std::map<int, std::set<std::string>> seen;
  // Fixed seeds instead of chance, and seen gathers over all sixteen rounds. Comparing it with the
  // whole of kMessages fails both on a message that never came up and on one that is not listed.
  for (uint64_t seed = 1; seed <= 16; ++seed) {
    Random::Seed(seed);
    NotificationScheduler::ScheduleReminderNotifications();
    for (const PendingNotification& p : LocalNotifications::Pending()) seen[p.id].insert(p.message);
  }
  EXPECT_EQ(seen, kMessages);
}

TEST_F(Notifications, TwoStartsAnHourApartLeaveThreeDueFromTheSecond) {
  NotificationScheduler::ScheduleReminderNotifications();
  // The second start sees 02:02:03 as its present. Its reminders reuse the ids 0 to 2, so three
  // entries remain instead of six.
  now = kStart + 1h;
  NotificationScheduler::ScheduleReminderNotifications();
  const auto pending = LocalNotifications::Pending();
  ASSERT_EQ(pending.size(), 3u);
  EXPECT_EQ(pending[0].due, LocalNotifications::FormatUtc(kStart + 1h + 24h));
  EXPECT_EQ(pending[1].due, LocalNotifications::FormatUtc(kStart + 1h + 48h));
  // Spelled out, unlike the two above, so one expected value does not depend on FormatUtc: the
  // 23rd at 01:02:03 plus 1 and 96 hours.
  EXPECT_EQ(pending[2].due, "2026-12-27T02:02:03Z");
}

TEST_F(Notifications, SendReplacesThePendingIdInPlaceAndCancelRemoves) {
  NotificationRecord record;
  record.title = "Fizzwhirl";
  for (int id : {5, 6, 7}) {
    record.id = id;
    record.message = "first " + std::to_string(id);
    // The delay in seconds equals the id, so a due time tells which record it belongs to: id 7
    // falls due at 01:02:10.
    record.delay = std::chrono::seconds(id);
    LocalNotifications::Send(record);
  }
  // The record still carries the 7 second delay of the loop's last round; only the id and the
  // message change.
  record.id = 6;
  record.message = "again";
  LocalNotifications::Send(record);
  LocalNotifications::Cancel(5);
  LocalNotifications::Cancel(42);  // nothing pending under it: harmless
  const auto pending = LocalNotifications::Pending();
  ASSERT_EQ(pending.size(), 2u);
  // With 5 cancelled, 6 has to come before 7. Had the second Send removed the old entry and
  // appended the new one, 7 would stand first.
  EXPECT_EQ(pending[0].id, 6);
  EXPECT_EQ(pending[0].message, "again");
  EXPECT_EQ(pending[1].id, 7);
  EXPECT_EQ(pending[1].due, "2026-12-23T01:02:10Z");
}

// The folder is new, so no store exists yet; a Cancel that finds nothing must neither create the
// file nor report its absence.
TEST_F(Notifications, CancellingOnAFirstStartFindsNothingAndWritesNothing) {
  LocalNotifications::Cancel(0);
  EXPECT_FALSE(Files::Exists(LocalNotifications::FilePath()));
  EXPECT_TRUE(diagnostics.empty());
}

TEST_F(Notifications, DamagedFileIsMovedAsideAndTreatedAsEmpty) {
  // In turn: an empty file, text that is no JSON, an object where an array belongs, an element
  // that is no record, an id of the wrong type, a record without an id, and an array cut off
  // half-way.
  const char* cases[] = {"", "not json", "{}", "[1]", R"([{"id":"0"}])", R"([{"due":"x"}])", "[{\"id\":0,"};
  for (const char* text : cases) {
    SCOPED_TRACE(text);
    // The fixture is taken down and set up by hand to give each case a new folder, so a .damaged
    // file of the case before cannot satisfy the check. Diagnostics are cleared here because SetUp
    // keeps them.
    TearDown();
    diagnostics.clear();
    SetUp();
    // The temporary stream closes at the end of this statement, so the text is on disk before the
    // scheduler reads it.
    std::ofstream(LocalNotifications::FilePath(), std::ios::binary) << text;
    NotificationScheduler::ScheduleReminderNotifications();
    EXPECT_EQ(LocalNotifications::Pending().size(), 3u);
    // The fallback text differs from every case, so a missing file is not mistaken for the empty
    // one.
    EXPECT_EQ(Files::ReadAll(LocalNotifications::FilePath() + ".damaged").ValueOr("<missing>"), text);
    ASSERT_EQ(diagnostics.size(), 1u);
    EXPECT_NE(diagnostics[0].find(LocalNotifications::FilePath() + ".damaged"), std::string::npos);
  }
}

// Needs no fixture, as FormatUtc gets the time as an argument and not from the clock.
TEST(LocalNotificationsTime, FormatsUtcToTheSecond) {
  EXPECT_EQ(LocalNotifications::FormatUtc(Clock::from_time_t(0)), "1970-01-01T00:00:00Z");
  // Fractions are cut off, not rounded: 999 ms past :03 still prints :03.
  EXPECT_EQ(LocalNotifications::FormatUtc(kStart + 999ms), "2026-12-23T01:02:03Z");
}

}  // namespace
}  // namespace fw
