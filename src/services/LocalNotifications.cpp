// The pending-notification file: read whole, changed, written whole through a temporary file.
#include "services/LocalNotifications.h"

#include <ctime>
#include <nlohmann/json.hpp>

#include "platform/PlayerFileReader.h"
#include "platform/Storage.h"
#include "platform/StrictJson.h"

namespace fw {
namespace {

using Json = nlohmann::ordered_json;

LocalNotifications::Clock& ClockFn() {
  static LocalNotifications::Clock clock;
  return clock;
}

std::chrono::system_clock::time_point Now() {
  return ClockFn() ? ClockFn()() : std::chrono::system_clock::now();
}

bool IsRecord(const Json& j) { return j.is_object() && j.contains("id") && j["id"].is_number_integer(); }

// The pending records; a file that cannot be read as such is moved aside, since reminders are
// not worth stopping the splash for, and the store starts empty.
Json Load() {
  Json records = Json::array();
  ReadPlayerFileText(LocalNotifications::FilePath(), {"notifications", "starting with none pending"},
                     [&](const std::string& text) -> FileReading {
                       auto parsed = ParseStrictOrderedJson(text);
                       if (!parsed) return {parsed.Error(), ""};
                       if (!parsed->is_array()) return {"not a JSON array", ""};
                       for (const Json& r : *parsed)
                         if (!IsRecord(r)) return {"an element is not a notification record", ""};
                       records = std::move(*parsed);
                       return {};
                     });
  return records;
}

// Whole channels are written as integers: [0,0.5,0,1] rather than [0.0,0.5,0.0,1.0].
Json Channel(float v) {
  if (v == 0.0f || v == 1.0f) return static_cast<int>(v);
  return v;
}

std::string Text(const Json& record, const char* key) {
  auto it = record.find(key);
  return it != record.end() && it->is_string() ? it->get<std::string>() : std::string();
}

void Store(const Json& records) {
  auto result = Files::WriteAtomic(LocalNotifications::FilePath(),
                                   records.dump(2, ' ', false, Json::error_handler_t::replace) + "\n");
  if (!result) Preferences::ReportWriteFailure(result.Error());
}

// One pass that keeps the rest: erasing in place would move the tail once per match.
void RemoveId(Json& records, int id) {
  Json kept = Json::array();
  for (Json& r : records)
    if (r["id"].get<int64_t>() != id) kept.push_back(std::move(r));
  records = std::move(kept);
}

}  // namespace

std::string LocalNotifications::FilePath() { return Preferences::DataDir() + "/notifications.json"; }

std::string LocalNotifications::FormatUtc(std::chrono::system_clock::time_point time) {
  const std::time_t t = std::chrono::system_clock::to_time_t(std::chrono::floor<std::chrono::seconds>(time));
  std::tm utc{};
  gmtime_r(&t, &utc);
  char buffer[32];
  std::strftime(buffer, sizeof buffer, "%Y-%m-%dT%H:%M:%SZ", &utc);
  return buffer;
}

void LocalNotifications::Send(const NotificationRecord& record) {
  Json entry;
  entry["id"] = record.id;
  entry["due"] = FormatUtc(Now() + record.delay);
  entry["title"] = record.title;
  entry["message"] = record.message;
  entry["ticker"] = record.ticker;
  entry["sound"] = record.sound;
  entry["vibrate"] = record.vibrate;
  entry["light"] = record.light;
  entry["smallIcon"] = record.smallIcon;
  const Color& c = record.smallIconColor;
  entry["smallIconColor"] = Json::array({Channel(c.r), Channel(c.g), Channel(c.b), Channel(c.a)});
  entry["largeIcon"] = record.largeIcon;

  // The record takes the place of a pending one with its id, so the file keeps its order.
  Json records = Load();
  Json kept = Json::array();
  bool placed = false;
  for (Json& existing : records) {
    if (existing["id"].get<int64_t>() != record.id) {
      kept.push_back(std::move(existing));
    } else if (!placed) {
      kept.push_back(entry);
      placed = true;
    }
  }
  if (!placed) kept.push_back(std::move(entry));
  Store(kept);
}

void LocalNotifications::Cancel(int id) {
  Json records = Load();
  const size_t before = records.size();
  RemoveId(records, id);
  if (records.size() != before) Store(records);
}

std::vector<PendingNotification> LocalNotifications::Pending() {
  std::vector<PendingNotification> pending;
  for (const Json& r : Load()) {
    PendingNotification p;
    p.id = static_cast<int>(r["id"].get<int64_t>());
    p.due = Text(r, "due");
    p.title = Text(r, "title");
    p.message = Text(r, "message");
    pending.push_back(std::move(p));
  }
  return pending;
}

void LocalNotifications::SetClock(Clock clock) { ClockFn() = std::move(clock); }

}  // namespace fw
