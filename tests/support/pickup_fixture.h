#pragma once
// A headless race without a race controller: the pool root with the eight player cars and
// the coin, magnet and flash pools, the car controller with its car at rest, and the
// race state set by the test. A recording interface takes what reaches the interface.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/random.h"
#include "engine/scene/game_object.h"
#include "game/car/car.h"
#include "game/car/car_controller.h"
#include "game/pickups/pool_controllers.h"
#include "game/road/road_ex.h"
#include "game/road/road_traffic.h"
#include "game/scenes/pickup_data.h"
#include "game/shared/game_state.h"
#include "game/shared/race_stats.h"
#include "support/race_fixture.h"

namespace pickuptest {

class PickupFixture : public ::testing::Test, public racetest::RaceScene {
 protected:
  void SetUp() override {
    open();
    RaceStats::coinsCollected = 0;
    LaneLimit::limitLane = -1;
    // The interface's side, recorded.
    ui = world().create("UIController")->addComponent<testsupport::RecordingInterface>(&calls);
    buildPoolRoot();
    scenes::buildPickupPools(world(), *poolRoot);
    carCtrl = world().create("CarController")->addComponent<CarController>();
    GameState::state = GameState::State::Tutorial;
    eng->frame();
  }
  void TearDown() override {
    RoadEx::currentRoadEx = nullptr;
    LaneLimit::limitLane = -1;
    close();
  }

  engine::Vec3 carPos() const { return car()->transform().position(); }
  static size_t coinsOut() { return GoldPoolController::instance->listCurrent.size(); }
  engine::GameObject* coinAt(float x, float z) {
    return GoldPoolController::instance->InitEffect(engine::Vec3(x, 0.75f, z));
  }
};

}  // namespace pickuptest
