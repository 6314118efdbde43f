#pragma once
// A headless race with physics, the real player cars (collider, kinematic body, recovery
// clip), the traffic pool with its 34 cars, the spark and brake-mark pools and the traffic
// registry. The recording interface and audio take the calls. Traffic tests may also place
// cars by hand with `place`.
#include <memory>

#include "engine/physics/physics.h"
#include "game/road/road_controller.h"
#include "game/road/road_ex.h"
#include "game/scenes/spawn_pools.h"
#include "game/scenes/traffic_data.h"
#include "game/traffic/ai.h"
#include "game/traffic/ai_controller.h"
#include "game/traffic/ai_creator.h"
#include "game/traffic/npc_pool_controller.h"
#include "support/race_fixture.h"

namespace traffictest {

inline void resetTrafficStatics() {
  AiCreator::limitLane = -1;
  RoadController::currentLevel = 0;
  RoadEx::currentRoadEx = nullptr;
}

class TrafficScene : public racetest::RaceScene {
 public:
  AIController* reg = nullptr;

  void openTraffic() {
    resetTrafficStatics();
    open();
    eng->setPhysics(std::make_unique<engine::BulletPhysics>());
    engine::BulletPhysics::current()->addGround(0.0f);
  }
  void closeTraffic() {
    close();
    resetTrafficStatics();
  }

  // The pool root as the loading scene makes it, the player cars with their real bodies.
  void buildTrafficPoolRoot() {
    poolRoot = world().create("AllSpawnPoolRoot");
    poolRoot->setDontDestroyOnLoad();
    auto* players = world().create("PlayerPool", poolRoot);
    auto* pool = players->addComponent<engine::SpawnPool>();
    pool->poolName = "PlayerPool";
    for (int i = 0; i < PlayerPoolController::kPlayerCarCount; ++i)
      pool->addEntry("Car" + std::to_string(i + 1), [i](engine::World& w, engine::GameObject& parent) {
        return scenes::buildPooledPlayerCar(w, i, parent);
      });
    pool->prepare();
    players->addComponent<PlayerPoolController>();
    poolRoot->addComponent<AllSpawnPoolRoot>();
    scenes::buildTrafficPools(world(), *poolRoot, false);
  }

  // Only the traffic: no race controller, no player car (the spawner stays idle).
  void buildTrafficOnly() {
    buildTrafficPoolRoot();
    reg = scenes::buildTrafficRegistry(world())->getComponent<AIController>();
    eng->frame();
  }

  // The whole race: race and car controllers, the interface's reset, the registry.
  void buildFullRace() {
    buildTrafficPoolRoot();
    reg = scenes::buildTrafficRegistry(world())->getComponent<AIController>();
    buildRace(true);
  }

  // Takes a car of `style` from the pool and places it as the spawner would.
  AI* place(int style, int lane, float z, float speed = 0.0f, AI::SteeringType steer = AI::SteeringType::Null) {
    engine::GameObject* o = NPCPoolController::instance->InitEffect(style);
    if (!o) return nullptr;
    AI* ai = o->getComponent<AI>();
    ai->aiStyle = style;
    ai->transform().setLocalPosition(engine::Vec3(Lane::convertToXpos(lane), 0.1f, z));
    ai->laneType = lane;
    ai->aiSpeed = speed > 0.0f ? speed : AiCreator::getSpeed(static_cast<int>(ai->type));
    ai->steeringType = steer;
    ai->topSpeed = ai->aiSpeed;
    ai->reset();
    return ai;
  }
  float seconds(float s) {
    const int n = static_cast<int>(s * 60.0f + 0.5f);
    frames(n);
    return s;
  }
};

class TrafficFixture : public ::testing::Test, public TrafficScene {
 protected:
  void SetUp() override { openTraffic(); }
  void TearDown() override { closeTraffic(); }
};

}  // namespace traffictest
