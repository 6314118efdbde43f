#include "game/online/daily.h"

#include <chrono>
#include <cmath>
#include <cstdio>

#include "engine/core/clock.h"
#include "engine/core/random.h"
#include "engine/core/time.h"

namespace online {

namespace {

constexpr int64_t kTicksPerSecond = 10'000'000;
constexpr int64_t kDaysTo1970 = 719'162;  // 0001-01-01 to 1970-01-01

// Days since 1970-01-01 of a proleptic Gregorian date.
int64_t daysFromCivil(int64_t y, int64_t m, int64_t d) {
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yoe = y - era * 400;
  const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146'097 + doe - 719'468;
}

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
  const int64_t days = (unixSeconds >= 0 ? unixSeconds : unixSeconds - 86'399) / 86'400;
  const int64_t z = days + 719'468;
  const int64_t era = (z >= 0 ? z : z - 146'096) / 146'097;
  const int64_t doe = z - era * 146'097;
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146'096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  const int64_t d = doy - (153 * mp + 2) / 5 + 1;
  const int64_t m = mp < 10 ? mp + 3 : mp - 9;
  const int64_t y = yoe + era * 400 + (m <= 2 ? 1 : 0);
  char buf[64];
  std::snprintf(buf, sizeof buf, "%04lld-%02lld-%02lld", static_cast<long long>(y), static_cast<long long>(m), static_cast<long long>(d));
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
  return utcDay(daysFromCivil(y, m, d) * 86'400) == day;
}

int32_t daySeed(std::string_view day) {
  int y = 0, m = 0, d = 0;
  if (!parts(day, y, m, d)) return 0;
  return y * 10000 + m * 100 + d;
}

int64_t dayTicks(std::string_view day) {
  int y = 0, m = 0, d = 0;
  if (!parts(day, y, m, d)) return 0;
  return (daysFromCivil(y, m, d) + kDaysTo1970) * 86'400 * kTicksPerSecond;
}

std::string dailyBoard(std::string_view day) { return "daily-" + std::string(day); }

DailySession& DailySession::shared() {
  static DailySession s;
  return s;
}

void DailySession::begin() {
  if (!active_) before_ = engine::DateTimeClock::currentSource();
  day_ = dayToRace();
  active_ = true;
  engine::Random::shared().seed(daySeed(day_));
  const int64_t origin = dayTicks(day_);
  const double from = engine::Time::unscaledTime();
  engine::DateTimeClock::setSource([origin, from] {
    return origin + static_cast<int64_t>(std::llround((engine::Time::unscaledTime() - from) * 1e7));
  });
}

void DailySession::end() {
  if (!active_) return;
  active_ = false;
  engine::DateTimeClock::setSource(before_);
  before_ = {};
}

}  // namespace online
