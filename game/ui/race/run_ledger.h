#pragma once
// What a run leaves in the saved data: its coins credited to the stored total, and the
// rate reward, which must reach the player even when the routine that pays it is cut
// short by a restart, a change of scene or the end of the process.
#include <cstdint>
#include <string_view>

namespace run_ledger {

// --- the run's coins ---
// Coins of the current run already added to the stored total. A repaired run keeps its
// count, so a later way out must add only what came after the last credit.
struct RunCoins {
  static inline int credited = 0;
  static void newRun() { credited = 0; }
  // Adds the run's coins not credited yet to GameDate.goldAmounts (saturating) and
  // returns how many were added.
  static int credit(int goldGetCount);
};

// --- the rate reward ---
inline constexpr int kRateReward = 10000;
inline constexpr float kRateRewardDelay = 5.0f;
// Stored beside the rate flag while the reward is promised but not paid.
inline constexpr std::string_view kRateRewardOwedKey = "Trivox_rateRewardOwed";
bool rateRewardOwed();
void setRateRewardOwed(bool owed);
// Pays the reward when it is owed and clears the debt; true when it paid.
bool payRateRewardIfOwed();

}  // namespace run_ledger
