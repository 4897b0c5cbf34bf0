#include "platform/posix/end_signals.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <initializer_list>

namespace drellow {

namespace {

int signalPipe[2] = {-1, -1};
volatile sig_atomic_t loopWatches = 0;

// The signal's number goes through the pipe, so the end can be by the same signal.
void OnSignal(int signal) {
  if (loopWatches == 0) {
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigaction(signal, &action, nullptr);
    raise(signal);
    return;
  }
  const auto byte = static_cast<char>(signal);
  [[maybe_unused]] const auto written = write(signalPipe[1], &byte, 1);
}

}  // namespace

int WatchEndSignals() {
  if (pipe2(signalPipe, O_CLOEXEC | O_NONBLOCK) != 0) return -1;
  struct sigaction action {};
  action.sa_handler = OnSignal;
  sigemptyset(&action.sa_mask);
  for (const int signal : {SIGTERM, SIGINT, SIGHUP}) sigaction(signal, &action, nullptr);
  return signalPipe[0];
}

void LoopWatchesEndSignals() {
  loopWatches = 1;
}

void EndBySignalIfAsked(int signals) {
  char asked = 0;
  if (read(signals, &asked, 1) != 1) return;
  signal(asked, SIG_DFL);
  raise(asked);
}

}  // namespace drellow
