#include "game/road/road_controller.h"

#include <algorithm>

#include "engine/core/json.h"
#include "engine/core/random.h"
#include "engine/core/time.h"
#include "engine/render/material.h"
#include "engine/render/render_settings.h"
#include "engine/scene/game_object.h"
#include "game/car/car.h"
#include "game/race/car_controller.h"
#include "game/race/game_state.h"
#include "game/race/math_util.h"
#include "game/race/race_hooks.h"
#include "game/road/road.h"
#include "game/road/road_hooks.h"

using S = GameState::State;
using engine::Vec3;
using engine::Vec4;

namespace {
float at(const RoadController::LevelTable& t, int level) {
  return t[static_cast<size_t>(std::clamp(level, 0, RoadController::kMaxLevel))];
}
}  // namespace

void RoadController::start() {
  registerInstance();
  fullAmbientLight = engine::RenderSettings::ambientLight;
  tunnelObject = gameObject().findDeep("Tunnel");
  tunnel_ = tunnelObject ? tunnelObject->getComponent<Tunnel>() : nullptr;
  roadObjects.clear();
  if (auto* road = gameObject().findDeep("Road")) roadObjects.push_back(road);

  // The race controller reaches this controller only through these hooks.
  auto& h = RaceHooks::get();
  h.road.play = [] { if (instance) instance->play(); };
  h.road.retry = [] { if (instance) instance->retry(); };
  h.road.onRecoverEnter = [] { if (instance) instance->onRecoverEnter(); };
}

void RoadController::onDestroy() {
  // Leave no hook behind that would reach a controller of an unloaded scene; another
  // scene's controller may have taken the hooks over meanwhile.
  if (instance != this) return;
  auto& h = RaceHooks::get();
  h.road.play = nullptr;
  h.road.retry = nullptr;
  h.road.onRecoverEnter = nullptr;
}

Road* RoadController::roadAt(int index) const {
  if (index < 0 || index >= static_cast<int>(roadObjects.size()) || !roadObjects[index]) return nullptr;
  return roadObjects[index]->getComponent<Road>();
}

void RoadController::reset() {
  auto& h = RoadHooks::get();

  currentLevel = 0;
  currentLevelDistance = LevelDistanceList[0];
  preLevelDistance = 0.0f;
  distance = 0.0f;
  normalRoadMoveFlag = 0.0f;
  currentLevelNeedDistance = currentLevelDistance + 0.0f;

  distanceToCountGold = distanceToInitGold[0];
  distanceToCountRoadEx = distanceToInitRoadEx[0];
  if (h.hideRoadEx)
    for (int i = 0; i < kRoadExCount; ++i) h.hideRoadEx(i);

  distanceToCountFog = distanceToInitFog[0];
  showFogTimeFlag = kFogWindowSeconds;
  callHook(h.hideFog);
  callHook(h.hideMagnet);

  currentRoadIndex = 0;
  const int n = static_cast<int>(roadObjects.size());
  // Into the list's own storage: a restart allocates nothing once the first run has sized it.
  roadOrders.resize(static_cast<size_t>(n));
  if (!MathUtil::getRandomNums(0, n, n, roadOrders.data())) roadOrders.clear();
  currentRoad = nullptr;
  if (!roadOrders.empty()) {
    hideOther(roadOrders[0]);
    currentRoad = roadAt(roadOrders[0]);
    if (currentRoad) currentRoad->show(Vec3(0.0f, 0.0f, kFirstRoadZ));
  }

  tunnelMoveFlag = 0.0f;
  isInTunnel = false;
  tunnelLength = tunnelLengthCurrentLevelNeed[0];
  flagInTunnel = false;
  flagShowLightOnce = false;

  if (tunnel_) {
    tunnel_->HideChukou();
    tunnel_->HideRukou();
  }
  if (tunnelObject) tunnelObject->setActive(false);

  flagLightToHight = false;
  flagSwitchRoad = false;
  flagLightToLow = false;
  lightValue = 1.0f;
  applyLight(lightValue);

  callHook(h.destroyAllGolds);
  callHook(h.clearRoadDecorations);
}

