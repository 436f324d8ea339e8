/*
 * Notes the first SIGINT or SIGTERM in a flag that Signal reads, and puts the earlier handlers
 * back at that moment or when the object goes. The state belongs to the whole process, so two
 * objects must not live at once.
 */
#include "tools/contest/lab/stop_signal.h"

#include <signal.h>

namespace contest {

namespace {

volatile sig_atomic_t received = 0;
struct sigaction earlier_interrupt;
struct sigaction earlier_terminate;

// Async-signal-safe only: a flag and sigaction.
extern "C" void OnSpreadStopSignal(int signal) {
  if (received == 0) received = signal;
  ::sigaction(SIGINT, &earlier_interrupt, nullptr);
  ::sigaction(SIGTERM, &earlier_terminate, nullptr);
}

}  // namespace

StopSignal::StopSignal() {
  // Cleared before the handlers go in, so a signal that comes right after them is kept.
  received = 0;
  struct sigaction action = {};
  action.sa_handler = OnSpreadStopSignal;
  ::sigemptyset(&action.sa_mask);
  ::sigaction(SIGINT, &action, &earlier_interrupt);
  ::sigaction(SIGTERM, &action, &earlier_terminate);
}

StopSignal::~StopSignal() {
  ::sigaction(SIGINT, &earlier_interrupt, nullptr);
  ::sigaction(SIGTERM, &earlier_terminate, nullptr);
}

int StopSignal::Signal() const {
  return received;
}

}  // namespace contest
