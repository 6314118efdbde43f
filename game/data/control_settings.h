#pragma once
// The settings that fit the controls to a player's hands: tilt sensitivity and its
// calibrated neutral, the left-handed layout, lane-tap steering and the countdown after a
// pause. Each lives in a static field with its own key in the save, as GameDate's values
// do; every default leaves the game exactly as it plays without them (the middle
// sensitivity is the plain tilt mapping, level is the neutral, the layout is the
// right-handed one, the two steering modes are the saved flag's, resume is instant).
#include <string>
#include <string_view>

#include "engine/core/math.h"

enum class SteeringMode { Tilt, Buttons, LaneTaps };

class ControlSettings {
 public:
  ControlSettings() = delete;

  // --- tilt sensitivity: five steps, each about 1.4 times the one before ---
  static constexpr int kSensitivitySteps = 5;
  static constexpr int kDefaultSensitivity = 2;  // the plain mapping: one unit of tilt is full lock
  static constexpr float kSensitivityScale[kSensitivitySteps] = {0.5f, 0.7f, 1.0f, 1.4f, 2.0f};
  // --- calibration: the sideways roll the player holds as level, in hundredths of a degree ---
  static constexpr int kMaxNeutral = 6000;  // a phone held more than 60 degrees over is not level

  // --- stored values ---
  static inline int tiltSensitivity = kDefaultSensitivity;  // "Trivox_tiltSensitivity", 0..4
  static inline int tiltNeutral = 0;                        // "Trivox_tiltNeutral", -6000..6000
  static inline bool laneTaps = false;                      // "Trivox_laneTaps": the third steering mode
  static inline bool leftHanded = false;                    // "Trivox_leftHanded"
  static inline bool resumeCountdown = false;               // "Trivox_resumeCountdown"

  static constexpr std::string_view kTiltSensitivity = "Trivox_tiltSensitivity";
  static constexpr std::string_view kTiltNeutral = "Trivox_tiltNeutral";
  static constexpr std::string_view kLaneTaps = "Trivox_laneTaps";
  static constexpr std::string_view kLeftHanded = "Trivox_leftHanded";
  static constexpr std::string_view kResumeCountdown = "Trivox_resumeCountdown";

  // Reads every value (GameDate::init calls it after the design's own reads). A stored
  // value outside its range reads as the nearest one in range; a flag is true only at 1.
  static void load();
  // Back to the defaults without touching the store (a new process, a test).
  static void resetProcessState();

  static int saveTiltSensitivity(int step);  // clamped to 0..4
  static int saveTiltNeutral(int centiDegrees);  // clamped to the range
  static bool saveLaneTaps(bool on);
  static bool saveLeftHanded(bool on);
  static bool saveResumeCountdown(bool on);

  // The steering in force: the design's flag chooses tilt or buttons; lane taps replace
  // buttons while their setting is on (tilt, once chosen, wins over a stale lane flag).
  static SteeringMode steeringMode();

  // --- tilt ---
  // The sideways roll of a device reading, in hundredths of a degree (+: right side down).
  static int rollOf(const engine::Vec3& g);
  // Stores the roll of `g` as the neutral: "hold the phone as you like to play and tap".
  static int calibrate(const engine::Vec3& g);
  // A device reading as the steering sees it: measured from the neutral, then scaled by
  // the sensitivity. At the defaults it is `g` itself, bit for bit.
  static engine::Vec3 adjustDeviceTilt(const engine::Vec3& g);
  // Keys and stick standing in for a tilt: only the sensitivity applies (they have no angle).
  static float adjustStandInTilt(float x);

  // All five as one copy, for recordings of a run (empty text: every value at its default).
  struct Values {
    int tiltSensitivity = kDefaultSensitivity;
    int tiltNeutral = 0;
    bool laneTaps = false, leftHanded = false, resumeCountdown = false;
    bool operator==(const Values&) const = default;
  };
  static Values values();
  static void restore(const Values& v);
  static void restoreAndStore(const Values& v);
  static std::string encode(const Values& v);
  // False (and `v` untouched) for a text this game did not write.
  static bool decode(std::string_view text, Values& v);
};
