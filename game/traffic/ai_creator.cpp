/*
 * Decides when traffic appears and sets up each new car. A countdown of distance, backed by one of
 * time, triggers a batch, whose size is drawn from tables indexed by difficulty. Each car is then
 * taken from the pool in a style not yet out, given a lane, position, speed and steering plan, and
 * reset last, once those are set. The registry's list is the shared state: it shows which styles
 * are taken and how far ahead the traffic reaches. init() must run before the first batch, because
 * it fills the distance ranges.
 */
#include "game/traffic/ai_creator.h"

#include <algorithm>

#include "engine/core/random.h"
#include "engine/core/time.h"
#include "engine/scene/game_object.h"
#include "game/car/car_controller.h"
#include "game/shared/lane.h"
#include "game/traffic/ai_controller.h"
#include "game/traffic/npc_pool_controller.h"

namespace {
engine::Random& rng() { return engine::Random::shared(); }
}  // namespace

int AiCreator::row() const { return std::clamp(diffcultyIndex, 0, diffcultyCount - 1); }

void AiCreator::init(AIController* ctrl) {
  aiCtrl = ctrl;
  createDistanceRanges = {Pair(15, 20), Pair(20, 25), Pair(25, 30), Pair(30, 35), Pair(30, 40), Pair(30, 40), Pair(30, 40)};
  batch_.reserve(3);
  lanes_.reserve(Lane::kCount);
  aiRunFlag = getCreateDistance();
}

void AiCreator::reset() {
  aiRunFlag = 0.0f;
  lastAiSpeed = 0.0f;
  diffcultyIndex = 0;
}

void AiCreator::onSwitchRoad() {
  // The index stops at 6, the last row of the tables.
  if (diffcultyIndex <= 5) ++diffcultyIndex;
}

float AiCreator::getCreateDistance() const {
  const Pair r = createDistanceRanges[static_cast<size_t>(row())];
  return static_cast<float>(rng().range(r.first, r.second));
}

float AiCreator::getSpeed(int aiTypeIndex) {
  return aiTypeIndex >= 0 && aiTypeIndex < 3 ? aiSpeeds[aiTypeIndex] : 0.0f;
}

AI::SteeringType AiCreator::getSteeringType() const {
  if (!MathUtil::isProbalilityTrue(steeringProbability[static_cast<size_t>(row())])) return AI::SteeringType::Null;
  switch (rng().range(0, 3)) {
    case 0: return AI::SteeringType::Left;
    case 1: return AI::SteeringType::Right;
    default: return AI::SteeringType::Intelligence;
  }
}

bool AiCreator::CheckCreatedAi(int aiStyle) const {
  if (!aiCtrl) return false;
  for (const AI* ai : aiCtrl->createdAis)
    if (ai->aiStyle == aiStyle) return true;
  return false;
}

// Places a new car 30 beyond the farthest live one, but never before birthLine: a farthest z of 40
// gives 70, and 10 gives 50. Cars of the same batch count too, so after one at 70 the next goes to
// 100.
float AiCreator::CurrentFurtherCar(const std::vector<AI*>& /*batch*/, int /*currentLane*/) const {
  // The batch's cars are live already, so the registry's list holds them too.
  float farthest = birthLine - 30.0f;
  bool any = false;
  if (aiCtrl)
    for (const AI* ai : aiCtrl->createdAis) {
      const float z = ai->transform().position().z;
      farthest = any ? std::max(farthest, z) : z;
      any = true;
    }
  return any ? std::max(farthest + 30.0f, birthLine) : birthLine;
}

