/*
 * Shows a car's remaining life on three heart sprites, found by name in bind and switched between
 * two sprite names by updateBlood.
 */
#include "game/ui/race/ui_blood.h"

#include "engine/scene/game_object.h"
#include "engine/ui/widgets.h"
#include "game/car/car.h"
#include "game/ui/race/hud_text.h"

void UI_Blood::bind() {
  auto find = [this](const char* name) -> engine::Sprite* {
    auto* o = gameObject().findDeep(name);
    return o ? o->getComponent<engine::Sprite>() : nullptr;
  };
  if (!blood1) blood1 = find("blood1");
  if (!blood2) blood2 = find("blood2");
  if (!blood3) blood3 = find("blood3");
}

void UI_Blood::updateBlood(const Car* car) {
  if (!car) return;
  const int b = car->blood;
  if (b < 0 || b > 3) return;
  // Heart i (1..3) is full while more than 3 - i lives are left.
  engine::Sprite* hearts[3] = {blood1, blood2, blood3};
  // With b = 2 the limits 2, 1 and 0 leave blood1 empty and the other two full.
  for (int i = 0; i < 3; ++i)
    if (hearts[i]) hud_text::assign(hearts[i]->spriteName, b > 2 - i ? kFull : kEmpty);
}
