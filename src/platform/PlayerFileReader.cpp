/*
 * Reads a player's file whole, lets the caller's `read` judge the text, and on a fault tries to
 * move the file aside and logs a warning.
 */
#include "platform/PlayerFileReader.h"

#include "platform/Log.h"
#include "platform/Storage.h"

namespace fw {

bool ReadPlayerFileText(const std::string& path, const PlayerFileForm& form,
                        const std::function<FileReading(const std::string& text)>& read) {
  if (!Files::Exists(path)) return false;
  FileReading reading;
  if (auto text = Files::ReadAll(path); !text) {
    reading.fault = text.Error();
  } else {
    reading = read(*text);
  }
  // An empty fault means success, so `read` must fill it to reject a text.
  if (reading.fault.empty()) return true;
  const std::string& next = reading.next.empty() ? form.afresh : reading.next;
  const std::string damaged = path + ": damaged " + form.what + " (" + reading.fault + ") ";
  if (auto aside = Files::MoveAside(path); aside)
    Log::Warning(damaged + "moved to " + *aside + "; " + next);
  else
    Log::Warning(damaged + "could not be moved aside; " + next);
  // Still true after a fault: false means only that no file existed.
  return true;
}

}  // namespace fw
