/*
 * Credits only the growth since the last credit: after 30, a count of 45 adds 15.
 */
#include "game/ui/race/run_ledger.h"

#include "game/data/game_date.h"

namespace run_ledger {

int RunCoins::credit(int goldGetCount) {
  const int owed = goldGetCount - credited;
  if (owed <= 0) return 0;
  GameDate::addGold(owed);
  credited = goldGetCount;
  return owed;
}

}  // namespace run_ledger
