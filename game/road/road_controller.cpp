/*
 * Turns the distance driven each frame into the course: open stretches and tunnels in turn, with
 * coins, magnets, road events and fog along the way. update() computes the units moved once; the
 * schedules count them down, while openRoadStep() and tunnelStep() add them up and call
 * switchRoad() 300 units before a stretch ends. Leaving a tunnel raises currentLevel, which
 * selects the entry read from the level tables. start() has to run before reset(), because reset()
 * shuffles and shows the roads that start() collected.
 */
#include "game/road/road_controller.h"

#include <algorithm>

#include "engine/core/json.h"
#include "engine/core/random.h"
#include "engine/core/time.h"
#include "engine/render/material.h"
#include "engine/render/render_settings.h"
#include "engine/scene/game_object.h"
#include "game/car/car.h"
#include "game/car/car_controller.h"
#include "game/pickups/gold_creater.h"
#include "game/pickups/pool_controllers.h"
#include "game/road/road.h"
#include "game/road/road_ex.h"
#include "game/road/road_ex_dressing.h"
#include "game/road/road_traffic.h"
#include "game/shared/game_state.h"
#include "game/shared/math_util.h"
#include "game/shared/race_interface.h"

using S = GameState::State;
using engine::Vec3;
using engine::Vec4;

namespace {
float at(const RoadController::LevelTable& t, int level) {
  return t[static_cast<size_t>(std::clamp(level, 0, RoadController::kMaxLevel))];
}
}  // namespace

// A bad index, no live controller, no such object or no RoadEx on it gives null. "Rock" has to
// stay last, since roadExSchedule() draws from the first two names when it wants a strip.
RoadEx* RoadController::roadExAt(int index) {
  static constexpr const char* kNames[kRoadExCount] = {"AccelerateRoad", "DecelerateRoad", "Rock"};
  if (!instance || index < 0 || index >= kRoadExCount) return nullptr;
  engine::GameObject* o = instance->gameObject().findDeep(kNames[index]);
  return o ? o->getComponent<RoadEx>() : nullptr;
}

void RoadController::start() {
  registerInstance();
  // Has to be read at full light: applyLight() multiplies this stored value, so an ambient read
  // while dimmed would count as full from then on.
  fullAmbientLight = engine::RenderSettings::ambientLight;
  tunnelObject = gameObject().findDeep("Tunnel");
  tunnel_ = tunnelObject ? tunnelObject->getComponent<Tunnel>() : nullptr;
  roadObjects.clear();
  if (auto* road = gameObject().findDeep("Road")) roadObjects.push_back(road);
}

Road* RoadController::roadAt(int index) const {
  if (index < 0 || index >= static_cast<int>(roadObjects.size()) || !roadObjects[index]) return nullptr;
  return roadObjects[index]->getComponent<Road>();
}

void RoadController::reset() {
  currentLevel = 0;
  currentLevelDistance = LevelDistanceList[0];
  preLevelDistance = 0.0f;
  distance = 0.0f;
  normalRoadMoveFlag = 0.0f;
  currentLevelNeedDistance = currentLevelDistance + 0.0f;

  distanceToCountGold = distanceToInitGold[0];
  distanceToCountRoadEx = distanceToInitRoadEx[0];
  // hide() does nothing for an event that is not shown. The one on the road gives up currentRoadEx
  // and its lane, so the new run's first event is not refused.
  for (int i = 0; i < kRoadExCount; ++i)
    if (RoadEx* e = roadExAt(i)) e->hide();

  distanceToCountFog = distanceToInitFog[0];
  showFogTimeFlag = kFogWindowSeconds;
  if (RaceInterface::instance) RaceInterface::instance->hideFog();
  if (RaceInterface::instance) RaceInterface::instance->hideMagnet();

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

  // Both fades are cancelled and full light is applied at once, so a run restarted inside a tunnel
  // does not begin dimmed.
  flagLightToHight = false;
  flagSwitchRoad = false;
  flagLightToLow = false;
  lightValue = 1.0f;
  applyLight(lightValue);

  if (GoldCreater::instance) GoldCreater::instance->destroyAllGolds();
  // The bad-road patches and running lights go back to their pools.
  if (RoadBad::instance) RoadBad::instance->retry();
  if (RoadEffect::instance) RoadEffect::instance->retry();
}

// Scales the stored full ambient, not the current one, so the repeated calls of a fade do not
// compound. The ambient's alpha is left as it was.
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
    // From 0.7 the way up takes about 30 frames, and the way down from 1 about 100. A step may
    // pass its limit; the next frame sets the exact value and clears the flag.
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

  // The schedules run before the stretch step, so when that step leaves a tunnel, its restart of
  // their countdowns is the last word for this frame.
  fogSchedule(moved);
  goldSchedule(moved);
  roadExSchedule(moved);
  if (isInTunnel)
    tunnelStep(moved);
  else
    openRoadStep(moved);
}