void RoadController::applyLight(float v) {
  engine::RenderSettings::ambientLight = Vec4(Vec3(fullAmbientLight) * v, fullAmbientLight.a);
  for (engine::Material* m : roadMats)
    if (m) m->color = Vec4(v, v, v, 1.0f);
}

void RoadController::hideOther(int index) {
  for (int i = 0; i < static_cast<int>(roadObjects.size()); ++i)
    if (roadObjects[i]) roadObjects[i]->setActive(i == index);
}

void RoadController::update() {
  const S state = GameState::state;
  if (state == S::UI || state == S::Null) return;
  const float moved = CarController::carSpeed * engine::Time::deltaTime();
  if (state != S::Teaching && state != S::Crash && state != S::Recover) distance += moved;
  if (state != S::Play) return;

  // The fades step per frame, not per second.
  if (flagLightToHight) {
    if (lightValue < 1.0f) {
      lightValue += kFadeUpStep;
    } else {
      flagLightToHight = false;
      lightValue = 1.0f;
    }
    applyLight(lightValue);
  }
  if (flagLightToLow) {
    if (lightValue > kTunnelLight) {
      lightValue -= kFadeDownStep;
    } else {
      flagLightToLow = false;
      lightValue = kTunnelLight;
    }
    applyLight(lightValue);
  }

  fogSchedule(moved);
  goldSchedule(moved);
  roadExSchedule(moved);
  if (isInTunnel)
    tunnelStep(moved);
  else
    openRoadStep(moved);
}

void RoadController::fogSchedule(float moved) {
  if (distanceToCountFog >= 0.0f) {
    distanceToCountFog -= moved;
    return;
  }
  // One roll when the countdown has run out, then a 15-second window without rolls.
  if (showFogTimeFlag == kFogWindowSeconds && MathUtil::isProbalilityTrue(at(fogProbability, currentLevel)))
    callHook(RoadHooks::get().showFog);
  if (showFogTimeFlag >= 0.0f) {
    showFogTimeFlag -= engine::Time::deltaTime();
    if (showFogTimeFlag < 0.0f) {
      showFogTimeFlag = kFogWindowSeconds;
      distanceToCountFog = at(distanceToInitFog, currentLevel);
    }
  }
}

void RoadController::goldSchedule(float moved) {
  if (distanceToCountGold < 0.0f) return;
  distanceToCountGold -= moved;
  if (distanceToCountGold >= 0.0f) return;
  auto& h = RoadHooks::get();
  const int type = engine::Random::shared().range(0, 6);
  callHook(h.createGold, type, Vec3(0.0f, 0.0f, birthPos));
  if (MathUtil::isProbalilityTrue(at(magnetProbability, currentLevel))) callHook(h.InitMagnet, kMagnetZ);
  distanceToCountGold = at(distanceToInitGold, currentLevel);
}

void RoadController::roadExSchedule(float moved) {
  if (distanceToCountRoadEx < 0.0f) return;
  distanceToCountRoadEx -= moved;
  if (distanceToCountRoadEx >= 0.0f) return;
  auto& h = RoadHooks::get();
  if (MathUtil::isProbalilityTrue(at(roadExProbability, currentLevel))) {
    auto& rng = engine::Random::shared();
    const int k = rng.range(0, kRoadExCount);
    const int lane = h.isCanCreateBlock ? h.isCanCreateBlock() : -1;
    const Vec3 startPos(0.0f, 0.0f, kRoadExZ);
    // No lane, or the centre lane: only a strip, never the road block.
    if (lane == -1 || lane == 2) {
      const int j = rng.range(0, 2);
      callHook(h.showRoadEx, j, startPos, lane);
    } else {
      callHook(h.showRoadEx, k, startPos, lane);
    }
  }
  distanceToCountRoadEx = at(distanceToInitRoadEx, currentLevel);
}

void RoadController::carHeadLights(bool on) {
  Car* car = CarController::playerCar();
  if (!car) return;
  auto& h = RoadHooks::get();
  const auto& hook = on ? h.ShowHeadLight : h.HidehHeadLight;
  if (hook)
    hook(*car);
  else if (car->lights_headlights)
    car->lights_headlights->setActive(on);
}

