#pragma once
// The settings window's rows of the control settings, on the list panel of the hall's
// settings window: on the first page, under the sound and steering rows, the left-handed
// layout, the countdown after a pause and lane taps (steering's third mode, beside its
// tiles); on the second page the tilt's sensitivity and its level. The component that
// drives them (ControlSettingsPanel) goes on the settings window.
//
// Buttons a script can click: "LeftHandBtn" / "LeftHandEnableBtn" (on / off pair, the
// shown one acts), "ResumeCountBtn" / "ResumeCountEnableBtn", "LaneTapsBtn" /
// "LaneTapsEnableBtn", and on the second page (after "PageBtn") "TiltLessBtn",
// "TiltMoreBtn" and "TiltCalibrateBtn".
namespace engine {
class GameObject;
}

namespace scenes {

class CanvasBuilder;

void buildControlSettingsRows(CanvasBuilder& b, engine::GameObject* settingsWindow, engine::GameObject* panel);

}  // namespace scenes