void RoadController::fogSchedule(float moved) {
  // Distance is counted first, then time. At level 2, 2300 units pass, one roll at 0.30 follows,
  // and 15 seconds later the countdown starts again at 2300.
  if (distanceToCountFog >= 0.0f) {
    distanceToCountFog -= moved;
    return;
  }
  // One roll when the countdown has run out, then a 15-second window without rolls.
  if (showFogTimeFlag == kFogWindowSeconds && MathUtil::isProbalilityTrue(at(fogProbability, currentLevel)))
    if (RaceInterface::instance) RaceInterface::instance->showFog();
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
  // Coins come on the first frame below 0, not at 0: from 200 at 0.5 a frame, that is frame 401.
  // The overshoot is dropped when the countdown restarts.
  if (distanceToCountGold >= 0.0f) return;
  const int type = engine::Random::shared().range(0, 6);
  if (GoldCreater::instance) GoldCreater::instance->createGold(type, Vec3(0.0f, 0.0f, birthPos));
  if (MathUtil::isProbalilityTrue(at(magnetProbability, currentLevel)))
    if (MagnetPoolController::instance) MagnetPoolController::instance->InitEffect(kMagnetZ);
  distanceToCountGold = at(distanceToInitGold, currentLevel);
}

void RoadController::roadExSchedule(float moved) {
  if (distanceToCountRoadEx < 0.0f) return;
  distanceToCountRoadEx -= moved;
  if (distanceToCountRoadEx >= 0.0f) return;
  if (MathUtil::isProbalilityTrue(at(roadExProbability, currentLevel))) {
    auto& rng = engine::Random::shared();
    const int k = rng.range(0, kRoadExCount);
    const int lane = RoadTraffic::instance ? RoadTraffic::instance->isCanCreateBlock() : -1;
    const Vec3 startPos(0.0f, 0.0f, kRoadExZ);
    // No lane, or the centre lane: only a strip, never the road block.
    if (lane == -1 || lane == 2) {
      const int j = rng.range(0, 2);
      if (RoadEx* e = roadExAt(j)) e->show(startPos, lane);
    } else {
      // Only lanes 0, 1, 3 and 4 get here, the ones the road block has a barrier for. If show()
      // refuses, the event is dropped, not queued.
      if (RoadEx* e = roadExAt(k)) e->show(startPos, lane);
    }
  }
  distanceToCountRoadEx = at(distanceToInitRoadEx, currentLevel);
}

void RoadController::carHeadLights(bool on) {
  Car* car = CarController::playerCar();
  if (!car) return;
  if (on) car->ShowHeadLight();
  else car->HidehHeadLight();
}

// With a length of 780, the next road is placed at 480, the lights go off at 730 and the tunnel
// ends at 780.
void RoadController::tunnelStep(float moved) {
  tunnelMoveFlag += moved;
  if (tunnelMoveFlag + kSwitchAhead >= tunnelLength && !flagSwitchRoad) {
    // The exit is shown before switchRoad() replaces currentRoad; openRoadStep() does it the other
    // way round, because there the tunnel becomes current only through the switch.
    if (auto* t = dynamic_cast<Tunnel*>(currentRoad)) t->showChukou();
    switchRoad(false);
    // Without this flag, each frame of the remaining 300 units would place another road and raise
    // the level again.
    flagSwitchRoad = true;
  }
  if (tunnelMoveFlag >= tunnelLength) {
    tunnelMoveFlag = 0.0f;
    isInTunnel = false;
    flagSwitchRoad = false;
    // The level has already risen when the next open road was placed.
    tunnelLength = at(tunnelLengthCurrentLevelNeed, currentLevel);
    if (CarController::instance) CarController::instance->shiftUp();
    if (RaceInterface::instance) RaceInterface::instance->PlaySpeedUpAnimation();
    if (RoadTraffic::instance) RoadTraffic::instance->onSwitchRoad();
  }
  if (tunnelMoveFlag + kLightsOffAhead >= tunnelLength && flagShowLightOnce) {
    carHeadLights(false);
    flagLightToLow = false;
    flagLightToHight = true;
    if (RoadTraffic::instance) RoadTraffic::instance->HideAiHeadLight();
    flagInTunnel = false;
    flagShowLightOnce = false;
  }
}

void RoadController::openRoadStep(float moved) {
  normalRoadMoveFlag += moved;
  // In the first stretch of 900, the tunnel is placed at 600, the lights come on at 800 and the
  // stretch ends at 900.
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
    if (RoadTraffic::instance) RoadTraffic::instance->ShowAiHeadLight();
    flagInTunnel = true;
    flagShowLightOnce = true;
  }
}

void RoadController::switchRoad(bool isEnterTunnel) {
  // Read before currentRoad changes, since the new piece continues from the far end of the old
  // one.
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
    // Walks the shuffled order and wraps round. With a single road, (0 + 1) % 1 is 0, so that road
    // returns after each tunnel.
    currentRoadIndex = (currentRoadIndex + 1) % n;
    currentRoad = roadAt(roadOrders[static_cast<size_t>(currentRoadIndex)]);
    if (currentRoad) currentRoad->show(next);
  }
  // An open stretch is the running sum of level distances plus the whole stretch before it: 900,
  // then (900 + 500) + 900 = 2300, then (1400 + 500) + 2300 = 4200. tunnelLength is left alone
  // here, because tunnelStep() still measures the current tunnel with it.
  preLevelDistance = currentLevelNeedDistance;
  currentLevel = std::min(currentLevel + 1, kMaxLevel);
  currentLevelDistance += at(LevelDistanceList, currentLevel);
  currentLevelNeedDistance = currentLevelDistance + preLevelDistance;
  resetInitDaoJuFlag();
}

// Has to follow the rise of currentLevel, so that the new level's distances apply. A running fog
// window is cut short.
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
