/*
 * Builds complete traffic cars, the crash and brake effects, the pools that hold them and the
 * clips that steer or recover a car. buildTrafficPools gives each pool its builder callbacks,
 * prepares it and then adds its controller; the traffic pool's callbacks lead to buildTrafficCar,
 * one entry per style. The clips do not move an object themselves: they write a number into the AI
 * or Car component of the animated object. Each clip is built once and shared by the cars that use
 * it.
 */
#include "game/scenes/traffic_data.h"

#include <cmath>
#include <string>

#include "engine/anim/animation.h"
#include "engine/audio/audio_source.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/pool/pool.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_builders.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_system.h"
#include "engine/scene/game_object.h"
#include "engine/scene/world.h"
#include "game/art/sounds.h"
#include "game/art/traffic_cars.h"
#include "game/camera/camera_mode.h"
#include "game/car/car.h"
#include "game/car/car_brake_effect_controller.h"
#include "game/car/car_controller.h"
#include "game/car/player_car_head_lights.h"
#include "game/pickups/car_hit_effect_controller.h"
#include "game/road/road_ex.h"
#include "game/shared/lane.h"
#include "game/traffic/ai.h"
#include "game/traffic/ai_controller.h"
#include "game/traffic/npc_pool_controller.h"
#include "game/traffic/traffic_accessories.h"
#include "game/ui/race/ui_controller.h"

using engine::GameObject;
using engine::Vec3;
using engine::Vec4;

