/*
 * Keeps the player's control settings in static fields, mirrors them in the settings store and
 * applies them to tilt readings. load() fills the fields from the store, and each save function
 * changes a field and writes it through at once. restore() touches the fields alone, while
 * restoreAndStore() writes them too. The steering functions read the fields, so stored values have
 * no effect before load(). encode() and decode() carry the whole set as one line of text.
 */
#include "game/data/control_settings.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/store/settings_store.h"
#include "game/data/game_date.h"

namespace {

engine::SettingsStore& store() { return engine::SettingsStore::shared(); }

int readClamped(std::string_view key, int def, int lo, int hi) {
  // Clamped as a 64-bit number before narrowing, so a huge stored value ends at hi instead of
  // wrapping round.
  return static_cast<int>(std::clamp<int64_t>(store().getInt(key, def), lo, hi));
}
// Exactly 1 means on; a missing key or another number means off.
bool readFlag(std::string_view key) { return store().getInt(key, 0) == 1; }

// Hundredths of a degree in one radian: 0.1 radian is about 573.
constexpr float kCentiDegreesPerRadian = 18000.0f / 3.14159265358979f;

}  // namespace

void ControlSettings::load() {
  // Kept in range because the step is later used as an index into kSensitivityScale.
  tiltSensitivity = readClamped(kTiltSensitivity, kDefaultSensitivity, 0, kSensitivitySteps - 1);
  tiltNeutral = readClamped(kTiltNeutral, 0, -kMaxNeutral, kMaxNeutral);
  laneTaps = readFlag(kLaneTaps);
  leftHanded = readFlag(kLeftHanded);
  resumeCountdown = readFlag(kResumeCountdown);
}

// Changes the fields only; the store keeps its values.
void ControlSettings::resetProcessState() { restore(Values{}); }

// Returns the step really kept, which may differ from the one asked for: -1 comes back as 0.
int ControlSettings::saveTiltSensitivity(int step) {
  tiltSensitivity = std::clamp(step, 0, kSensitivitySteps - 1);
  store().setInt(kTiltSensitivity, tiltSensitivity);
  return tiltSensitivity;
}

int ControlSettings::saveTiltNeutral(int centiDegrees) {
  tiltNeutral = std::clamp(centiDegrees, -kMaxNeutral, kMaxNeutral);
  store().setInt(kTiltNeutral, tiltNeutral);
  return tiltNeutral;
}

bool ControlSettings::saveLaneTaps(bool on) {
  store().setInt(kLaneTaps, (laneTaps = on) ? 1 : 0);
  return laneTaps;
}
bool ControlSettings::saveLeftHanded(bool on) {
  store().setInt(kLeftHanded, (leftHanded = on) ? 1 : 0);
  return leftHanded;
}
bool ControlSettings::saveResumeCountdown(bool on) {
  store().setInt(kResumeCountdown, (resumeCountdown = on) ? 1 : 0);
  return resumeCountdown;
}

SteeringMode ControlSettings::steeringMode() {
  // Tilt goes before lane taps, so laneTaps matters only while isAccMode is off.
  if (GameDate::isAccMode) return SteeringMode::Tilt;
  return laneTaps ? SteeringMode::LaneTaps : SteeringMode::Buttons;
}

// Sideways roll in hundredths of a degree, measured against y and z together so that leaning the
// device back does not change it. (0.5, 0, -0.866) gives 3000. Unusable or all-zero readings give
// 0.
int ControlSettings::rollOf(const engine::Vec3& g) {
  if (!std::isfinite(g.x) || !std::isfinite(g.y) || !std::isfinite(g.z)) return 0;
  const float rest = std::sqrt(g.y * g.y + g.z * g.z);
  if (g.x == 0.0f && rest == 0.0f) return 0;
  const float c = std::atan2(g.x, rest) * kCentiDegreesPerRadian;
  return static_cast<int>(std::lround(std::clamp(c, -9000.0f, 9000.0f)));
}

