#pragma once
// The hall's rows of the control settings (see scenes/control_settings_rows.h): binds
// their buttons when the hall starts, stores each change at once and shows what is
// stored; keeps lane taps and the steering tiles in step (lane taps steer with the
// arrows, so turning them on chooses button steering, and choosing tilt turns them off);
// and gives the race's loading window the tip of the steering in force.
#include <string_view>

#include "engine/scene/component.h"

namespace engine {
class Button;
class GameObject;
class Label;
}  // namespace engine

class ControlSettingsPanel : public engine::Component {
 public:
  // The loading tip of lane-tap steering; the two design modes keep the shared one.
  static constexpr std::string_view kLaneTapsTip =
      "Tap an arrow or a side of the screen to move one lane.\nDodge the traffic and grab the coins!";

  // The tip the loading window shows for tilt and buttons (the scene's own text).
  std::string_view plainTip;
  // Gives `tip` the text of the steering in force (written only when it changes).
  static void showSteeringTip(engine::Label& tip, std::string_view plainTip);

  void start() override;
  const char* typeName() const override { return "ControlSettingsPanel"; }

  // The handlers, as the buttons call them.
  void lessSensitive();
  void moreSensitive();
  void calibrate();
  void setLeftHanded(bool on);
  void setResumeCountdown(bool on);
  void setLaneTaps(bool on);
  // Shows every row as the settings now are.
  void refresh();

 private:
  engine::GameObject* find(std::string_view name) const;
  void pair(std::string_view onName, std::string_view offName, bool on);
  engine::Label* sensitivityLabel_ = nullptr;
  engine::Label* neutralLabel_ = nullptr;
  engine::Label* tip_ = nullptr;
};

// The start-up splash's tip: it is built before the save is read, so it takes the
// steering's text once the save has been read, then rests.
class SteeringTipOnceLoaded : public engine::Component {
 public:
  engine::Label* tip = nullptr;
  std::string_view plainTip;
  void update() override;
  const char* typeName() const override { return "SteeringTipOnceLoaded"; }
};