namespace scenes {

namespace {

constexpr int kPoliceStyle = 12;
constexpr int kAmbulanceStyle = 23;
// Indexed by the model's size class, which must therefore stay within 0 to 2.
constexpr float kMassBySize[3] = {1.0f, 1.5f, 3.0f};

// An eased 0 -> `to` over `seconds`: flat at both ends.
engine::Curve easedRamp(float seconds, float from, float to) {
  engine::Curve c;
  c.addKey(0.0f, from, 0.0f, 0.0f);
  c.addKey(seconds, to, 0.0f, 0.0f);
  return c;
}

// The single track eases a sideways offset of one lane width, negative for left. With a lane of
// 3.9, the right-hand clip gives 0 at the start, 1.95 at half a second and 3.9 at one second.
std::shared_ptr<const engine::AnimationClip> makeMoveClip(bool right) {
  auto clip = std::make_shared<engine::AnimationClip>();
  clip->name = right ? "Move_right" : "Move_left";
  clip->length = kMoveClipSeconds;
  clip->tracks.push_back({easedRamp(kMoveClipSeconds, 0.0f, right ? Lane::kWidth : -Lane::kWidth),
                          [](GameObject& o, float v) {
                            // The component is looked up on whichever object plays the clip, so
                            // one clip can serve every car; an object without an AI is left alone.
                            if (auto* ai = o.getComponent<AI>()) ai->steeringVariable = v;
                          }});
  return clip;
}

GameObject* buildCarHit(engine::World& w, GameObject& parent) {
  GameObject* fx = w.create("CarHit", &parent);
  // A bright star of crossed blades, seen from any side, and a burst of sparks.
  auto star = std::make_shared<engine::Mesh>("CarHitStar");
  engine::meshes::MeshBuilder mb(*star);
  constexpr int kBlades = 6;
  for (int i = 0; i < kBlades; ++i) {
    // Each blade runs through the centre to both sides, so half a turn is enough: six blades stand
    // 30 degrees apart and give twelve points.
    const float a = 3.14159265f * static_cast<float>(i) / kBlades;
    const Vec3 d(std::cos(a), std::sin(a), 0.0f);
    // A right angle to d, scaled to the blade's half width. For the first blade d is (1, 0) and
    // side is (0, 0.18), so the corners are (-1.3, 0), (0, -0.18), (1.3, 0) and (0, 0.18): a thin
    // diamond.
    const Vec3 side(-d.y * 0.18f, d.x * 0.18f, 0.0f);
    for (float depth : {-0.05f, 0.05f})
      mb.quad(-d * 1.3f + Vec3(0, 0, depth), -side + Vec3(0, 0, depth), d * 1.3f + Vec3(0, 0, depth), side + Vec3(0, 0, depth),
              Vec4(1.0f, 0.85f, 0.35f, 1.0f), Vec3(0, 0, depth < 0 ? -1.0f : 1.0f));
  }
  star->recalculateBounds();
  GameObject* flash = w.create("flash", fx);
  auto* r = flash->addComponent<engine::MeshRenderer>();
  r->mesh = star;
  auto mat = std::make_shared<engine::Material>("CarHit", Vec4(1.0f, 0.9f, 0.6f, 1.0f));
  mat->lit = false;
  mat->transparent = true;
  mat->additive = true;
  // The front and back quads list their corners in the same order, so they face the same way;
  // drawing both sides keeps the star visible from behind too.
  mat->doubleSided = true;
  r->materials = {mat};
  auto* sparks = w.create("sparks", fx)->addComponent<engine::ParticleSystem>();
  // With no loop, no start on awake and a rate of zero, no sparks come out on their own; a burst
  // has to be asked for.
  sparks->loop = false;
  sparks->playOnAwake = false;
  sparks->rateOverTime = 0.0f;
  sparks->startLifetime = 0.6f;
  sparks->startSpeed = 9.0f;
  sparks->startSize = 0.35f;
  sparks->endSizeScale = 0.2f;
  sparks->coneAngle = 80.0f;
  sparks->gravityModifier = 1.2f;
  sparks->startColor = Vec4(1.0f, 0.75f, 0.25f, 1.0f);
  sparks->maxParticles = 32;
  sparks->emit(0);  // its particle storage is made now, at load, not at the first crash
  return fx;
}

GameObject* buildWheelSlip(engine::World& w, GameObject& parent) {
  GameObject* fx = w.create("WheelSlip_Prefab", &parent);
  // A dark rubber streak just above the road and the strips; turned round (0, 180, 0) it
  // trails behind the wheel. Opaque: over a strip a blended streak is lost.
  auto mesh = std::make_shared<engine::Mesh>("WheelSlip");
  engine::meshes::MeshBuilder mb(*mesh);
  // The streak starts at the object's origin and runs 2.8 along +z, so the origin marks the
  // wheel's end. After the half turn it covers z from 0 to -2.8, behind the wheel.
  mb.quad({-0.13f, 0.07f, 0.0f}, {0.13f, 0.07f, 0.0f}, {0.13f, 0.07f, 2.8f}, {-0.13f, 0.07f, 2.8f}, Vec4(0.09f, 0.09f, 0.1f, 1.0f),
          {0, 1, 0});
  mesh->recalculateBounds();
  auto* r = fx->addComponent<engine::MeshRenderer>();
  r->mesh = mesh;
  auto mat = std::make_shared<engine::Material>("WheelSlip", Vec4(1.0f));
  mat->lit = false;
  r->materials = {mat};
  return fx;
}

// The fade drives its renderer's own material: made here, at load, not at the first tunnel.
void addHeadLightFade(GameObject& beams) {
  if (auto* r = beams.getComponent<engine::MeshRenderer>()) r->material();
  beams.addComponent<PlayerCarHeadLights>();
}

// Returns the pool still empty: the caller adds its entries, calls prepare() and only then
// attaches the controller. The object and the pool share one name.
GameObject* poolObject(engine::World& w, GameObject& root, const char* name) {
  GameObject* o = w.create(name, &root);
  o->addComponent<engine::SpawnPool>()->poolName = name;
  return o;
}

}  // namespace

std::shared_ptr<const engine::AnimationClip> moveClip(bool right) {
  // Both clips are made on the first call, whichever side is asked for, and every car then shares
  // them. They are const because a change would reach all of those cars.
  static const auto left = makeMoveClip(false), rightClip = makeMoveClip(true);
  return right ? rightClip : left;
}

std::shared_ptr<const engine::AnimationClip> recoverClip() {
  static const std::shared_ptr<const engine::AnimationClip> clip = [] {
    auto c = std::make_shared<engine::AnimationClip>();
    c->name = "car_Recover";
    c->length = kRecoverClipSeconds;
    // The put-back depth of -10 lies behind or below every framing's view: the car waits
    // there while the put-back's flash covers the screen, then shows at once just short of
    // its resting place and eases into it. Gliding up from -10 would carry it under the
    // camera, filling the bottom of the picture on the way.
    engine::Curve z;
    z.addKey(0.0f, -10.0f);
    z.addKey(kRecoverHiddenSeconds, -10.0f);
    // A second key at the same time makes the step from -10 to -1.5. Without it the value would
    // slide from -10 up to 0 over the remaining 1.15 s, which is the glide to be avoided.
    z.addKey(kRecoverHiddenSeconds, -kRecoverSettleDepth);
    z.addKey(kRecoverClipSeconds, 0.0f);
    c->tracks.push_back({z, [](GameObject& o, float v) {
                           if (auto* car = o.getComponent<Car>()) car->recover_Zoffset = v;
                         }});
    return c;
  }();
  return clip;
}

GameObject* buildTrafficCar(engine::World& w, int style, GameObject& parent, bool withSounds) {
  GameObject* car = buildTrafficModel(w, style, &parent);
  // Leaves before the style is used for the info, size and mass lookups below, so a style without
  // a model yields null.
  if (!car) return nullptr;
  const TrafficModelInfo& info = trafficModelInfo(style);
  const Vec3 size = trafficModelSize(style);
  car->tag = "AI";
  car->layer = kTrafficLayer;
  auto* box = car->addComponent<engine::BoxCollider>();
  // The model stands on its origin, so the box is raised by half its height: a car 1.6 high gets
  // its centre at 0.8 and a box from 0 to 1.6.
  box->setCenter(Vec3(0.0f, size.y * 0.5f, 0.0f));
  box->setSize(Vec3(size.x, size.y, size.z));
  auto* body = car->addComponent<engine::Rigidbody>();
  body->setUseGravity(false);
  body->setMass(kMassBySize[info.size]);
  body->setDrag(2.0f);
  // Only movement along z stays free for the physics. A push can shove the car along the road but
  // cannot turn it, lift it or knock it out of its lane; sideways movement comes from the
  // steering.
  body->setConstraints(engine::FreezePositionX | engine::FreezePositionY | engine::FreezeRotation);
  auto* anim = car->addComponent<engine::Animation>();
  anim->addClip(moveClip(false));
  anim->addClip(moveClip(true));
  auto* ai = car->addComponent<AI>();
  // The size class is cast straight to the enum, so the values of Ai_Type have to keep the same
  // order as the sizes.
  ai->type = static_cast<AI::Ai_Type>(info.size);
  ai->aiStyle = style;
  if (auto* beams = car->findDeep("lights_headlights")) addHeadLightFade(*beams);

  // Without sounds, gameSounds() is not called at all. The audio sources and behaviours are still
  // added, just with no clip set.
  const GameSounds* sounds = withSounds ? &gameSounds() : nullptr;
  auto* horn = car->addComponent<engine::AudioSource>();
  horn->setVolume(0.35f);
  if (sounds) horn->setClip(sounds->horn);
  car->addComponent<Car_ChangeRodeLaba>();
  if (style == kPoliceStyle) car->addComponent<Car_police>();
  if (style == kAmbulanceStyle) {
    // The siren gets a child object with its own source, so that its clip and volume stay apart
    // from the horn's on the car.
    GameObject* siren = w.create("siren", car);
    auto* src = siren->addComponent<engine::AudioSource>();
    src->setVolume(0.3f);
    if (sounds) src->setClip(sounds->ambulanceSiren);
    siren->addComponent<Car_120>();
  }
  return car;
}

void buildTrafficPools(engine::World& w, GameObject& root, bool withSounds) {
  GameObject* npc = poolObject(w, root, NPCPoolController::kPoolName);
  auto* pool = npc->getComponent<engine::SpawnPool>();
  for (int style = 0; style < kTrafficModels; ++style) {
    char name[16];
    std::snprintf(name, sizeof name, "NPC_%02d", style);
    // The style is captured by value because the callback is used after this turn of the loop has
    // ended; style 7, for example, stays tied to the entry "NPC_07".
    pool->addEntry(name, [style, withSounds](engine::World& world, GameObject& parent) {
      return buildTrafficCar(world, style, parent, withSounds);
    }, 1);
  }
  pool->prepare();
  npc->addComponent<NPCPoolController>();

  GameObject* hit = poolObject(w, root, "CarHitPool");
  hit->getComponent<engine::SpawnPool>()->addEntry(CarHitEffectController::kEntry, buildCarHit, 4);
  hit->getComponent<engine::SpawnPool>()->prepare();
  hit->addComponent<CarHitEffectController>();

  GameObject* slip = poolObject(w, root, "WheelSlipPool");
  slip->getComponent<engine::SpawnPool>()->addEntry(CarBrakeEffectController::kEntry, buildWheelSlip, 4);
  slip->getComponent<engine::SpawnPool>()->prepare();
  slip->addComponent<CarBrakeEffectController>();
}

GameObject* buildTrafficRegistry(engine::World& w) {
  GameObject* o = w.create("AIController");
  o->addComponent<AIController>();
  return o;
}

void addPlayerCarContactParts(GameObject& car) {
  auto* anim = car.getComponent<engine::Animation>();
  // Reuses an Animation the model already has, so the recovery clip joins its other clips instead
  // of landing on a second component. The head-light check below likewise prevents a second fade
  // on the same beams.
  if (!anim) anim = car.addComponent<engine::Animation>();
  anim->addClip(recoverClip());
  if (auto* beams = car.findDeep("lights_headlights"))
    if (!beams->getComponent<PlayerCarHeadLights>()) addHeadLightFade(*beams);
}


}  // namespace scenes
