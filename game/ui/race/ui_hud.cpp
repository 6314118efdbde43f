// The race interface's heads-up display: distance, score and shown speed, the run's coins
// rolling up, the new-best banner, lives, the speed-up banner at a tunnel exit and the
// feedback for an overtaken car.
#include "game/ui/race/ui_controller.h"

#include <algorithm>

#include "engine/anim/animation.h"
#include "engine/core/time.h"
#include "engine/ui/widgets.h"
#include "game/audio/audio_controller.h"
#include "game/car/car.h"
#include "game/car/car_controller.h"
#include "game/data/game_date.h"
#include "game/road/road_controller.h"
#include "game/ui/race/hud_text.h"
#include "game/ui/race/ui_blood.h"
#include "game/ui/race/ui_controller_parts.h"

using namespace ui_controller_parts;

// ============================================================== per-frame readouts

void UIController::stepDistance() {
  auto* road = RoadController::instance;
  // Below a distance of 1 the label keeps the text it has.
  if (!road || road->distance < 1.0f || !currentKm) return;
  char buf[hud_text::kBufferSize];
  hud_text::assign(currentKm->text, buf, hud_text::formatDistance(buf, road->distance));
}

// The shown number follows goldGetCount by at most one coin per call: from 3 towards 5 it shows 4,
// then 5. A count of zero or less resets both numbers at once instead of rolling down.
void UIController::stepCoins() {
  const float count = static_cast<float>(goldGetCount);
  if (goldGetCountPre < count) {
    if (goldAddAniamiton) goldAddAniamiton->play();
    goldGetCountPre = std::min(goldGetCountPre + 1.0f, count);
  } else if (goldGetCount <= 0) {
    goldGetCount = 0;
    goldGetCountPre = 0.0f;
  } else {
    // Equal values come here too: at 5 against 5, max(4, 5) stays 5, so the shown count rests.
    goldGetCountPre = std::max(goldGetCountPre - 1.0f, count);
  }
  setInt(goldCountShowLabel, static_cast<int64_t>(goldGetCountPre));
}

// Setting animationPlayOnce closes the check in stepNewBest and the one in updateScore, so
// whichever of the two is met first plays the banner and the other stays quiet.
void UIController::playNewBest(bool withSound) {
  if (newBestAnimation) {
    newBestAnimation->setSpeed(kClipNewBest, 1.0f);
    newBestAnimation->play();
  }
  if (withSound) playClip(AudioName::eatDaoJu);
  animationPlayOnce = true;
}

void UIController::stepNewBest() {
  if (!animationPlayOnce && goldGetCount > GameDate::bestScore) playNewBest(true);
}

// Rolls preToTalGoldCount towards the stored total in equal steps, with the coin sound running. A
// gap of 250 gives steps of 2.5 and so about 100 calls; a gap of 40 gives steps of 1.
void UIController::stepGoldRoll() {
  const float target = static_cast<float>(GameDate::goldAmounts);
  float& p = preToTalGoldCount;
  // Arrival is tested on the call after the last step, and an overshoot is cut back to the target
  // here. A target that drops below p during an upward roll also counts as reached, so the number
  // jumps to it rather than rolling back.
  if (flagCalculateStepOnce && ((flagGoldCountToUp && p >= target) || (flagGoldCountToDown && p <= target))) {
    p = target;
    stopClip(AudioName::getGold);
    flagCalculateStepOnce = flagGoldCountToUp = flagGoldCountToDown = false;
  }
  auto fixStep = [this](float diff) {
    // The step is fixed once per roll. Working it out again from the shrinking gap would slow the
    // roll as it nears the target.
    if (flagCalculateStepOnce) return;
    goldCountChangeStep = diff > 100.0f ? diff / 100.0f : 1.0f;
    flagCalculateStepOnce = true;
  };
  if (p < target) {
    if (flagGoldCountToDown && !flagGoldCountToUp) return;
    flagGoldCountToUp = true;
    fixStep(target - p);
    p += goldCountChangeStep;
    playClip(AudioName::getGold);
  } else if (p > target) {
    if (flagGoldCountToUp && !flagGoldCountToDown) return;
    flagGoldCountToDown = true;
    fixStep(p - target);
    p -= goldCountChangeStep;
    playClip(AudioName::getGold);
  }
}

