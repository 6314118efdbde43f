#pragma once
// The desktop's back key in the hall: Escape or the gamepad's Back acts as the back button
// of the settings and car-choice windows, as a phone's back key would. (Quitting from the
// main menu stays with the host and its escape flag.)
#include "engine/scene/component.h"

class DesktopBackKey : public engine::Component {
 public:
  // Clicks the back button of the first open window that has one; true when one acted.
  bool back();

  void update() override;
  const char* typeName() const override { return "DesktopBackKey"; }
};
