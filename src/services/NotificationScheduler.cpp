// The reminders' texts and their scheduling.
#include "services/NotificationScheduler.h"

#include <array>
#include <vector>

#include "platform/Log.h"
#include "platform/Random.h"
#include "services/LocalNotifications.h"

namespace fw {
namespace {

// The id is the key under which the reminder is pending, so it must differ between reminders.
// `messages` must not be empty, since one of them is picked by index.
struct Reminder {
  int id;
  std::chrono::hours delay;
  std::vector<const char*> messages;
  const char* scheduledLine;
};

const std::array<Reminder, 3>& Reminders() {
  static const std::array<Reminder, 3> reminders{{
      {0,
       std::chrono::hours(24),
       {"It\u2019s been 24 hours! A whole day without me!", "Ready to return to pop bubbles?",
        "Break for a day is enough. Come back!"},
       "24 saat bildirimi kuruldu."},
      {1,
       std::chrono::hours(48),
       {"It\u2019s been 2 days! T W O D A Y S!", "Come and pop some bubbles!"},
       "48 saat bildirimi kuruldu."},
      {2,
       std::chrono::hours(96),
       {"You\u2019re missing for last 4 days. :\u2019(",
        "I would give one last chance to me if I were you.."},
       "96 saat bildirimi kuruldu."},
  }};
  return reminders;
}

}  // namespace

void NotificationScheduler::ScheduleReminderNotifications() {
  // Send would put a new record in the place of a pending one with its id. Cancelling all of them
  // first means the new ones are added at the end of the file, in the table's order, after any
  // other pending record.
  for (const Reminder& reminder : Reminders()) LocalNotifications::Cancel(reminder.id);
  for (const Reminder& reminder : Reminders()) {
    const int pick = Random::Range(0, static_cast<int>(reminder.messages.size()));
    // The delay counts from the moment of sending: a start on Monday at 10:00 UTC makes the
    // reminders due on Tuesday, Wednesday and Friday at about 10:00.
    ScheduleNotification(reminder.id, reminder.delay, reminder.messages[static_cast<size_t>(pick)]);
    Log::Line(reminder.scheduledLine);
  }
}

void NotificationScheduler::ScheduleNotification(int id, std::chrono::hours time,
                                                 const std::string& message) {
  NotificationRecord record;
  record.id = id;
  // Hours convert to the record's seconds without loss, so 24 hours are stored as 86400 seconds.
  record.delay = time;
  record.title = "Fizzwhirl";
  record.message = message;
  record.ticker = "Ticker";
  record.sound = true;
  record.vibrate = true;
  record.light = true;
  record.smallIcon = "heart";
  record.smallIconColor = Color(0, 0.5f, 0, 1);
  record.largeIcon = "app_icon";
  LocalNotifications::Send(record);
  // The count is in hours: reminder 1 logs "1 Bildirim kuruldu: 48", followed by the caller's own
  // line for it.
  Log::Line(std::to_string(id) + " Bildirim kuruldu: " + std::to_string(time.count()));
}

}  // namespace fw
