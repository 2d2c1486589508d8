// The three reminders that invite the player back one, two and four days after the app was
// last started. Every start replaces the previous start's reminders.
#pragma once

#include <chrono>
#include <string>

namespace fw {

class NotificationScheduler {
 public:
  // Cancels reminders 0, 1 and 2, then schedules them again from now, each with a message
  // picked at random.
  static void ScheduleReminderNotifications();

 private:
  static void ScheduleNotification(int id, std::chrono::hours time, const std::string& message);
};

}  // namespace fw
