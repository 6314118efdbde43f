#include "game/road/road_ex_dressing.h"

#include "engine/core/random.h"
#include "engine/core/time.h"
#include "engine/pool/pool.h"
#include "engine/routine/routine.h"
#include "engine/scene/game_object.h"
#include "game/car/car_controller.h"
#include "game/shared/game_state.h"

using engine::Vec3;
using S = GameState::State;

void RoadBad::start() {
  registerInstance();
  pool = gameObject().getComponent<engine::SpawnPool>();
  // Whatever the state: the road is already patched when the countdown starts.
  invokeRepeating("spawnPatch", 0.0f, kInterval, [this] { spawnPatch(); });
}

// A race start (or restart) takes every decoration back; the frame it happens in must not
// hand one out again after that, or the new run would start with one the old run left.
// The schedule starts over on the next frame, the first one at once then.
namespace {
engine::Routine restartNextFrame(engine::Component& owner, const char* name, float interval, std::function<void()> fn) {
  co_await engine::next_frame();
  owner.invokeRepeating(name, 0.0f, interval, std::move(fn));
}
}  // namespace

void RoadBad::spawnPatch() {
  // Only the prepared patches: while the car stands (the countdown, the game-over window)
  // the patches stay where they are, and a new one each 5 s would grow the pool for ever.
  if (!pool || pool->spawnedCount() >= pool->instanceCount()) return;
  auto& rng = engine::Random::shared();
  const float x = rng.range(-8.0f, 8.0f);
  const float z = static_cast<float>(rng.range(40, 100));
  if (engine::GameObject* patch = pool->spawn("BadRoad", Vec3(0.0f)))
    patch->transform().setLocalPosition(Vec3(x, 0.08f, z));
}

void RoadBad::despawn(engine::GameObject* patch) {
  if (pool) pool->despawn(patch);
}

void RoadBad::retry() {
  if (pool) pool->despawnAll();
  cancelInvoke("spawnPatch");
  startRoutine(restartNextFrame(*this, "spawnPatch", kInterval, [this] { spawnPatch(); }), "restartPatches");
}

void RoadBadItem::fixedUpdate() {
  if (GameState::state == S::Pause) return;
  Vec3 p = transform().localPosition();
  p.z -= CarController::carSpeed * engine::Time::fixedDeltaTime();
  transform().setLocalPosition(p);
  if (p.z <= kGoneZ) {
    if (RoadBad::instance) RoadBad::instance->despawn(&gameObject());
    else gameObject().setActive(false);
  }
}

void RoadEffect::start() {
  registerInstance();
  pool = gameObject().getComponent<engine::SpawnPool>();

  invokeRepeating("spawnLight", 0.0f, kInterval, [this] { spawnLight(); });
}

void RoadEffect::spawnLight() {
  const S st = GameState::state;
  if (!pool || st == S::Null || st == S::Pause || st == S::UI) return;
  engine::GameObject* light = pool->spawn("bullet", Vec3(0.0f));
  if (!light) return;
  // Every other light runs along the mirrored side of the road.
  const float x = index % 2 == 0 ? 0.0f : -2.0f * transform().localPosition().x;
  light->transform().setLocalPosition(Vec3(x, 0.0f, 0.0f));
  ++index;
  lights_.add(light, kLifetime);
}

void RoadEffect::retry() {
  for (engine::GameObject* light : lights_.listCurrent) {
    light->transform().setLocalPosition(Vec3(0.0f));
    if (pool) pool->despawn(light);
  }
  lights_.clear();
  cancelInvoke("spawnLight");
  startRoutine(restartNextFrame(*this, "spawnLight", kInterval, [this] { spawnLight(); }), "restartLights");
}

void RoadEffect::update() {
  lights_.tick(engine::Time::deltaTime(), [this](engine::GameObject* light) {
    light->transform().setLocalPosition(Vec3(0.0f));
    if (pool) pool->despawn(light);
  });
}

void RoadEffectItem::update() {
  transform().setLocalPosition(transform().localPosition() + Vec3(0.0f, 0.0f, kSpeed * engine::Time::deltaTime()));
}
