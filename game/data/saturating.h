#pragma once
// Counters the player earns (coins, items) stop at the int range instead of wrapping: a
// total near the limit that wrapped round to a negative value would wipe out the savings.
#include <cstdint>
#include <limits>

// a + b held inside the 32-bit range (a negative b is a spend).
constexpr int saturatingAdd(int a, int64_t b) {
  const int64_t sum = static_cast<int64_t>(a) + b;
  if (sum > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
  if (sum < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
  return static_cast<int>(sum);
}
