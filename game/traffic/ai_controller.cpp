/*
 * Keeps the list of traffic cars on the road and acts on them as a group. During play, a physics
 * step lets the spawner work while the list is short enough, and on frames divisible by 100 it
 * looks for five cars, one per lane, close enough to form a wall, and slows one of them. The list
 * holds plain pointers that the pool adds on hand-out and removes on return, so a loop that
 * destroys cars must expect it to shrink.
 */
#include "game/traffic/ai_controller.h"

#include <algorithm>
#include <cmath>

#include "engine/core/json.h"
#include "engine/core/time.h"
#include "engine/scene/game_object.h"
#include "game/car/car.h"
#include "game/car/car_controller.h"
#include "game/shared/game_state.h"
#include "game/shared/lane.h"
#include "game/traffic/ai.h"
#include "game/traffic/npc_pool_controller.h"

AIController::AIController() {
  createdAis.reserve(16);
  for (auto& g : laneGroups_) g.reserve(16);
}

void AIController::awake() {
  registerInstance();
  RoadTraffic::instance = this;
}

void AIController::start() {
  registerInstance();
  RoadTraffic::instance = this;
  aiCreator.init(this);
  reset();
}

void AIController::reset() {
  destoryAllAis();
  if (auto* pool = NPCPoolController::instance) pool->joinInterface();
  // With this and lastAiSpeed at zero, the next batch falls due on the first step in which the
  // player moves forward.
  aiCreator.aiRunFlag = 0.0f;
  aiCreator.lastAiSpeed = 0.0f;
  aiCreator.diffcultyIndex = 0;
}

void AIController::destoryAllAis() {
  // Runs from the back and tests the index again, since the list may shrink while destroy() runs.
  for (size_t i = createdAis.size(); i-- > 0;)
    if (i < createdAis.size()) createdAis[i]->destroy();
}

void AIController::destroyBrokenAis() {
  for (size_t i = createdAis.size(); i-- > 0;) {
    if (i >= createdAis.size()) continue;
    AI* ai = createdAis[i];
    if (!ai->isAlive || ai->flagBehindCrashCar) ai->destroy();
  }
}

void AIController::InSertCreatedAis(AI* ai) {
  if (ai && std::find(createdAis.begin(), createdAis.end(), ai) == createdAis.end()) createdAis.push_back(ai);
}

void AIController::DeSertCreatedAis(AI* ai) {
  auto it = std::find(createdAis.begin(), createdAis.end(), ai);
  if (it != createdAis.end()) createdAis.erase(it);
}

bool AIController::checkAiIsInLane(const AI& ai, int lane) { return ai.claimedLane() == lane; }

// True means too far apart for a wall. The rear of ai1 is measured against the front of ai2, so
// order matters: with lengths of 4, z 60 and 70 give |58 - 72| = 14 and false.
bool AIController::isInAcrossDistance(const AI& ai1, const AI& ai2) {
  const float z1 = ai1.transform().localPosition().z, z2 = ai2.transform().localPosition().z;
  return std::fabs((z1 - ai1.aiLength / 2.0f) - (z2 + ai2.aiLength / 2.0f)) >= 15.0f;
}

void AIController::fixedUpdate() {
  if (GameState::state != GameState::State::Play) return;
  // The count is tested before a batch, so three cars added at seven make ten.
  if (static_cast<int>(createdAis.size()) <= kMaxCars - 1) aiCreator.updateCreateAis();
  if (engine::Time::frameCount() % 100 == 0) checkCanAcross();
}

// Depth-first search: chain[k] takes a car from lane k near chain[k - 1], and if the lanes beyond
// can't be filled the loop overwrites it with the next candidate.
bool AIController::findChain(int k, AI* chain[5]) {
  for (AI* c : createdAis) {
    if (!checkAiIsInLane(*c, k) || c->hasForceSlow) continue;
    if (k > 0 && isInAcrossDistance(*chain[k - 1], *c)) continue;
    chain[k] = c;
    if (k == 4 || findChain(k + 1, chain)) return true;
  }
  return false;
}

void AIController::checkCanAcross() {
  if (createdAis.size() < 5) return;
  AI* chain[5] = {};
  if (!findChain(0, chain)) return;
  if (AI* slow = selectToForceSlow(chain[0], chain[1], chain[2], chain[3], chain[4])) slow->forceSlow();
}

AI* AIController::selectToForceSlow(AI* ai1, AI* ai2, AI* ai3, AI* ai4, AI* ai5) {
  const Car* car = CarController::playerCar();
  const int lane = Lane::inLane(car ? car->transform().position().x : 0.0f);
  AI* a = nullptr;
  AI* b = nullptr;
  switch (lane) {
    case 0: a = ai1; b = ai2; break;
    case 1: a = ai1; b = ai3; break;
    case 2: a = ai2; b = ai4; break;
    case 3: a = ai3; b = ai5; break;
    default: a = ai4; b = ai5; break;
  }
  // Of the two cars chosen around the player's lane, the one further back is slowed.
  return a->transform().localPosition().z < b->transform().localPosition().z ? a : b;
}

void AIController::CheckAllAi(AI* wrecked) {
  if (!wrecked) return;
  const engine::Vec3 w = wrecked->transform().localPosition();
  const Car* car = CarController::playerCar();
  const bool hasCar = car != nullptr;
  const engine::Vec3 p = hasCar ? car->transform().localPosition() : engine::Vec3(0.0f);
  // CheckOtherAIBehindMe must not add or remove list entries, as that would invalidate this loop.
  for (AI* ai : createdAis) {
    const engine::Vec3 a = ai->transform().localPosition();
    const bool behindWreck = a.z <= w.z && std::fabs(a.x - w.x) <= 3.0f;
    const bool behindPlayer = hasCar && a.z <= p.z && std::fabs(a.x - p.x) <= 3.0f;
    if (behindWreck || behindPlayer) ai->CheckOtherAIBehindMe();
  }
}

bool AIController::CheckSafe(const std::vector<AI*>& cars) {
  // A car passes below z 40 or above z 340: z 30 is 160 away from 190, z 45 only 145.
  for (const AI* ai : cars)
    if (!(std::fabs(190.0f - ai->transform().position().z) > 150.0f)) return false;
  return true;
}

int AIController::isCanCreateBlock() {
  int order[Lane::kCount];
  if (!MathUtil::getRandomNums(0, Lane::kCount, Lane::kCount, order)) return -1;
  for (auto& g : laneGroups_) g.clear();
  for (AI* ai : createdAis) {
    const int lane = ai->claimedLane();
    if (lane >= 0 && lane < 5) laneGroups_[lane].push_back(ai);
  }
  // Lanes are tried in random order, and one without cars is skipped, not chosen.
  for (int lane : order)
    if (!laneGroups_[lane].empty() && CheckSafe(laneGroups_[lane])) return lane;
  return -1;
}

void AIController::ShowAiHeadLight() {
  for (AI* ai : createdAis) ai->ShowHeadLight();
}

void AIController::HideAiHeadLight() {
  for (AI* ai : createdAis) ai->HidehHeadLight();
}

void AIController::describe(engine::JsonWriter& out) const {
  out.field("traffic", static_cast<int>(createdAis.size()));
  out.field("diffcultyIndex", aiCreator.diffcultyIndex);
}
