#pragma once
// The replay's own controls, shown over a watched run: its mark (REPLAY, x2, x4, PAUSED,
// SKIP x8) and three buttons (pause, faster, leave). Everything about where they sit is
// decided here, in one place.
//
// They sit in the bottom-left corner, where the race's left arrow and fog light are; those
// and the race's other controls do nothing in a replay and are not drawn (HudVeil). That
// corner is beside and behind the car, so it covers no road ahead of it, none of the HUD's
// read-outs (coins, distance, score, lives top left; the speedometer bottom middle; the
// new-best, magnet, road-block and revive marks), and none of the windows' content at the
// narrowest canvas (4:3): the pause, rate and game-over windows keep their buttons and
// texts above and to the right of it, the start lamps and the countdown are in the middle.
// The buttons are phone-sized: at least kTarget canvas units each way, kGap apart, the
// first kEdge from the left edge; the mark's text is kTextHeight units high.
#include <functional>
#include <string>

namespace engine {
class GameObject;
class World;
}  // namespace engine

namespace replay {

class ReplayBar {
 public:
  static constexpr const char* kRootName = "ReplayHud";
  static constexpr const char* kPauseName = "ReplayPauseBtn";
  static constexpr const char* kSpeedName = "ReplaySpeedBtn";
  static constexpr const char* kLeaveName = "ReplayLeaveBtn";
  static constexpr const char* kMarkName = "ReplayMark";

  static constexpr float kTarget = 88.0f;      // a button's width and height
  static constexpr float kGap = 14.0f;         // between two buttons
  static constexpr float kEdge = 72.0f;        // from the canvas's left edge
  static constexpr float kBottom = 14.0f;      // from its bottom edge
  static constexpr float kTextHeight = 26.0f;  // the mark's line
  static constexpr float kTextGap = 6.0f;      // between the mark and the buttons

  struct Handlers {
    std::function<void()> pause, speed, leave;
  };

  // Builds the bar in `world` (a canvas of its own over the race's) with its buttons'
  // click handlers; returns its root object.
  static engine::GameObject* build(engine::World& world, const Handlers& on);
  // What the mark and the pause button say: paused, the chosen speed, the speed a recorded
  // window is skipped at (0 while none waits).
  static void show(engine::GameObject* root, bool paused, int speed, int skipSpeed);
  // The text of the mark for those (also what tests look for).
  static std::string markText(bool paused, int speed, int skipSpeed);
};

}  // namespace replay
