#pragma once
// What a run leaves in the saved data: its coins, credited to the stored total once each
// whatever the ways out (a repaired run ends more than once).

namespace run_ledger {

// --- the run's coins ---
// Coins of the current run already added to the stored total. A repaired run keeps its
// count, so a later way out must add only what came after the last credit.
struct RunCoins {
  static inline int credited = 0;
  static void newRun() { credited = 0; }
  // Adds the run's coins not credited yet to GameDate.goldAmounts (saturating, through
  // GameDate::addGold) and returns how many were added.
  static int credit(int goldGetCount);
};

}  // namespace run_ledger
