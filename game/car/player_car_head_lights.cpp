/*
 * Fades a light mesh through its material's alpha: Show and Hide choose the direction, update
 * moves a by 0.05 per frame until the end is reached, and apply writes it to the material.
 */
#include "game/car/player_car_head_lights.h"

#include "engine/core/json.h"
#include "engine/render/material.h"
#include "engine/render/mesh_renderer.h"
#include "engine/scene/game_object.h"

void PlayerCarHeadLights::start() {
  if (auto* r = gameObject().getComponent<engine::MeshRenderer>()) mat = r->material();
  apply();
}

void PlayerCarHeadLights::Show() {
  gameObject().setActive(true);
  isHide = false;
  isCanWork = true;
  isShow = true;
  a = 0.05f;
  apply();
}

// Leaves a alone, so a fade-out begun during a fade-in starts from the opacity reached.
void PlayerCarHeadLights::Hide() {
  isHide = true;
  isCanWork = true;
  isShow = false;
}

void PlayerCarHeadLights::reset() { gameObject().setActive(false); }

void PlayerCarHeadLights::update() {
  if (!isCanWork) return;
  if (isShow) {
    if (a <= 0.6f) {
      a += 0.05f;
    } else {
      a = 0.6f;
      isCanWork = false;
    }
  } else if (isHide) {
    if (a >= 0.05f) {
      a -= 0.05f;
    } else {
      a = 0.05f;
      isCanWork = false;
      // Only at the end, as an inactive object would get no more updates to fade in.
      gameObject().setActive(false);
    }
  }
  apply();
}

void PlayerCarHeadLights::apply() {
  if (mat) mat->color = engine::Vec4(1.0f, 1.0f, 1.0f, a);
}

void PlayerCarHeadLights::describe(engine::JsonWriter& out) const {
  out.field("isShow", isShow);
  out.field("a", a);
}
