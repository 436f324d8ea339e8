/*
 * Puts a handler on SIGINT and SIGTERM for the life of an InterruptStop, and puts the earlier
 * actions back at the first signal handled or at destruction. Handler and object share the
 * variables below, which hold one set of saved actions, so one InterruptStop is to live at a time.
 */
#include "tools/contest/files/interrupt.h"

#include <signal.h>

#include "tools/process/process.h"

namespace contest {

namespace {

volatile sig_atomic_t received = 0;
volatile sig_atomic_t kill_supervised = 1;
struct sigaction earlier_interrupt;
struct sigaction earlier_terminate;

// Async-signal-safe only: the stop, a flag and sigaction.
extern "C" void OnStopSignal(int signal) {
  if (received == 0) received = signal;
  if (kill_supervised != 0) process::StopAllProcesses();
  ::sigaction(SIGINT, &earlier_interrupt, nullptr);
  ::sigaction(SIGTERM, &earlier_terminate, nullptr);
}

}  // namespace

InterruptStop::InterruptStop(OnStop on_stop) {
  // Both flags are set before the handler goes in, so a signal arriving at once finds them ready.
  received = 0;
  kill_supervised = on_stop == OnStop::kKillSupervised ? 1 : 0;
  struct sigaction action = {};
  action.sa_handler = OnStopSignal;
  ::sigemptyset(&action.sa_mask);
  ::sigaction(SIGINT, &action, &earlier_interrupt);
  ::sigaction(SIGTERM, &action, &earlier_terminate);
}

InterruptStop::~InterruptStop() {
  ::sigaction(SIGINT, &earlier_interrupt, nullptr);
  ::sigaction(SIGTERM, &earlier_terminate, nullptr);
}

int InterruptStop::Signal() const {
  return received;
}

}  // namespace contest
