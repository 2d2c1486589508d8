// The one reader of the player's files in the data directory (the record, the preferences,
// the settings, the stars, the tips seen, the reminders...). A file the game cannot read must
// never stop a start or cost more than itself, and the player's bytes are never thrown away:
// a damaged file is moved aside, beside the others, with one warning that says what was
// wrong and what the game goes on with.
#pragma once

#include <functional>
#include <string>

namespace fw {

// What the reader of one file made of its text.
struct FileReading {
  std::string fault;  // the first thing wrong; empty when the file is whole
  std::string next;   // what the game goes on with despite the fault; empty: the file's `afresh`
};

// How the warnings name one kind of player file.
struct PlayerFileForm {
  std::string what;    // "stars file": the warning reads "damaged stars file"
  std::string afresh;  // what the game does when nothing of it can be read: "starting afresh"
};

// Reads the file at `path` whole and hands the text to `read`. No file there: false, and
// nothing is said. A file that cannot be read (a directory in its place, a device, too big),
// or a reading with a fault, is moved aside (Files::MoveAside: "<path>.damaged", numbered
// where one is taken) with one warning:
//   <path>: damaged <what> (<fault>) moved to <aside>; <next>
//   <path>: damaged <what> (<fault>) could not be moved aside; <next>
// True whenever there was a file, whatever was in it; `read` keeps what it could in its own
// variables.
bool ReadPlayerFileText(const std::string& path, const PlayerFileForm& form,
                        const std::function<FileReading(const std::string& text)>& read);

}  // namespace fw