void AiCreator::updateCreateAis() {
  const float dt = engine::Time::fixedDeltaTime();
  // Counts down the ground the player gains on the last batch: gaining 20 a second, a distance of
  // 15 lasts 0.75 seconds. A slower player makes it grow, and then timeFlag brings the batch after
  // five seconds.
  aiRunFlag -= (CarController::carSpeed - lastAiSpeed) * dt;
  timeFlag -= dt;
  if (!(aiRunFlag < 0.0f) && !(timeFlag < 0.0f)) return;
  aiRunFlag = getCreateDistance();
  timeFlag = maxTimeToCreate;
  // The two tables hold cumulative limits. In row 3 (60 and 90), a draw below 60 makes one car, 60
  // to 89 two, and the rest three; rows 0 to 2 never make three.
  const int d = rng().range(0, 100);
  if (d < createAmountsFlag_One[static_cast<size_t>(row())]) createOne();
  else if (d < createAmountsFlag_Two[static_cast<size_t>(row())]) createTwo();
  else createThree();
}

AI* AiCreator::createAiObject(int aiStyle, const std::vector<AI*>& batch) {
  // Every style can be out once at a time and at most eight cars live, so a free style
  // is always found; the bound only guards a pool that lost its cars.
  for (int attempt = 0; attempt < 10000; ++attempt) {
    bool taken = std::any_of(batch.begin(), batch.end(), [&](const AI* a) { return a->aiStyle == aiStyle; });
    if (!taken) taken = CheckCreatedAi(aiStyle);
    if (taken) {
      aiStyle = rng().range(0, kStyleCount);
      continue;
    }
    NPCPoolController* pool = NPCPoolController::instance;
    engine::GameObject* car = pool ? pool->InitEffect(aiStyle) : nullptr;
    AI* ai = car ? car->getComponent<AI>() : nullptr;
    if (!ai) return nullptr;
    // Later draws find this style taken by reading this field, so it must match the pool index
    // used.
    ai->aiStyle = aiStyle;
    return ai;
  }
  return nullptr;
}

void AiCreator::place(AI& ai, int lane, const std::vector<AI*>& batch) {
  // The new car is already in the registry's list at its parked spot, z -30, so it doesn't push
  // its own position forward.
  const float z = CurrentFurtherCar(batch, lane);
  ai.transform().setLocalPosition(engine::Vec3(Lane::convertToXpos(lane), 0.1f, z));
  ai.laneType = lane;
  ai.aiSpeed = getSpeed(static_cast<int>(ai.type));
  ai.steeringType = getSteeringType();
}

void AiCreator::createOne() {
  createType = type_Create_One;
  batch_.clear();
  AI* ai = createAiObject(rng().range(0, kStyleCount), batch_);
  if (!ai) return;
  lanes_.clear();
  for (int l = 0; l < Lane::kCount; ++l)
    if (l != limitLane) lanes_.push_back(l);
  const int lane = lanes_[static_cast<size_t>(rng().range(0, static_cast<int>(lanes_.size())))];
  place(*ai, lane, batch_);
  lastAiSpeed = ai->aiSpeed;
  ai->topSpeed = ai->aiSpeed;
  batch_.push_back(ai);
  ai->reset();
}

void AiCreator::createSideBySide(int n) {
  createType = n;
  batch_.clear();
  lanes_.clear();
  for (int l = 0; l < Lane::kCount; ++l)
    if (l != limitLane) lanes_.push_back(l);
  int style = 0;
  for (int k = 0; k < n && !lanes_.empty(); ++k) {
    // The offset of 1 to 33 avoids the previous draw: after 33 it yields 0 to 32. createAiObject
    // may still redraw its own copy, so its check remains needed.
    style = k == 0 ? rng().range(0, kStyleCount) : rng().range(style + 1, style + kStyleCount) % kStyleCount;
    AI* ai = createAiObject(style, batch_);
    if (!ai) return;
    const size_t pick = static_cast<size_t>(rng().range(0, static_cast<int>(lanes_.size())));
    const int lane = lanes_[pick];
    lanes_.erase(lanes_.begin() + static_cast<std::ptrdiff_t>(pick));
    place(*ai, lane, batch_);
    // The fastest car of the batch sets the speed the distance countdown works against.
    if (k == 0) lastAiSpeed = ai->aiSpeed;
    else lastAiSpeed = std::max(lastAiSpeed, ai->aiSpeed);
    ai->topSpeed = ai->aiSpeed;
    batch_.push_back(ai);
    ai->reset();
  }
}
