#pragma once
// The race's own controls do nothing in a replay (the recording drives the run): its pause
// and camera buttons, the steering arrows and the item buttons. They are not drawn while a
// replay is shown, so that only the replay's controls look live. Only the picture changes:
// their alpha is set to 0 just before a shown frame is drawn and put back just after, so the
// recorded frames (which may fade them, and whose recorded touches press them) never see it.
#include <utility>
#include <vector>

namespace engine {
class Widget;
class World;
}  // namespace engine

namespace replay {

class HudVeil {
 public:
  // The race's controls, as named in its scene.
  static constexpr const char* kControls[] = {"PauseBtn",        "ChangeCameraModeBtn", "leftArrowBtn",
                                              "rightArrowBtn",   "WudengContainer",     "ProtectContainer"};
  // Finds them in the race scene.
  void find(engine::World& world);
  void clear() { hidden_.clear(); }
  void beforeDraw();
  void afterDraw();

 private:
  std::vector<std::pair<engine::Widget*, float>> hidden_;  // each control and its own alpha
  bool drawn_ = false;
};

}  // namespace replay
