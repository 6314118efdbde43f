#pragma once
// The boards a run can go to: "classic" (the best coins of one run, of all time) and
// "daily-YYYY-MM-DD" (runs driven on that UTC day's road: the race seeded with that day's
// seed).
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace board {

struct BoardName {
  bool daily = false;
  int year = 0, month = 0, day = 0;  // daily only
  int64_t dayNumber = 0;             // days since 1970-01-01 (daily only)
};

std::optional<BoardName> parseBoard(std::string_view name);
// The generator's seed of a day's road: the date as the number YYYYMMDD.
int32_t dailySeed(const BoardName& b);
// Days since 1970-01-01 of the UTC date at `unixSeconds`.
int64_t utcDayNumber(int64_t unixSeconds);
// "2027-01-04T16:54:21Z"
std::string isoTime(int64_t unixSeconds);

}  // namespace board
