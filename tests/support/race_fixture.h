#pragma once
// A headless race scene of the race-flow controllers and the eight player cars, with a
// recording race interface and audio controller standing in for the real ones. The real art comes later; the cars
// here carry only the named parts the car looks up.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/time.h"
#include "engine/platform/engine.h"
#include "engine/platform/platform.h"
#include "engine/pool/pool.h"
#include "engine/scene/game_object.h"
#include "engine/scene/world.h"
#include "game/car/car.h"
#include "game/car/car_controller.h"
#include "game/car/player_pool_controller.h"
#include "game/data/game_date.h"
#include "game/pools/all_spawn_pool_root.h"
#include "game/race/game_controller.h"
#include "game/shared/danqi.h"
#include "game/shared/game_state.h"
#include "game/shared/moving_average.h"
#include "support/engine_fixture.h"
#include "support/recording_doubles.h"

namespace racetest {

// Every static the race flow keeps, back to program start.
inline void resetRaceStatics() {
  GameState::resetAll();
  CarController::carSpeed = 0.0f;
  CarController::steerFromKeys = true;
  danqi::state = danqi::preState = danqi::State::Null;
  GameDate::EquippedCar = 0;
  GameDate::isAccMode = false;
  MySmoothDeltaTime::clear();
  CarSpeedAverage::clear();
  RaceInterface::goldGetCount = 0;
}

inline const char* const kCarParts[] = {"veh_wheel_fl", "veh_wheel_fr", "veh_wheel_b", "Wheel_Back_L",
                                        "Wheel_Back_R", "lights_stop", "lights_headlights", "veh_shadow",
                                        "danqiController", "InitPoint_Front", "magnetEffect", "carRepair"};

// One player car: the body with its Car and the looked-up parts below it.
inline engine::GameObject* buildCar(engine::World& w, engine::GameObject* parent, const std::string& name,
                                    const CarTuning& tuning, bool withParts = true) {
  auto* o = w.create(name, parent);
  o->tag = "Player";
  if (withParts)
    for (const char* part : kCarParts) w.create(part, o);
  o->addComponent<Car>()->applyTuning(tuning);
  return o;
}

// The scene on a headless engine; benchmarks drive it too, tests through RaceFixture.
class RaceScene {
 public:
  virtual ~RaceScene() = default;
  std::unique_ptr<engine::Engine> eng;
  std::vector<std::string> calls;  // calls into the interface and the audio, in order
  engine::GameObject* poolRoot = nullptr;
  GameController* game = nullptr;
  CarController* carCtrl = nullptr;
  testsupport::RecordingAudio* audio = nullptr;
  testsupport::RecordingInterface* ui = nullptr;

  void open() {
    resetRaceStatics();
    eng = testsupport::makeEngine();
    audio = world().create("AudioController")->addComponent<testsupport::RecordingAudio>(&calls);
  }
  void close() {
    eng.reset();
    resetRaceStatics();
    engine::Time::resetAll();
  }

  engine::World& world() { return eng->world(); }
  void log(std::string s) { calls.push_back(std::move(s)); }
  int count(const std::string& s) const {
    int n = 0;
    for (auto& c : calls) n += c == s;
    return n;
  }


  // Car i gets i + 1 lives so that a test can tell the cars apart; car 0 keeps every default.
  static CarTuning tuningFor(int i) {
    CarTuning t;
    t.blood = i + 1;
    return t;
  }

  // The long-lived pool root with the eight player cars, as the loading scene makes it.
  void buildPoolRoot() {
    poolRoot = world().create("AllSpawnPoolRoot");
    poolRoot->setDontDestroyOnLoad();
    auto* pool = poolRoot->addComponent<engine::SpawnPool>();
    pool->poolName = "PlayerPool";
    for (int i = 0; i < PlayerPoolController::kPlayerCarCount; ++i) {
      std::string name = "Car" + std::to_string(i);
      pool->addEntry(name, [name, i](engine::World& w, engine::GameObject& parent) {
        return buildCar(w, &parent, name + "(Clone)", tuningFor(i));
      });
    }
    pool->prepare();
    poolRoot->addComponent<PlayerPoolController>();
    poolRoot->addComponent<AllSpawnPoolRoot>();
  }

  // The race scene: race controller, car controller, the recording interface; then the
  // first frame. Without an interface the race controller itself writes Tutorial at a start.
  void buildRace(bool withInterface = true) {
    if (!poolRoot) buildPoolRoot();
    game = world().create("GameController")->addComponent<GameController>();
    carCtrl = world().create("CarController")->addComponent<CarController>();
    if (withInterface) ui = world().create("UIController")->addComponent<testsupport::RecordingInterface>(&calls);
    eng->frame();
  }

  Car* car() const { return carCtrl ? carCtrl->currentCar : nullptr; }
  void frames(int n) {
    for (int i = 0; i < n; ++i) eng->frame();
  }
  // Steps until the state is `s` or `limit` frames have passed; returns the frames stepped.
  int framesUntil(GameState::State s, int limit = 2000) {
    int n = 0;
    while (GameState::state != s && n < limit) { eng->frame(); ++n; }
    return n;
  }
};

class RaceFixture : public ::testing::Test, public RaceScene {
 protected:
  void SetUp() override { open(); }
  void TearDown() override { close(); }
};

}  // namespace racetest
