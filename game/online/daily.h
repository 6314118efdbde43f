#pragma once
// The daily race: one road a UTC day for every player. Its session seeds the shared
// generator with the day's seed and reads a date-time clock that starts at that day's
// midnight and runs with the session's run time, so the traffic, the road events and the
// coins are the same for everyone driving the same inputs that day, whatever the seed
// the process started with. Its runs go to the board "daily-YYYY-MM-DD".
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace online {

// "YYYY-MM-DD" of the UTC date at `unixSeconds`.
std::string utcDay(int64_t unixSeconds);
// Today's UTC date from the system clock.
std::string utcToday();
// True for a real date written "YYYY-MM-DD" (1970 to 9999).
bool validDay(std::string_view day);
// The generator's seed of that day's road: the date as the number YYYYMMDD (a board checks
// a daily run's recorded seed against it).
int32_t daySeed(std::string_view day);
// The day's midnight in date-time ticks (100 ns since 0001-01-01).
int64_t dayTicks(std::string_view day);
std::string dailyBoard(std::string_view day);
inline constexpr std::string_view kClassicBoard = "classic";

class DailySession {
 public:
  static DailySession& shared();

  // The day the DAILY button races (default: the UTC date when it is pressed).
  void setDay(std::string day) { fixedDay_ = std::move(day); }
  // The race about to load is the day's: seeds the generator and swaps the clock now.
  void begin();
  // The race scene was left: the clock the process had comes back.
  void end();
  bool active() const { return active_; }
  const std::string& day() const { return day_; }
  std::string board() const { return dailyBoard(day_); }
  // The day the button would race now.
  std::string dayToRace() const { return fixedDay_.empty() ? utcToday() : fixedDay_; }

 private:
  bool active_ = false;
  std::string day_, fixedDay_;
  std::function<int64_t()> before_;
};

}  // namespace online
