/*
 * Holds process-wide state: the first reason saving failed, two listeners, and a clock that
 * start-up lock waits draw on together.
 */
#include "engine/store/save_health.h"

#include <algorithm>

namespace engine {

void SaveHealth::report(std::string reason) {
  if (degraded() || reason.empty()) return;
  reason_ = std::move(reason);
  // reason_ is already set here, so a report made from within the listener returns at once.
  if (listener_) listener_(reason_);
}

void SaveHealth::notice(const std::string& what) {
  if (noticeListener_ && !what.empty()) noticeListener_(what);
}

int SaveHealth::writeWaitMs(int runningMs) {
  if (!budgetStarted_ || startupEnded_) return runningMs;
  return std::min(runningMs, startupWaitLeftMs());
}

void SaveHealth::beginStartup() {
  budgetStarted_ = true;
  startupEnded_ = false;
  budgetStart_ = std::chrono::steady_clock::now();
}

// Counts from beginStartup(): 200 ms in, 300 of the 500 are left, and after 700 ms the result is
// 0, not negative.
int SaveHealth::startupWaitLeftMs() {
  if (!budgetStarted_) return static_cast<int>(kStartupLockWait.count());
  auto used = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - budgetStart_);
  return static_cast<int>(std::max<int64_t>(0, (kStartupLockWait - used).count()));
}

void SaveHealth::reset() {
  reason_.clear();
  listener_ = nullptr;
  noticeListener_ = nullptr;
  budgetStarted_ = false;
  startupEnded_ = false;
}

}  // namespace engine
