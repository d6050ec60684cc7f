#include "app/stop_signals.h"

#include <csignal>

namespace app {
namespace {

// A signal handler reaches nothing but globals; this is the one it writes.
std::atomic<int> stopSignal{0};
static_assert(std::atomic<int>::is_always_lock_free, "the handler must not take a lock");

void NoteStopSignal(int signal) { stopSignal.store(signal, std::memory_order_relaxed); }

}  // namespace

const std::atomic<int>& InstallStopSignals() {
  struct sigaction action {};
  action.sa_handler = NoteStopSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGPIPE, &ignore, nullptr);
  return stopSignal;
}

}  // namespace app
