// The cost of one physics step (sync, step, contact notices) in race-like scenes.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "engine/physics/physics.h"
#include "engine/platform/engine.h"
#include "engine/scene/world.h"

using namespace engine;

namespace {

struct Counter : Component {
  int contacts = 0;
  void onTriggerEnter(GameObject&) override { ++contacts; }
  void onTriggerExit(GameObject&) override { ++contacts; }
  void onCollisionEnter(const Collision&) override { ++contacts; }
};

GameObject* makeBox(World& w, const char* tag, Vec3 pos, Vec3 size, bool trigger) {
  GameObject* o = w.create(tag);
  o->tag = tag;
  o->transform().setPosition(pos);
  auto* c = o->addComponent<BoxCollider>();
  c->setSize(size);
  c->setTrigger(trigger);
  o->addComponent<Counter>();
  return o;
}

// 20 bodies as in a busy race: 19 traffic cars frozen to their lane driving at their own
// speed, the player car moved by transform writes, and road pieces (side walls and limit
// strips, no bodies) scrolled towards -z every step, over the ground.
void BM_PhysicsStep_Race20(benchmark::State& state) {
  Engine eng(std::make_unique<HeadlessPlatform>(60));
  eng.setPhysics(std::make_unique<BulletPhysics>());
  BulletPhysics& phys = *BulletPhysics::current();
  phys.addGround(0.0f);  // the cars' boxes rest on it
  World& w = eng.world();

  GameObject* player = makeBox(w, "Player", Vec3(0, 0.6f, 6), Vec3(1.8f, 1.2f, 4), false);
  player->layer = 8;
  auto* prb = player->addComponent<Rigidbody>();
  prb->setUseGravity(false);
  prb->setConstraints(FreezePositionY | FreezeRotationX);

  std::vector<GameObject*> traffic;
  std::vector<Rigidbody*> trafficBodies;
  const float lanes[5] = {-7.8f, -3.9f, 0.0f, 3.9f, 7.8f};
  for (int i = 0; i < 19; ++i) {
    GameObject* car = makeBox(w, "AI", Vec3(0), Vec3(1.8f, 1.2f, 4), false);
    car->layer = 9;
    auto* rb = car->addComponent<Rigidbody>();
    rb->setConstraints(FreezePositionX | FreezePositionY | FreezeRotation);
    traffic.push_back(car);
    trafficBodies.push_back(rb);
  }
  std::vector<GameObject*> road;
  for (int piece = 0; piece < 4; ++piece) {
    road.push_back(makeBox(w, "Side", Vec3(0), Vec3(1, 2, 50), false));
    road.push_back(makeBox(w, "Side", Vec3(0), Vec3(1, 2, 50), false));
    road.push_back(makeBox(w, "LimitSide", Vec3(0), Vec3(1, 2, 50), true));
    road.push_back(makeBox(w, "LimitSide", Vec3(0), Vec3(1, 2, 50), true));
  }
  // Every 5 s of game the scene starts over, so that each measured step is drawn from
  // the same mix of free driving, rear-ends and side contacts.
  auto reset = [&] {
    for (int i = 0; i < 19; ++i) {
      traffic[static_cast<size_t>(i)]->transform().setPosition(Vec3(lanes[i % 5], 0.6f, 20.0f + 12.0f * static_cast<float>(i)));
      traffic[static_cast<size_t>(i)]->transform().setRotation(identityQuat());
      trafficBodies[static_cast<size_t>(i)]->setVelocity(Vec3(0, 0, -10.0f - static_cast<float>(i % 4)));
    }
    for (size_t k = 0; k < road.size(); ++k) {
      float side = (k % 2 == 0) ? -1.0f : 1.0f;
      float x = (k % 4 < 2) ? 11.0f : 9.8f;
      road[k]->transform().setPosition(Vec3(side * x, 1, 50.0f * static_cast<float>(k / 4)));
    }
    prb->setVelocity(Vec3(0));
    player->transform().setRotation(identityQuat());
  };
  auto stepOnce = [&](int n) {
    // What game code does between steps: scroll the road, steer the player, recycle cars.
    for (auto* r : road) {
      Vec3 p = r->transform().position();
      p.z -= 60.0f * 0.02f;
      if (p.z < -50.0f) p.z += 200.0f;
      r->transform().setPosition(p);
    }
    player->transform().setPosition(Vec3(9.0f * std::sin(static_cast<float>(n) * 0.014f), 0.6f, 6.0f));
    for (auto* car : traffic) {
      Vec3 p = car->transform().position();
      if (p.z < -5.0f) car->transform().setPosition(Vec3(p.x, p.y, 250.0f));
    }
    phys.syncTransforms();
    phys.step(0.02f);
    phys.dispatchContacts();
  };
  reset();
  for (int i = 0; i < 10; ++i) stepOnce(i);  // bodies and pairs are built in the first steps
  reset();

  int n = 0;
  for (auto _ : state) {
    if (n % 250 == 0) reset();
    stepOnce(n % 250);
    ++n;
  }
  state.counters["bodies"] = static_cast<double>(phys.bodyCount());
}
BENCHMARK(BM_PhysicsStep_Race20)->Unit(benchmark::kMicrosecond);

// 20 free bodies tumbling onto the ground and onto each other, then resting in a heap.
void BM_PhysicsStep_Pile20(benchmark::State& state) {
  Engine eng(std::make_unique<HeadlessPlatform>(60));
  eng.setPhysics(std::make_unique<BulletPhysics>());
  BulletPhysics& phys = *BulletPhysics::current();
  phys.addGround(0.0f);
  std::vector<Rigidbody*> bodies;
  for (int i = 0; i < 20; ++i) {
    GameObject* o = makeBox(eng.world(), "AI", Vec3(0), Vec3(1.8f, 1.2f, 4), false);
    bodies.push_back(o->addComponent<Rigidbody>());
  }
  // A heap settles within the first seconds; measure steps of a heap that keeps falling
  // and settling by dropping it again every 5 s of game.
  auto reset = [&] {
    for (size_t i = 0; i < bodies.size(); ++i) {
      int k = static_cast<int>(i);
      bodies[i]->transform().setPosition(Vec3(0.4f * static_cast<float>(k % 4), 1.0f + 1.3f * static_cast<float>(k), 0.3f * static_cast<float>(k % 3)));
      bodies[i]->transform().setRotation(identityQuat());
      bodies[i]->setVelocity(Vec3(0));
      bodies[i]->setAngularVelocity(Vec3(1, static_cast<float>(k % 5), 0));
    }
  };
  int n = 0;
  for (auto _ : state) {
    if (n++ % 250 == 0) reset();
    phys.syncTransforms();
    phys.step(0.02f);
    phys.dispatchContacts();
  }
  state.counters["bodies"] = static_cast<double>(phys.bodyCount());
}
BENCHMARK(BM_PhysicsStep_Pile20)->Unit(benchmark::kMicrosecond);

}  // namespace
