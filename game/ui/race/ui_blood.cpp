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
  // Where the three hearts stand as built: the shown ones take the first places.
  engine::Sprite* hearts[3] = {blood1, blood2, blood3};
  slotsKnown_ = true;
  for (int i = 0; i < 3; ++i) {
    auto* w = hearts[i] ? hearts[i]->gameObject().getComponent<engine::Widget>() : nullptr;
    if (!w) {
      slotsKnown_ = false;
      break;
    }
    slotX_[i] = w->rect.anchoredPosition.x;
  }
}

void UI_Blood::showSlots(int lives) {
  if (!slotsKnown_) return;
  // Outside 1..3 the display has no fewer hearts to show.
  const int shown = lives >= 1 && lives <= 3 ? lives : 3;
  engine::Sprite* hearts[3] = {blood1, blood2, blood3};
  for (int i = 0; i < 3; ++i) {
    engine::GameObject& o = hearts[i]->gameObject();
    const int place = i - (3 - shown);
    if (o.activeSelf() != (place >= 0)) o.setActive(place >= 0);
    if (place >= 0) o.getComponent<engine::Widget>()->rect.anchoredPosition.x = slotX_[place];
  }
}

void UI_Blood::updateBlood(const Car* car) {
  if (!car) return;
  const int b = car->blood;
  if (b < 0 || b > 3) return;
  // Heart i (1..3) is full while more than 3 - i lives are left.
  engine::Sprite* hearts[3] = {blood1, blood2, blood3};
  for (int i = 0; i < 3; ++i)
    if (hearts[i]) hud_text::assign(hearts[i]->spriteName, b > 2 - i ? kFull : kEmpty);
  showSlots(car->originBlood);
}
