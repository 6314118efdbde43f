/*
 * Connects buttons and labels found by name to the settings stored in ControlSettings and
 * GameDate. A click runs a handler that saves the new value and then calls refresh(), which
 * redraws the rows and the loading tip from what is stored, so no second copy of a setting is kept
 * here. Steering depends on two stored values, laneTaps and GameDate::isAccMode, and setLaneTaps()
 * is where they are brought into agreement. Objects that are not found are skipped by null checks.
 */
#include "game/ui/hall/control_settings_panel.h"

#include <cstdlib>
#include <string>

#include "engine/platform/engine.h"
#include "engine/scene/game_object.h"
#include "engine/ui/widgets.h"
#include "game/data/control_settings.h"
#include "game/data/game_date.h"
#include "game/ui/hall/ui_playing.h"

namespace {
void setShown(engine::GameObject* o, bool shown) {
  if (o && o->activeSelf() != shown) o->setActive(shown);
}
engine::Label* labelOf(engine::GameObject* o) { return o ? o->getComponent<engine::Label>() : nullptr; }
}  // namespace

engine::GameObject* ControlSettingsPanel::find(std::string_view name) const {
  // The rows sit in the settings window, the tip in the loading window: both below the canvas.
  engine::GameObject* root = gameObject().parent() ? gameObject().parent() : &gameObject();
  return root->findDeep(name);
}

void ControlSettingsPanel::start() {
  // Handlers are appended, so others on the same button still run; UI_playing binds a
  // "Control_01EnableBtn" too. The lambda keeps a raw `this`, so the panel has to outlive the
  // clicks.
  auto bind = [this](std::string_view name, auto fn) {
    engine::GameObject* o = find(name);
    if (auto* b = o ? o->getComponent<engine::Button>() : nullptr) b->onClick.push_back([this, fn] { (this->*fn)(); });
  };
  bind("TiltLessBtn", &ControlSettingsPanel::lessSensitive);
  bind("TiltMoreBtn", &ControlSettingsPanel::moreSensitive);
  bind("TiltCalibrateBtn", &ControlSettingsPanel::calibrate);
  // Passes a fixed value instead of toggling, so a repeated click asks for the same state again.
  auto bindSet = [this](std::string_view name, void (ControlSettingsPanel::*fn)(bool), bool value) {
    engine::GameObject* o = find(name);
    if (auto* b = o ? o->getComponent<engine::Button>() : nullptr)
      b->onClick.push_back([this, fn, value] { (this->*fn)(value); });
  };
  // Each pair: the "on" button is shown while on and switches off, the other switches on.
  bindSet("LeftHandBtn", &ControlSettingsPanel::setLeftHanded, false);
  bindSet("LeftHandEnableBtn", &ControlSettingsPanel::setLeftHanded, true);
  bindSet("ResumeCountBtn", &ControlSettingsPanel::setResumeCountdown, false);
  bindSet("ResumeCountEnableBtn", &ControlSettingsPanel::setResumeCountdown, true);
  bindSet("LaneTapsBtn", &ControlSettingsPanel::setLaneTaps, false);
  bindSet("LaneTapsEnableBtn", &ControlSettingsPanel::setLaneTaps, true);
  // Choosing tilt leaves lane taps (they steer with the arrows, which tilt hides).
  bindSet("Control_01EnableBtn", &ControlSettingsPanel::setLaneTaps, false);

  sensitivityLabel_ = labelOf(find("TiltSensitivity"));
  neutralLabel_ = labelOf(find("TiltNeutral"));
  // Searched inside the loading window, so a "Tip" elsewhere under the canvas is not taken by
  // mistake.
  if (engine::GameObject* loading = find("GameWindow_Loading")) tip_ = labelOf(loading->findDeep("Tip"));
  // Has to follow the label lookups: refresh() skips labels that are still null.
  refresh();
}

void ControlSettingsPanel::lessSensitive() {
  // The range is not checked here. The label is filled from the value as it stands after the save,
  // not from the one asked for.
  ControlSettings::saveTiltSensitivity(ControlSettings::tiltSensitivity - 1);
  refresh();
}

