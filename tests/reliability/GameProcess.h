// Runs the real game binary as a child process, for tests of what a player's machine can do
// to it: damaged files, unwritable folders, a kill at any moment.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace fw::reliability {

struct GameRun {
  int status = -1;      // exit status, when it exited
  int signal = 0;       // the signal that ended it, if one did
  bool timedOut = false;
  std::string out, err;
  // Whether anything other than the game's own messages reached standard error: a sanitizer
  // report, a failed check, an uncaught exception.
  bool Crashed() const;
};

// The command that runs the game binary of this build with `args` (prefix, e.g. to run it as
// another user, goes in front).
std::vector<std::string> GameCommand(const std::vector<std::string>& args, const std::vector<std::string>& prefix = {});

// Runs to the end, killing the child after timeoutSeconds (then timedOut is set).
GameRun RunToEnd(const std::vector<std::string>& command, double timeoutSeconds = 120);

// Starts the child with standard output and error sent to files; returns its pid.
pid_t Start(const std::vector<std::string>& command, const std::string& outPath, const std::string& errPath);
// Waits for a started child; fills status or signal.
void Wait(pid_t pid, GameRun& run);

std::string ReadText(const std::string& path);
void WriteText(const std::string& path, const std::string& text);
// Copies a folder tree (the shipped content, for damaging a copy of it).
void CopyTree(const std::string& from, const std::string& to);
bool IsRoot();
// True when `setpriv` can run a command as the unprivileged user "nobody" (as root).
bool CanRunAsNobody();
std::vector<std::string> AsNobody();
void GiveToNobody(const std::string& path);

}  // namespace fw::reliability
