// The device's local notifications, kept by us: pending reminders live in
// "<data dir>/notifications.json" as a JSON array of records, each due at a UTC time.
// Sending a record whose id is pending replaces it; cancelling removes it.
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "platform/Math.h"

namespace fw {

struct NotificationRecord {
  int id = 0;
  std::chrono::seconds delay{0};  // from the moment it is sent
  std::string title;
  std::string message;
  std::string ticker;
  bool sound = true;
  bool vibrate = true;
  bool light = true;
  std::string smallIcon = "heart";  // one of the built-in small icons
  Color smallIconColor{0, 0.5f, 0, 1};
  std::string largeIcon = "app_icon";  // an app resource
};

// A record as it is pending, with the moment it is due.
struct PendingNotification {
  int id = 0;
  std::string due;  // UTC, ISO 8601 to the second: "2026-12-24T01:02:03Z"
  std::string title;
  std::string message;
};

class LocalNotifications {
 public:
  using Clock = std::function<std::chrono::system_clock::time_point()>;

  static void Send(const NotificationRecord& record);
  // Cancelling an id with nothing pending is harmless.
  static void Cancel(int id);
  // What the file holds now, in file order.
  static std::vector<PendingNotification> Pending();

  static std::string FilePath();
  static std::string FormatUtc(std::chrono::system_clock::time_point time);

  // The clock that dates the records; null restores the system clock.
  static void SetClock(Clock clock);
};

}  // namespace fw