void ControlSettingsPanel::moreSensitive() {
  ControlSettings::saveTiltSensitivity(ControlSettings::tiltSensitivity + 1);
  refresh();
}

void ControlSettingsPanel::calibrate() {
  engine::Engine* eng = engine::Engine::current();
  if (!eng) return;
  ControlSettings::calibrate(eng->input().acceleration);
  refresh();
}

void ControlSettingsPanel::setLeftHanded(bool on) {
  if (on == ControlSettings::leftHanded) return;
  ControlSettings::saveLeftHanded(on);
  refresh();
}

void ControlSettingsPanel::setResumeCountdown(bool on) {
  if (on == ControlSettings::resumeCountdown) return;
  ControlSettings::saveResumeCountdown(on);
  refresh();
}

void ControlSettingsPanel::setLaneTaps(bool on) {
  // An unchanged value returns early, with one exception: laneTaps already on while isAccMode is
  // also on. Then the save is skipped but the switch to button steering below still happens.
  if (on == ControlSettings::laneTaps && !(on && GameDate::isAccMode)) return;
  if (on != ControlSettings::laneTaps) ControlSettings::saveLaneTaps(on);
  // Lane taps steer with the arrows: tilt gives way to button steering, tiles and all.
  if (on && GameDate::isAccMode) {
    // With the hall's UI present its handler stores the mode and swaps the tiles; without it only
    // the value is stored.
    if (UI_playing::instance) UI_playing::instance->SetControl02EnableBtn();
    else GameDate::saveControlMode(false);
  }
  refresh();
}

void ControlSettingsPanel::pair(std::string_view onName, std::string_view offName, bool on) {
  setShown(find(onName), on);
  setShown(find(offName), !on);
}

void ControlSettingsPanel::refresh() {
  pair("LeftHandBtn", "LeftHandEnableBtn", ControlSettings::leftHanded);
  pair("ResumeCountBtn", "ResumeCountEnableBtn", ControlSettings::resumeCountdown);
  // Asks for the steering in force, not the laneTaps flag, because that flag can be on while tilt
  // is chosen.
  pair("LaneTapsBtn", "LaneTapsEnableBtn", ControlSettings::steeringMode() == SteeringMode::LaneTaps);
  // The stored level counts from 0 and is shown from 1, so 0 reads "1".
  if (sensitivityLabel_) sensitivityLabel_->text = std::to_string(ControlSettings::tiltSensitivity + 1);
  if (neutralLabel_) {
    // Hundredths of a degree. Rounding works on the absolute value, so both sides behave alike: 49
    // gives 0 and reads FLAT, 150 gives 2 RIGHT, -250 gives 3 LEFT.
    const int n = ControlSettings::tiltNeutral;
    // Whole degrees, rounded; the side that is held lower reads as level.
    const int deg = (std::abs(n) + 50) / 100;
    neutralLabel_->text =
        deg == 0 ? std::string("NOW: FLAT") : "NOW: " + std::to_string(deg) + (n > 0 ? "\u00B0 RIGHT" : "\u00B0 LEFT");
  }
  // An empty plainTip leaves the label's text alone, since there would be nothing to put back for
  // tilt and buttons.
  if (tip_ && !plainTip.empty()) showSteeringTip(*tip_, plainTip);
}

void ControlSettingsPanel::showSteeringTip(engine::Label& tip, std::string_view plainTip) {
  const std::string_view want = ControlSettings::steeringMode() == SteeringMode::LaneTaps ? kLaneTapsTip : plainTip;
  if (tip.text != want) tip.text = std::string(want);
}

void SteeringTipOnceLoaded::update() {
  if (!GameDate::loaded) return;
  if (tip && !plainTip.empty()) ControlSettingsPanel::showSteeringTip(*tip, plainTip);
  // Also reached without a label or text, so the wait ends in the first update after loading
  // either way.
  setEnabled(false);
}
