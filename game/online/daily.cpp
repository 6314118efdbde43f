/*
 * Derives a race from a UTC day, so that the same day gives the same random seed and the same
 * starting clock. The helpers turn a day text into a board name, a seed and a tick count.
 * DailySession::begin applies the seed and swaps the clock source, and end puts the former source
 * back.
 */
#include "game/online/daily.h"

#include <chrono>
#include <cmath>
#include <cstdio>

#include "engine/core/civil_date.h"
#include "engine/core/clock.h"
#include "engine/core/random.h"
#include "engine/core/time.h"

namespace online {

namespace {

constexpr int64_t kTicksPerSecond = 10'000'000;
constexpr int64_t kDaysTo1970 = 719'162;  // 0001-01-01 to 1970-01-01

// Checks only the shape, so month 13 passes here; validDay checks the ranges.
bool parts(std::string_view day, int& y, int& m, int& d) {
  if (day.size() != 10 || day[4] != '-' || day[7] != '-') return false;
  auto num = [&](size_t at, size_t n, int& out) {
    out = 0;
    for (size_t i = at; i < at + n; ++i) {
      if (day[i] < '0' || day[i] > '9') return false;
      out = out * 10 + (day[i] - '0');
    }
    return true;
  };
  return num(0, 4, y) && num(5, 2, m) && num(8, 2, d);
}

}  // namespace

std::string utcDay(int64_t unixSeconds) {
  // Rounds down before 1970 as well: second -1 gives day -1, where plain division would give day
  // 0.
  const int64_t days = (unixSeconds >= 0 ? unixSeconds : unixSeconds - 86'399) / 86'400;
  const engine::CivilDate c = engine::civilFromDays(days);
  char buf[64];
  std::snprintf(buf, sizeof buf, "%04lld-%02lld-%02lld", static_cast<long long>(c.year), static_cast<long long>(c.month), static_cast<long long>(c.day));
  return buf;
}

std::string utcToday() {
  const auto now = std::chrono::system_clock::now().time_since_epoch();
  return utcDay(std::chrono::duration_cast<std::chrono::seconds>(now).count());
}

bool validDay(std::string_view day) {
  int y, m, d;
  if (!parts(day, y, m, d) || y < 1970 || m < 1 || m > 12 || d < 1) return false;
  // The day exists when it comes back the same from its day number.
  return utcDay(engine::daysFromCivil(y, m, d) * 86'400) == day;
}

// Year 2000, month 3, day 4 gives 20000304. A malformed day gives 0.
int32_t daySeed(std::string_view day) {
  int y = 0, m = 0, d = 0;
  if (!parts(day, y, m, d)) return 0;
  return y * 10000 + m * 100 + d;
}

int64_t dayTicks(std::string_view day) {
  int y = 0, m = 0, d = 0;
  if (!parts(day, y, m, d)) return 0;
  return (engine::daysFromCivil(y, m, d) + kDaysTo1970) * 86'400 * kTicksPerSecond;
}

std::string dailyBoard(std::string_view day) { return "daily-" + std::string(day); }

DailySession& DailySession::shared() {
  static DailySession s;
  return s;
}

void DailySession::begin() {
  // Saved only on the first begin; a second one would otherwise store the daily clock as the one
  // to restore.
  if (!active_) before_ = engine::DateTimeClock::currentSource();
  day_ = dayToRace();
  active_ = true;
  engine::Random::shared().seed(daySeed(day_));
  const int64_t origin = dayTicks(day_);
  const double from = engine::Time::unscaledTime();
  // The clock starts at the day's midnight and follows unscaled time: 2.5 s after begin it reads
  // origin plus 25,000,000 ticks.
  engine::DateTimeClock::setSource([origin, from] {
    return origin + static_cast<int64_t>(std::llround((engine::Time::unscaledTime() - from) * 1e7));
  });
}

void DailySession::end() {
  // Without this, a second end would install the emptied before_.
  if (!active_) return;
  active_ = false;
  engine::DateTimeClock::setSource(before_);
  before_ = {};
}

}  // namespace online
