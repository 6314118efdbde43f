/*
 * Answers clock readings from a replaceable source, or from the system's local time while none is
 * set, and reports those taken through nowTicks() to an optional tap.
 */
#include "engine/core/clock.h"

#include <chrono>
#include <ctime>

namespace engine {

namespace {
std::function<int64_t()>& source() {
  static std::function<int64_t()> s;
  return s;
}
// Ticks between 0001-01-01 and the Unix epoch.
constexpr int64_t kEpochTicks = 621355968000000000LL;
void (*readTap)(int64_t) = nullptr;
}  // namespace

int64_t DateTimeClock::systemTicks() {
  using namespace std::chrono;
  auto now = system_clock::now();
  int64_t us = duration_cast<microseconds>(now.time_since_epoch()).count();
  std::time_t t = system_clock::to_time_t(now);
  std::tm local{};
  localtime_r(&t, &local);
  // The offset is added in microseconds before the scaling to ticks: 3600 s east of UTC adds
  // 36,000,000,000.
  return kEpochTicks + (us + static_cast<int64_t>(local.tm_gmtoff) * 1000000LL) * 10;
}

int64_t DateTimeClock::nowTicks() {
  auto& s = source();
  const int64_t ticks = s ? s() : systemTicks();
  // A tap that itself needs the time must call peekTicks(); nowTicks() would re-enter it without
  // end.
  if (readTap) readTap(ticks);
  return ticks;
}

int64_t DateTimeClock::peekTicks() {
  auto& s = source();
  return s ? s() : systemTicks();
}

// Returns a copy, which stays valid for a later setSource() to put back.
std::function<int64_t()> DateTimeClock::currentSource() { return source(); }

void DateTimeClock::setReadTap(void (*tap)(int64_t)) { readTap = tap; }

void DateTimeClock::setSource(std::function<int64_t()> s) { source() = std::move(s); }

}  // namespace engine
