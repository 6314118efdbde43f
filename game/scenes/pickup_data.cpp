/*
 * Builds the pooled pick-ups and flashes, the road events and the cars' nitro parts, doing at load
 * much of the work that would otherwise fall in a race. Each pool object gets an entry with a
 * factory function, is prepared so that its copies exist as children, and then receives its
 * controller. Copies of one kind mostly share a mesh held in a function-local static. The player
 * cars must already hang below the pool root when the pools are built, because the last step there
 * warms up their particles and child lists; without them it is silently skipped.
 */
#include "game/scenes/pickup_data.h"

#include <string>

#include "engine/physics/box_collider.h"
#include "engine/pool/pool.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_system.h"
#include "engine/render/registry.h"
#include "engine/scene/game_object.h"
#include "engine/scene/world.h"
#include "game/art/pickup_art.h"
#include "game/art/road_event_art.h"
#include "game/car/car.h"
#include "game/car/car_controller.h"
#include "game/car/danqi_controller.h"
#include "game/pickups/gold.h"
#include "game/pickups/gold_creater.h"
#include "game/pickups/magnet.h"
#include "game/pickups/pool_controllers.h"
#include "game/road/road_controller.h"
#include "game/road/road_ex.h"
#include "game/road/road_ex_dressing.h"
#include "game/shared/game_state.h"

using engine::GameObject;
using engine::Vec3;
using engine::Vec4;
using engine::World;

