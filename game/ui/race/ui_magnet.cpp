/*
 * Counts down the magnet's running time and keeps the gauge, the car's effect and canChange in
 * agreement. show fills and starts it, update drains it, and hide ends it, whether the time ran
 * out or the run crashed.
 */
#include "game/ui/race/ui_magnet.h"

#include "engine/core/json.h"
#include "engine/core/time.h"
#include "engine/scene/game_object.h"
#include "engine/ui/widgets.h"
#include "game/car/car.h"
#include "game/car/car_controller.h"
#include "game/shared/game_state.h"

using S = GameState::State;

namespace {
void magnetVisual(bool on) {
  Car* car = CarController::playerCar();
  if (!car) return;
  if (on) car->showMangetEffect();
  else car->hideMangetEffect();
}
}  // namespace

void UI_Magnet::bind() {
  if (!magnetScaleChange)
    if (auto* o = gameObject().findDeep("magnetChange")) magnetScaleChange = o->getComponent<engine::Sprite>();
}

void UI_Magnet::start() {
  registerInstance();
  bind();
}

// Repeats the work of start, so it does not depend on start having run. Calling it while the
// magnet runs refills the time to kSeconds; it does not add to it.
void UI_Magnet::show() {
  registerInstance();
  bind();
  yProgress = kSeconds;
  gameObject().setActive(true);
  if (magnetScaleChange) magnetScaleChange->fillAmount = 1.0f;
  magnetVisual(true);
  canChange = true;
}

void UI_Magnet::hide() {
  // A stopped gauge holds the full time, not zero.
  yProgress = kSeconds;
  canChange = false;
  gameObject().setActive(false);
  magnetVisual(false);
}

void UI_Magnet::update() {
  const S s = GameState::state;
  if (s == S::Crash || s == S::Over) {
    hide();
    return;
  }
  // In other states, such as Pause, the remaining time is kept.
  if (s != S::Play || !canChange) return;
  yProgress -= engine::Time::deltaTime();
  if (yProgress >= 0.0f) {
    // With 2 s left the image is filled to 0.4.
    if (magnetScaleChange) magnetScaleChange->fillAmount = yProgress / kSeconds;
  } else {
    canChange = false;
    yProgress = 0.0f;
    hide();
  }
}

void UI_Magnet::describe(engine::JsonWriter& out) const {
  out.field("canChange", canChange);
  out.field("yProgress", yProgress);
}
