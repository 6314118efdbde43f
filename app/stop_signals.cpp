#include "app/stop_signals.h"

#include <csignal>

namespace app {

namespace {
volatile std::sig_atomic_t g_received = 0;
constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};
constexpr int kCount = static_cast<int>(sizeof kSignals / sizeof kSignals[0]);
struct sigaction g_before[kCount];

void note(int sig) { g_received = sig; }
}  // namespace

void StopSignals::install() {
  struct sigaction sa {};
  sa.sa_handler = note;
  sigemptyset(&sa.sa_mask);
  // The default comes back after the first one: a second Ctrl-C ends a run that hangs.
  sa.sa_flags = SA_RESETHAND;
  // Installed again later (after the window opens), it keeps a signal already noted and
  // the handlers from before the first install, which the destructor puts back.
  if (!installed_) g_received = 0;
  for (int i = 0; i < kCount; ++i) {
    struct sigaction now {};
    sigaction(kSignals[i], nullptr, &now);
    if (installed_ && now.sa_handler == SIG_DFL && g_received == kSignals[i]) continue;  // already used once
    sigaction(kSignals[i], &sa, installed_ ? nullptr : &g_before[i]);
  }
  installed_ = true;
  // A signal that came before (held back by a mask the parent passed on) arrives now.
  sigset_t set;
  sigemptyset(&set);
  for (int s : kSignals) sigaddset(&set, s);
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
}

int StopSignals::received() { return g_received; }

StopSignals::~StopSignals() {
  if (!installed_) return;
  for (int i = 0; i < kCount; ++i) sigaction(kSignals[i], &g_before[i], nullptr);
}

}  // namespace app