namespace scenes {

namespace {

namespace pa = art::pickups;
namespace ra = art::road_events;

// The mesh and the material list are taken by value and moved into the renderer, so a caller that
// passes a shared mesh keeps its own reference. The renderer is returned for callers that still
// need it, as the strips do to get their own material.
engine::MeshRenderer* draw(GameObject* o, std::shared_ptr<engine::Mesh> mesh, std::vector<std::shared_ptr<engine::Material>> mats) {
  auto* r = o->addComponent<engine::MeshRenderer>();
  r->mesh = std::move(mesh);
  r->materials = std::move(mats);
  return r;
}

// Built on the first call and kept until the program ends, so the whole coin pool draws one mesh.
const std::shared_ptr<engine::Mesh>& coinMesh() {
  static const auto m = pa::coin();
  return m;
}

GameObject* buildCoin(World& w, GameObject& parent) {
  GameObject* o = w.create("gold", &parent);
  draw(o, coinMesh(), {pa::materials().coin});
  o->addComponent<Gold>();
  return o;
}

// The static meshes are made once and shared by the pool's copies. The halo is a child of the
// magnet, so it travels with it.
GameObject* buildMagnet(World& w, GameObject& parent) {
  static const auto body = pa::magnet();
  static const auto ring = pa::groundRing(0.5f, 0.95f, Vec4(1.0f, 0.35f, 0.3f, 0.8f));
  GameObject* o = w.create("magnet", &parent);
  draw(o, body, {pa::materials().magnet});
  o->addComponent<Magnet>();
  // The glow under the magnet stays flat on the road while the magnet spins and leans.
  GameObject* halo = w.create("magnetHalo", o);
  halo->transform().setLocalPosition(Vec3(0.0f, -0.75f, 0.0f));
  draw(halo, ring, {pa::materials().glow});
  halo->addComponent<MagnetEffectRotate>();
  return o;
}

// A flash: a burst of rays and a puff of sparks in the pick-up's colour.
GameObject* buildFlash(World& w, GameObject& parent, const char* name, const Vec4& color) {
  GameObject* o = w.create(name, &parent);
  draw(o, pa::starBurst(0.9f, color), {pa::materials().glow});
  auto* ps = o->addComponent<engine::ParticleSystem>();
  // One short burst: 60 particles a second for 0.2 s gives about 12, under the cap of 16, and with
  // a lifetime of 0.5 s the last ones fade about 0.7 s after the start.
  ps->loop = false;
  ps->duration = 0.2f;
  ps->rateOverTime = 60.0f;
  ps->startLifetime = 0.5f;
  ps->startSpeed = 4.0f;
  ps->startSize = 0.35f;
  ps->startColor = color;
  ps->coneAngle = 70.0f;
  ps->maxParticles = 16;
  ps->endSizeScale = 0.2f;
  ps->worldSpace = false;  // rides with the car's front
  ps->material = pa::materials().sparks;
  ps->emit(0);  // its storage now, not at the first pick-up of a race
  return o;
}

// Returns the new pool so that the caller can add its entry in the same statement; the pool still
// needs prepare() after that.
engine::SpawnPool* poolOn(GameObject* o, const char* name) {
  auto* pool = o->addComponent<engine::SpawnPool>();
  pool->poolName = name;
  return pool;
}

GameObject* buildStrip(World& w, GameObject& parent, const char* name, bool boost) {
  GameObject* o = w.create(name, &parent);
  // Lifted slightly off the road so that the two surfaces don't flicker through each other.
  o->transform().setLocalPosition(Vec3(0.0f, 0.03f, 0.0f));
  const auto& m = ra::materials();
  // The length after the scale used when the strip is shown, so the ratio passed to the mesh fits
  // what the player sees: 32 long and 3.4 wide gives about 9.4.
  const float shownLength = ra::kStripModelLength * ra::kStripShownScale;
  // The strip's own material (its texture scrolls alone), made at load.
  draw(o, ra::strip(shownLength / ra::kStripWidth), {boost ? m.boost : m.slow})->material();
  if (boost)
    o->addComponent<Accelerate>();
  else
    o->addComponent<Decelerate>();
  // Starts hidden and stays out of the race until something activates it.
  o->setActive(false);
  return o;
}

GameObject* buildBlockRow(World& w, GameObject& rock, const char* name, float x, int sign) {
  GameObject* o = w.create(name, &rock);
  o->tag = "Rock";
  o->layer = kRoadBlockLayer;
  o->transform().setLocalPosition(Vec3(x, 0.0f, 0.0f));
  const auto& m = ra::materials();
  draw(o, ra::barrierRow(sign), {m.barrier, m.lamps});
  auto* box = o->addComponent<engine::BoxCollider>();
  // The box is centred at half its height, so it reaches from the row's origin up to kBlockHeight
  // instead of sinking halfway into the road.
  box->setCenter(Vec3(0.0f, ra::kBlockHeight * 0.5f, 0.0f));
  box->setSize(Vec3(ra::kBlockWidth, ra::kBlockHeight, ra::kBlockDepth));
  return o;
}

}  // namespace


// For each pool the entry has to be added before prepare(), which builds the copies from it. The
// two flash pools must also be prepared before the warm-up at the end, since that walks their
// children.
void buildPickupPools(World& w, GameObject& root) {
  GameObject* gold = w.create("GoldPool", &root);
  poolOn(gold, "GoldPool")->addEntry(std::string(GoldPoolController::kEntry), buildCoin, 32);
  gold->getComponent<engine::SpawnPool>()->prepare();
  gold->addComponent<GoldPoolController>();

  GameObject* magnet = w.create("MagnetPool", &root);
  poolOn(magnet, "MagnetPool")->addEntry(std::string(MagnetPoolController::kEntry), buildMagnet, 3);
  magnet->getComponent<engine::SpawnPool>()->prepare();
  magnet->addComponent<MagnetPoolController>();

  GameObject* goldHit = w.create("GoldHitPool", &root);
  // The lambda adapts buildFlash to the factory's two parameters by fixing the name and the
  // colour.
  poolOn(goldHit, "GoldHitPool")->addEntry("GoldHit", [](World& ww, GameObject& p) {
    return buildFlash(ww, p, "GoldHit", Vec4(1.0f, 0.85f, 0.3f, 1.0f));
  }, 16);
  goldHit->getComponent<engine::SpawnPool>()->prepare();
  goldHit->addComponent<GoldEffectController>();

  GameObject* magnetHit = w.create("MagnetHitPool", &root);
  poolOn(magnetHit, "MagnetHitPool")->addEntry("MagnetHit", [](World& ww, GameObject& p) {
    return buildFlash(ww, p, "MagnetHit", Vec4(0.5f, 0.8f, 1.0f, 1.0f));
  }, 2);
  magnetHit->getComponent<engine::SpawnPool>()->prepare();
  magnetHit->addComponent<MagnetEffectController>();

  // The flashes ride on a car's front while they last. Hanging every flash on each car's
  // front once here grows those child lists, and the list of live particle systems, to
  // their full size at load instead of at the first burst of pick-ups in a race.
  engine::Registry<engine::ParticleSystem>::items().reserve(96);
  // The same for the particles of the cars' magnet glow and nitro, which first burn in a race.
  std::vector<engine::ParticleSystem*> carParticles;
  if (GameObject* cars = root.findDeep("PlayerPool"))
    for (GameObject* car : cars->children()) {
      // Gathered before any flash is hung on this car, and the flashes leave again before the next
      // one, so the list holds just the car's own systems.
      car->getComponentsInChildren(carParticles, true);
      for (engine::ParticleSystem* ps : carParticles) ps->emit(0);
      // Emptied but not freed, so the next car starts with a clean list and reuses the storage.
      carParticles.clear();
      if (GameObject* front = car->findDeep("InitPoint_Front"))
        for (GameObject* pool : {goldHit, magnetHit}) {
          // A copy is needed because setParent changes the pool's child list while the loops run.
          const std::vector<GameObject*> flashes(pool->children());
          // The whole pool moves over before the first flash goes back, so the front's list really
          // grows to hold all 16 coin flashes at once; moving them one by one would make room for
          // one.
          for (GameObject* f : flashes) f->setParent(front, false);
          for (GameObject* f : flashes) f->setParent(pool, false);
        }
    }

}

void buildRoadPickupsAndEvents(World& w, GameObject& rc) {
  buildStrip(w, rc, "AccelerateRoad", true);
  buildStrip(w, rc, "DecelerateRoad", false);

  GameObject* rock = w.create("Rock", &rc);
  rock->addComponent<RoadBlock>();
  // The outer rows stand 7.8 from the middle, two lanes of 3.9, and get opposite signs for their
  // barrier meshes.
  buildBlockRow(w, *rock, "zuo", -7.8f, +1);
  buildBlockRow(w, *rock, "center", -3.9f, 0);
  buildBlockRow(w, *rock, "you", 7.8f, -1);
  // Hiding the parent hides its three rows with it, so they need no switch of their own.
  rock->setActive(false);

  const auto& m = ra::materials();
  GameObject* bad = w.create("RoadBad", &rc);
  auto* badPool = poolOn(bad, "RoadBad");
  static const std::shared_ptr<engine::Mesh> patches[4] = {ra::badRoadPatch(3), ra::badRoadPatch(17), ra::badRoadPatch(29),
                                                           ra::badRoadPatch(41)};
  // Counts across calls, so copies take the patches in turn: the first four get 0, 1, 2 and 3, and
  // a fifth would get 0 again. With a pool of 4, each shape appears once.
  static int nextPatch = 0;
  // The material set is captured by reference, so what materials() returns must outlive any later
  // use of this factory. The patches and the counter are static and need no capture.
  badPool->addEntry("BadRoad", [&m](World& ww, GameObject& p) {
    GameObject* o = ww.create("BadRoad", &p);
    draw(o, patches[nextPatch++ % 4], {m.patch});
    o->addComponent<RoadBadItem>();
    return o;
  }, 4);
  badPool->prepare();
  bad->addComponent<RoadBad>();

  GameObject* lights = w.create("RoadEffect", &rc);
  lights->transform().setLocalPosition(Vec3(10.6f, 1.1f, 0.0f));
  auto* lightPool = poolOn(lights, "RoadEffect");
  // Static so that the factory can use it without a capture and the six streaks share one mesh.
  static const auto streak = ra::lightStreak();
  lightPool->addEntry("bullet", [&m](World& ww, GameObject& p) {
    GameObject* o = ww.create("bullet", &p);
    draw(o, streak, {m.light});
    o->addComponent<RoadEffectItem>();
    return o;
  }, 6);
  lightPool->prepare();
  lights->addComponent<RoadEffect>();

  w.create("GoldCreater", &rc)->addComponent<GoldCreater>();
}

// The two nodes are looked up independently: a car model that lacks one still gets the component
// for the other, and one with neither is left unchanged.
void addNitro(GameObject& car) {
  if (GameObject* ctrl = car.findDeep("danqiController")) ctrl->addComponent<DanqiController>();
  if (GameObject* fire = car.findDeep("danqi")) fire->addComponent<danqiScaleChange>();
}

}  // namespace scenes