// ============================================================== HUD operations

void UIController::UpdateLife() {
  if (ui_blood) ui_blood->updateBlood(carCtrl ? carCtrl->currentCar : CarController::playerCar());
}

void UIController::PlaySpeedUpAnimation() {
  show(speedUpObj);
  if (speedUpObjAnimation) speedUpObjAnimation->play();
  playClip(AudioName::switchSpeed);
}

void UIController::StopSpeedUpAnimation() {
  if (speedUpObjAnimation) speedUpObjAnimation->stop();
  hide(speedUpObj);
}

// While a shift runs, each call moves the shown band by the frame's share of the gap between two
// levels: a gap of 20 at a frame time of 0.02 adds 0.4, so the whole gap takes one second. The
// call with isOver adds nothing and leaves the band to setBandToLevel.
void UIController::onShiftUp(bool isOver) {
  const int level = RoadController::currentLevel;
  if (isOver) {
    setBandToLevel();
    return;
  }
  // The entry at level - 1 is read as well, so level 0 has no gap to cross.
  if (level < 1 || level >= 15) return;
  const float dt = engine::Time::deltaTime();
  currentLevelShowBaseSpeed += dt * static_cast<float>(showBaseSpeedList[level] - showBaseSpeedList[level - 1]);
  currentLevelShowTopSpeed += dt * static_cast<float>(showTopSpeedList[level] - showTopSpeedList[level - 1]);
}

// Maps the car's real speed onto the shown band. With a real band of 20 to 40 and a shown one of
// 100 to 200, a speed of 30 shows 150, and 10, below the base, shows 50. A speed above the top
// goes on past the shown top in the same proportion.
void UIController::updateShowSpeed() {
  Car* car = carCtrl ? carCtrl->currentCar : nullptr;
  if (!car) return;
  const float v = CarController::carSpeed;
  const float b = car->currentBaseSpeed, t = car->currentTopSpeed;
  const float lo = currentLevelShowBaseSpeed, hi = currentLevelShowTopSpeed;
  // The t > b test keeps the division from a zero width; a band without width shows its lower end.
  if (v >= b && t > b) showSpeedf = lo + (v - b) / (t - b) * (hi - lo);
  else if (v >= b) showSpeedf = lo;
  else showSpeedf = b > 0.0f ? v / b * lo : 0.0f;
}

// Scores the distance covered since the last call, weighted by how far showSpeedf stands above the
// band's base. At 20 above, the factor is 3, so 10 units of distance with accelerateRoadDouble at
// 1 add 10 * 3 * 1.5 / 5 = 9.
void UIController::updateScore() {
  auto* road = RoadController::instance;
  if (!road) return;
  const float d = road->distance;
  const float a = std::clamp((showSpeedf - currentLevelShowBaseSpeed) / 10.0f + 1.0f, 1.0f, 5.0f);
  score += accelerateRoadDouble * ((d - preDistance) * a * 1.5f / 5.0f);
  // Moved up on each call so that no stretch of road is scored twice.
  preDistance = d;
  bestRunScore = std::max(bestRunScore, score);
  const auto& history = GameDate::scoreHistroy;
  // An empty history has no front entry to compare with, so the score brings up no banner then.
  if (!history.empty() && !animationPlayOnce && score > static_cast<float>(history.front().Score)) playNewBest(false);
  setInt(currentScore, score > 0.0f ? static_cast<int64_t>(score) : 0);
}

// ============================================================== pass feedback

void UIController::playPassGoldReward(int whichClip) {
  // Any value other than 0 or 1 plays the third clip.
  playClip(whichClip == 0 ? AudioName::carPass1 : whichClip == 1 ? AudioName::carPass2 : AudioName::carPass3);
}
