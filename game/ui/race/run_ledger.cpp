#include "game/ui/race/run_ledger.h"

#include <algorithm>
#include <limits>

#include "game/data/game_date.h"

namespace run_ledger {

int addSaturating(int total, int64_t add) {
  const int64_t sum = static_cast<int64_t>(total) + add;
  return static_cast<int>(std::clamp<int64_t>(sum, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

int RunCoins::credit(int goldGetCount) {
  const int owed = goldGetCount - credited;
  if (owed <= 0) return 0;
  GameDate::saveGoldAmounts(addSaturating(GameDate::goldAmounts, owed));
  credited = goldGetCount;
  return owed;
}

// The debt and its payment are GameDate's, shared with the hall's rate dialog.
bool rateRewardOwed() { return GameDate::readRateRewardOwed(); }

void setRateRewardOwed(bool owed) { GameDate::saveRateRewardOwed(owed); }

bool payRateRewardIfOwed() { return GameDate::payRateReward(); }

}  // namespace run_ledger
