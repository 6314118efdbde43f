/*
 * Colours a price label red and back: flash and flashBelow find the component and call begin,
 * update counts the time down, and onDisable restores the stored colour.
 */
#include "game/ui/price_flash.h"

#include "engine/core/time.h"
#include "engine/scene/game_object.h"
#include "engine/ui/widgets.h"

namespace {
// Depth first, with an object checked before its children.
PriceFlash* findBelow(engine::GameObject* o) {
  if (!o) return nullptr;
  if (auto* f = o->getComponent<PriceFlash>()) return f;
  for (engine::GameObject* c : o->children())
    if (PriceFlash* f = findBelow(c)) return f;
  return nullptr;
}
}  // namespace

void PriceFlash::flash(engine::Label* price) {
  if (!price) return;
  if (auto* f = price->gameObject().getComponent<PriceFlash>()) f->begin();
}

void PriceFlash::flashBelow(engine::GameObject* root) {
  if (PriceFlash* f = findBelow(root)) f->begin();
}

void PriceFlash::start() {
  if (captured_) return;
  if (auto* l = gameObject().getComponent<engine::Label>()) normal_ = l->color;
  captured_ = true;
}

void PriceFlash::begin() {
  // The normal colour has to be stored before red is written. captured_ keeps a second flash,
  // begun while the label is red, from storing red as normal.
  start();
  left_ = kSeconds;
  if (auto* l = gameObject().getComponent<engine::Label>()) l->color = kRed;
}

void PriceFlash::update() {
  if (left_ <= 0.0f) return;
  // Unscaled: the hall's windows work whatever the time scale.
  left_ -= engine::Time::unscaledDeltaTime();
  if (left_ <= 0.0f) onDisable();
}

// A window closed mid-flash shows its normal price when it opens again.
void PriceFlash::onDisable() {
  if (!captured_) return;
  left_ = 0.0f;
  if (auto* l = gameObject().getComponent<engine::Label>()) l->color = normal_;
}
