#include "game/ui/race/run_ledger.h"

#include "engine/store/settings_store.h"
#include "game/data/game_date.h"
#include "game/data/saturating.h"

namespace run_ledger {

int RunCoins::credit(int goldGetCount) {
  const int owed = goldGetCount - credited;
  if (owed <= 0) return 0;
  GameDate::saveGoldAmounts(saturatingAdd(GameDate::goldAmounts, owed));
  credited = goldGetCount;
  return owed;
}

bool rateRewardOwed() { return engine::SettingsStore::shared().getInt(kRateRewardOwedKey, 0) == 1; }

void setRateRewardOwed(bool owed) { engine::SettingsStore::shared().setInt(kRateRewardOwedKey, owed ? 1 : 0); }

bool payRateRewardIfOwed() {
  if (!rateRewardOwed()) return false;
  // Paid before the debt is cleared: the reward must never be lost, and a process that
  // dies between the two writes costs at most one payment too many.
  GameDate::saveGoldAmounts(saturatingAdd(GameDate::goldAmounts, kRateReward));
  setRateRewardOwed(false);
  return true;
}

}  // namespace run_ledger
