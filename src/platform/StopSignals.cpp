#include "platform/StopSignals.h"

#include <signal.h>

namespace fw {
namespace {
volatile sig_atomic_t stopSignal = 0;

// The page has no signals: it stops when the browser closes it.
#ifndef __EMSCRIPTEN__
void OnStop(int signal) {
  if (stopSignal == 0) stopSignal = signal;
}
#endif
}  // namespace

void StopSignals::Install() {
#ifndef __EMSCRIPTEN__
  struct sigaction action = {};
  action.sa_handler = OnStop;
  sigemptyset(&action.sa_mask);
  // SA_RESETHAND: the handler is taken away as it runs, so a second signal has its default
  // effect. SA_RESTART: a read or write it interrupts goes on rather than failing half-way.
  action.sa_flags = SA_RESETHAND | SA_RESTART;
  sigaction(SIGTERM, &action, nullptr);
  sigaction(SIGINT, &action, nullptr);
  // The terminal the game was started from closing: the same, unless the game was started to
  // outlive it (nohup leaves SIGHUP ignored, and so does the game).
  struct sigaction hangup = {};
  if (sigaction(SIGHUP, nullptr, &hangup) == 0 && hangup.sa_handler != SIG_IGN)
    sigaction(SIGHUP, &action, nullptr);
#endif
}

bool StopSignals::Requested() { return stopSignal != 0; }
int StopSignals::Which() { return stopSignal; }

const char* StopSignals::Name() {
  switch (stopSignal) {
    case SIGTERM:
      return "SIGTERM";
    case SIGINT:
      return "SIGINT";
    case SIGHUP:
      return "SIGHUP";
    default:
      return "";
  }
}

}  // namespace fw
