#pragma once
#include <cstdint>

// Figures of the whole process for the run summary: counted where they happen, read by
// the app when it exits.
struct RaceStats {
  static inline int64_t runs = 0;     // play and retry
  static inline int64_t crashes = 0;  // entries into Crash
  static inline int maxLevel = 0;
  static inline double maxDistance = 0.0;
  static inline int64_t coinsCollected = 0;
};
