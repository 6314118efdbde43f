#include "app/demo_scene.h"

#include "engine/core/random.h"
#include "engine/core/time.h"
#include "engine/pool/pool.h"
#include "engine/scene/world.h"

namespace app {

namespace {

class Spinner : public engine::Component {
 public:
  float degreesPerSecond = 90.0f;
  void update() override {
    auto e = transform().localEulerAngles();
    e.y += degreesPerSecond * engine::Time::deltaTime();
    transform().setLocalEulerAngles(e);
  }
  const char* typeName() const override { return "Spinner"; }
};

// Every half second sends one pooled box down the lane and returns the oldest.
class Dropper : public engine::Component {
 public:
  engine::SpawnPool* pool = nullptr;
  void start() override { startRoutine(run(), "drop"); }
  const char* typeName() const override { return "Dropper"; }

 private:
  engine::Routine run() {
    for (;;) {
      co_await engine::wait_seconds(0.5);
      float x = static_cast<float>(engine::Random::shared().range(-2, 3)) * 3.9f;
      pool->spawn("Box", engine::Vec3(x, 0.5f, 60.0f));
      if (pool->spawnedCount() > 8) pool->despawn(pool->spawned(0).front());
    }
  }
};

class Mover : public engine::Component {
 public:
  void update() override { transform().translate(engine::Vec3(0, 0, -20.0f * engine::Time::deltaTime())); }
  const char* typeName() const override { return "Mover"; }
};

}  // namespace

void registerDemoScene(engine::World& world) {
  world.registerScene("Scene_Demo", [](engine::SceneBuild& b) {
    b.step([](engine::World& w) {
      auto* spinner = w.create("Spinner");
      spinner->addComponent<Spinner>();
      auto* poolObj = w.create("DemoPool");
      auto* pool = poolObj->addComponent<engine::SpawnPool>();
      pool->poolName = "DemoPool";
      pool->addEntry("Box", [](engine::World& world, engine::GameObject& parent) {
        auto* o = world.create("Box", &parent);
        o->addComponent<Mover>();
        return o;
      }, 10);
      pool->prepare();
      auto* dropper = w.create("Dropper");
      dropper->addComponent<Dropper>()->pool = pool;
    });
  });
}

}  // namespace app
