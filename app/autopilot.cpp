#include "app/autopilot.h"

#include <cmath>

#include "engine/core/time.h"
#include "engine/input/input.h"
#include "engine/platform/engine.h"
#include "engine/ui/ui_input.h"
#include "game/art/road_meshes.h"
#include "game/car/car.h"
#include "game/race/car_controller.h"
#include "game/race/game_state.h"

namespace app {

namespace {
// The centre of lane 0..4, left to right; lane 2 is on the road's axis.
constexpr float laneX(int lane) { return (static_cast<float>(lane) - 2.0f) * art::road::kLaneWidth; }
// Close enough to the lane centre to stop steering; the car keeps drifting a little.
constexpr float kDeadBand = 0.35f;
}  // namespace

void Autopilot::drive(engine::Engine& eng, engine::InputState& in) {
  const std::string& scene = eng.world().activeScene();
  if (scene == "Scene_UI") inHall(eng);
  else if (scene == "Scene_Game") inRace(in);
}

void Autopilot::inHall(engine::Engine& eng) {
  // Press Play when the menu offers it; a second press while loading is harmless.
  double now = engine::Time::unscaledTime();
  if (now < nextPress_) return;
  if (engine::clickByName(eng.world(), "PlayBtn")) nextPress_ = now + 2.0;
}

void Autopilot::inRace(engine::InputState& in) {
  in.setKey(static_cast<int>(engine::Key::Left), false);
  in.setKey(static_cast<int>(engine::Key::Right), false);
  if (GameState::state != GameState::State::Play) return;
  Car* car = CarController::playerCar();
  if (!car) return;
  float x = car->transform().position().x;
  float error = laneX(targetLane_) - x;
  if (std::fabs(error) < kDeadBand) return;
  in.setKey(static_cast<int>(error < 0 ? engine::Key::Left : engine::Key::Right), true);
}

}  // namespace app
