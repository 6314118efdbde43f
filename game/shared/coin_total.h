#pragma once
// Coin counts are 32-bit (the saved total, the run's counter, the best score). Adding to
// one that is already near the limit stays at the largest value instead of wrapping round
// to a negative total, which would wipe out the player's savings.
#include <cstdint>
#include <limits>

namespace coins {

// total + amount, held within the 32-bit range (a negative amount is a spend).
constexpr int32_t addSaturating(int32_t total, int64_t amount) {
  const int64_t sum = static_cast<int64_t>(total) + amount;
  if (sum > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  if (sum < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(sum);
}

}  // namespace coins
