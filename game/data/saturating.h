#pragma once
// Counters the player earns (coins, items) stop at the int range instead of wrapping.
#include <cstdint>
#include <limits>

inline int saturatingAdd(int a, int b) {
  const int64_t sum = static_cast<int64_t>(a) + static_cast<int64_t>(b);
  if (sum > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
  if (sum < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
  return static_cast<int>(sum);
}
