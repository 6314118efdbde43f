#include "app/stop_signals.h"

#include <csignal>

namespace app {

namespace {
volatile std::sig_atomic_t g_received = 0;
struct sigaction g_before[2];
constexpr int kSignals[2] = {SIGINT, SIGTERM};

void note(int sig) { g_received = sig; }
}  // namespace

void StopSignals::install() {
  g_received = 0;
  struct sigaction sa {};
  sa.sa_handler = note;
  sigemptyset(&sa.sa_mask);
  // The default comes back after the first one: a second Ctrl-C ends a run that hangs.
  sa.sa_flags = SA_RESETHAND;
  for (int i = 0; i < 2; ++i) sigaction(kSignals[i], &sa, &g_before[i]);
  installed_ = true;
}

int StopSignals::received() { return g_received; }

StopSignals::~StopSignals() {
  if (!installed_) return;
  for (int i = 0; i < 2; ++i) sigaction(kSignals[i], &g_before[i], nullptr);
}

}  // namespace app
