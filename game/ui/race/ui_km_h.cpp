/*
 * Keeps the speed number and the gauge image in step with the car. bind finds the two widgets by
 * object name, and a widget that is not found just leaves its own readout unchanged. updateKmBg
 * turns a speed into a ratio, then a step, then a sprite name, and reset goes back to the first
 * step.
 */
#include "game/ui/race/ui_km_h.h"

#include <cmath>

#include "engine/scene/game_object.h"
#include "engine/ui/widgets.h"
#include "game/car/car.h"
#include "game/car/car_controller.h"
#include "game/ui/race/hud_text.h"

namespace {
constexpr std::string_view kGaugeNames[10] = {
    "InGame_speed_1", "InGame_speed_2", "InGame_speed_3", "InGame_speed_4", "InGame_speed_5",
    "InGame_speed_6", "InGame_speed_7", "InGame_speed_8", "InGame_speed_9", "InGame_speed_10",
};
}  // namespace

int UI_KM_H::gaugeStep(float ratio) {
  // The first tenth not below the ratio wins: 0.35 fails at 0.3 and passes at 0.4, giving 4. Zero
  // and negative ratios give 1.
  for (int k = 1; k <= 9; ++k)
    if (ratio <= static_cast<float>(k) / 10.0f) return k;
  return 10;
}

std::string_view UI_KM_H::gaugeSprite(int step) {
  // Clamped so that step - 1 stays within the ten names.
  if (step < 1) step = 1;
  if (step > 10) step = 10;
  return kGaugeNames[step - 1];
}

void UI_KM_H::bind() {
  if (!km)
    if (auto* o = gameObject().findDeep("curretnSpeed")) km = o->getComponent<engine::Label>();
  if (!speed)
    if (auto* o = gameObject().findDeep("speed")) speed = o->getComponent<engine::Sprite>();
}

void UI_KM_H::start() {
  registerInstance();
  bind();
}

void UI_KM_H::changeKM() {
  // The number shown is twice carSpeed: 61.25 becomes 122.5 and shows as 122.
  if (!km) return;
  // Nearest integer, halves to the even neighbour (the default rounding mode).
  hud_text::assignInt(km->text, static_cast<int64_t>(std::nearbyint(CarController::carSpeed * 2.0f)));
}

void UI_KM_H::updateKmBg(const Car* car, float carSpeed) {
  // The sixth pair sets the full scale, so a shorter list cannot be used. A speed of 90 against
  // 200 gives 0.45, step 5.
  if (!car || car->gearSpeedPairs.size() < 6) return;
  const float ratio = carSpeed / static_cast<float>(car->gearSpeedPairs[5].second);
  xProgress = ratio;
  if (speed) hud_text::assign(speed->spriteName, gaugeSprite(gaugeStep(ratio)));
}

void UI_KM_H::reset() {
  xProgress = 0.0f;
  if (speed) hud_text::assign(speed->spriteName, gaugeSprite(1));
}
