#include "game/ui/race/run_ledger.h"

#include <algorithm>
#include <limits>

#include "engine/store/settings_store.h"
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

bool rateRewardOwed() { return engine::SettingsStore::shared().getInt(kRateRewardOwedKey, 0) == 1; }

void setRateRewardOwed(bool owed) { engine::SettingsStore::shared().setInt(kRateRewardOwedKey, owed ? 1 : 0); }

bool payRateRewardIfOwed() {
  if (!rateRewardOwed()) return false;
  // Paid before the debt is cleared: the reward must never be lost, and a process that
  // dies between the two writes costs at most one payment too many.
  GameDate::saveGoldAmounts(addSaturating(GameDate::goldAmounts, kRateReward));
  setRateRewardOwed(false);
  return true;
}

}  // namespace run_ledger