void RoadController::tunnelStep(float moved) {
  auto& h = RoadHooks::get();
  tunnelMoveFlag += moved;
  if (tunnelMoveFlag + kSwitchAhead >= tunnelLength && !flagSwitchRoad) {
    if (auto* t = dynamic_cast<Tunnel*>(currentRoad)) t->showChukou();
    switchRoad(false);
    flagSwitchRoad = true;
  }
  if (tunnelMoveFlag >= tunnelLength) {
    tunnelMoveFlag = 0.0f;
    isInTunnel = false;
    flagSwitchRoad = false;
    // The level has already risen when the next open road was placed.
    tunnelLength = at(tunnelLengthCurrentLevelNeed, currentLevel);
    if (CarController::instance) CarController::instance->shiftUp();
    callHook(h.PlaySpeedUpAnimation);
    callHook(h.onSwitchRoad);
  }
  if (tunnelMoveFlag + kLightsOffAhead >= tunnelLength && flagShowLightOnce) {
    carHeadLights(false);
    flagLightToLow = false;
    flagLightToHight = true;
    callHook(h.HideAiHeadLight);
    flagInTunnel = false;
    flagShowLightOnce = false;
  }
}

void RoadController::openRoadStep(float moved) {
  auto& h = RoadHooks::get();
  normalRoadMoveFlag += moved;
  if (normalRoadMoveFlag + kSwitchAhead >= currentLevelNeedDistance && !flagSwitchRoad) {
    switchRoad(true);
    if (auto* t = dynamic_cast<Tunnel*>(currentRoad)) t->showRukou();
    flagSwitchRoad = true;
  }
  if (normalRoadMoveFlag >= currentLevelNeedDistance) {
    normalRoadMoveFlag = 0.0f;
    isInTunnel = true;
    flagSwitchRoad = false;
  }
  if (normalRoadMoveFlag + kLightsOnAhead >= currentLevelNeedDistance && !flagShowLightOnce) {
    carHeadLights(true);
    flagLightToLow = true;
    flagLightToHight = false;
    callHook(h.ShowAiHeadLight);
    flagInTunnel = true;
    flagShowLightOnce = true;
  }
}

void RoadController::switchRoad(bool isEnterTunnel) {
  const Vec3 next = currentRoad ? currentRoad->getLastAndNextPartPos() : Vec3(0.0f, 0.0f, kFirstRoadZ);
  if (isEnterTunnel) {
    if (currentRoad) currentRoad->hide();
    currentRoad = tunnel_;
    if (currentRoad) currentRoad->show(next);
    return;
  }
  if (currentRoad) currentRoad->hide();
  const int n = static_cast<int>(roadObjects.size());
  if (n > 0 && static_cast<int>(roadOrders.size()) == n) {
    currentRoadIndex = (currentRoadIndex + 1) % n;
    currentRoad = roadAt(roadOrders[static_cast<size_t>(currentRoadIndex)]);
    if (currentRoad) currentRoad->show(next);
  }
  preLevelDistance = currentLevelNeedDistance;
  currentLevel = std::min(currentLevel + 1, kMaxLevel);
  currentLevelDistance += at(LevelDistanceList, currentLevel);
  currentLevelNeedDistance = currentLevelDistance + preLevelDistance;
  resetInitDaoJuFlag();
}

void RoadController::resetInitDaoJuFlag() {
  showFogTimeFlag = kFogWindowSeconds;
  distanceToCountFog = at(distanceToInitFog, currentLevel);
  distanceToCountGold = at(distanceToInitGold, currentLevel);
  distanceToCountRoadEx = at(distanceToInitRoadEx, currentLevel);
}

void RoadController::describe(engine::JsonWriter& out) const {
  out.field("distance", distance)
      .field("currentLevel", currentLevel)
      .field("isInTunnel", isInTunnel)
      .field("flagInTunnel", flagInTunnel)
      .field("lightValue", lightValue);
}
