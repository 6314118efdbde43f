#pragma once
#include <cstdint>
#include <functional>

namespace engine {

// The local date-time as the game may read it, in 100-nanosecond ticks since
// 0001-01-01. Headless runs replace it with a virtual clock so that runs replay exactly.
struct DateTimeClock {
  static int64_t nowTicks();
  // The same reading, not told to the read tap (the recorder's own look at the clock).
  static int64_t peekTicks();
  static void setSource(std::function<int64_t()> source);  // empty restores the system clock
  static std::function<int64_t()> currentSource();
  static int64_t systemTicks();
  // Told of every reading the game takes (a run recording keeps them); null: nobody.
  static void setReadTap(void (*tap)(int64_t ticks));
};

}  // namespace engine
