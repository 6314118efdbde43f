/*
 * Turns board names and Unix times into dates and day numbers with integer arithmetic alone, so
 * the machine's time zone plays no part. parseBoard checks a date fully before daysFromCivil turns
 * it into a day number, on the same scale as utcDayNumber gives; isoTime goes the other way, from
 * seconds to a calendar date. No state is kept between calls.
 */
#include "server/board/boards.h"

#include <cstdio>

namespace board {

namespace {

// Days from 1970-01-01 to y-m-d in the proleptic Gregorian calendar.
int64_t daysFromCivil(int64_t y, unsigned m, unsigned d) {
  // January and February count to the year before, which puts the leap day at the end of a year
  // that starts in March.
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // 719468 is the day count from 0000-03-01 to 1970-01-01: for the latter, era is 4 and doe
  // 135080, so 584388 + 135080 - 719468 gives 0.
  return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

bool leap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int daysIn(int y, int m) {
  static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && leap(y) ? 29 : kDays[m - 1];
}

bool digits(std::string_view s, size_t from, size_t n, int& out) {
  out = 0;
  for (size_t i = from; i < from + n; ++i) {
    if (s[i] < '0' || s[i] > '9') return false;
    out = out * 10 + (s[i] - '0');
  }
  return true;
}

}  // namespace

std::optional<BoardName> parseBoard(std::string_view name) {
  if (name == "classic") return BoardName{};
  constexpr std::string_view kDaily = "daily-";
  // The exact length, 16, makes the fixed offsets below valid, as digits checks no bounds.
  if (name.size() != kDaily.size() + 10 || name.substr(0, kDaily.size()) != kDaily) return std::nullopt;
  const size_t at = kDaily.size();
  BoardName b;
  b.daily = true;
  if (!digits(name, at, 4, b.year) || name[at + 4] != '-' || !digits(name, at + 5, 2, b.month) || name[at + 7] != '-' ||
      !digits(name, at + 8, 2, b.day))
    return std::nullopt;
  // The month is tested before daysIn uses it as an array index.
  if (b.year < 2000 || b.month < 1 || b.month > 12 || b.day < 1 || b.day > daysIn(b.year, b.month)) return std::nullopt;
  b.dayNumber = daysFromCivil(b.year, static_cast<unsigned>(b.month), static_cast<unsigned>(b.day));
  return b;
}

int32_t dailySeed(const BoardName& b) { return b.year * 10000 + b.month * 100 + b.day; }

// Division truncates toward zero, so negative times are shifted first: -1 gives -86400 / 86400 =
// -1, not 0.
int64_t utcDayNumber(int64_t unixSeconds) { return (unixSeconds >= 0 ? unixSeconds : unixSeconds - 86399) / 86400; }

std::string isoTime(int64_t unixSeconds) {
  const int64_t days = utcDayNumber(unixSeconds);
  const int64_t secs = unixSeconds - days * 86400;
  // civil_from_days
  const int64_t z = days + 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  const unsigned d = doy - (153 * mp + 2) / 5 + 1;
  const unsigned m = mp < 10 ? mp + 3 : mp - 9;
  const int64_t y = static_cast<int64_t>(yoe) + era * 400 + (m <= 2);
  char buf[40];
  std::snprintf(buf, sizeof buf, "%04lld-%02u-%02uT%02d:%02d:%02dZ", static_cast<long long>(y), m, d, static_cast<int>(secs / 3600),
                static_cast<int>(secs / 60 % 60), static_cast<int>(secs % 60));
  return buf;
}

}  // namespace board