// The result is the neutral as stored, so a pose beyond kMaxNeutral comes back limited.
int ControlSettings::calibrate(const engine::Vec3& g) { return saveTiltNeutral(rollOf(g)); }

engine::Vec3 ControlSettings::adjustDeviceTilt(const engine::Vec3& g) {
  engine::Vec3 out = g;
  // With a neutral of 0 the reading passes through without rounding.
  if (tiltNeutral != 0 && std::isfinite(g.x) && std::isfinite(g.y) && std::isfinite(g.z)) {
    // Turn the reading back by the neutral roll about the axis out of the screen, so that
    // the held pose reads as level and a roll either way from it steers as from level.
    const float rest = std::sqrt(g.y * g.y + g.z * g.z);
    const float len = std::sqrt(g.x * g.x + rest * rest);
    // The length is kept and only the angle moves: at tiltNeutral 1000, a unit reading rolled by
    // 30 degrees gives x = sin 20, about 0.34 instead of 0.5.
    const float roll = std::atan2(g.x, rest) - static_cast<float>(tiltNeutral) / kCentiDegreesPerRadian;
    out.x = len * std::sin(roll);
  }
  if (tiltSensitivity != kDefaultSensitivity) out.x *= kSensitivityScale[tiltSensitivity];
  return out;
}

// Keys and stick have no held pose, so the neutral is left out here.
float ControlSettings::adjustStandInTilt(float x) {
  return tiltSensitivity == kDefaultSensitivity ? x : x * kSensitivityScale[tiltSensitivity];
}

ControlSettings::Values ControlSettings::values() {
  return Values{tiltSensitivity, tiltNeutral, laneTaps, leftHanded, resumeCountdown};
}

// Clamps again, since the values handed in need not come from values().
void ControlSettings::restore(const Values& v) {
  tiltSensitivity = std::clamp(v.tiltSensitivity, 0, kSensitivitySteps - 1);
  tiltNeutral = std::clamp(v.tiltNeutral, -kMaxNeutral, kMaxNeutral);
  laneTaps = v.laneTaps;
  leftHanded = v.leftHanded;
  resumeCountdown = v.resumeCountdown;
}

void ControlSettings::restoreAndStore(const Values& v) {
  // Runs first so that the saves below write the limited values.
  restore(v);
  saveTiltSensitivity(tiltSensitivity);
  saveTiltNeutral(tiltNeutral);
  saveLaneTaps(laneTaps);
  saveLeftHanded(leftHanded);
  saveResumeCountdown(resumeCountdown);
}

std::string ControlSettings::encode(const Values& v) {
  // Defaults become an empty text, which decode() turns back into defaults.
  if (v == Values{}) return {};
  char buf[64];
  std::snprintf(buf, sizeof buf, "controls1 %d %d %d %d %d", v.tiltSensitivity, v.tiltNeutral, v.laneTaps ? 1 : 0,
                v.leftHanded ? 1 : 0, v.resumeCountdown ? 1 : 0);
  return buf;
}

// On failure v is left as it was.
bool ControlSettings::decode(std::string_view text, Values& v) {
  if (text.empty()) {
    v = Values{};
    return true;
  }
  if (text.size() >= 64) return false;
  const std::string s(text);
  int sens = 0, neutral = 0, lanes = 0, left = 0, count = 0, used = 0;
  // %n gives the characters used, so text after the fifth number is refused: "controls1 1 0 0 0
  // 0x" uses 19 of 20.
  if (std::sscanf(s.c_str(), "controls1 %d %d %d %d %d%n", &sens, &neutral, &lanes, &left, &count, &used) != 5 ||
      used != static_cast<int>(s.size()))
    return false;
  // Out-of-range numbers are refused here, not clamped as in restore().
  if (sens < 0 || sens >= kSensitivitySteps || neutral < -kMaxNeutral || neutral > kMaxNeutral) return false;
  for (int f : {lanes, left, count})
    if (f != 0 && f != 1) return false;
  v = Values{sens, neutral, lanes == 1, left == 1, count == 1};
  return true;
}
