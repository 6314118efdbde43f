#pragma once
// Temporary stand-in: only the saved values the race flow reads. Replaced by the real
// saved-data class when it lands.

struct GameDate {
  static inline int EquippedCar = 0;   // index 0..7 of the car the player drives
  static inline bool isAccMode = false;  // true = tilt steering, false = buttons
};
