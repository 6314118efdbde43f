#pragma once
// The bot: it plays through the same input state a player, a script or a gamepad fills,
// so everything it does is replayable from its trace.
#include <string>

namespace engine {
class Engine;
struct InputState;
}  // namespace engine

namespace app {

class Autopilot {
 public:
  // Called once per frame before game code reads input.
  void drive(engine::Engine& engine, engine::InputState& input);

 private:
  void inHall(engine::Engine& engine);
  void inRace(engine::InputState& input);
  double nextPress_ = 0.0;
  int targetLane_ = 2;
};

}  // namespace app
