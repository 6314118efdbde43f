/*
 * Drives the fog sprite's alpha through fogState: update() fades it in, counts timeToLive down,
 * fades it out and then rests at State_null until fogState is set anew. States other than Play and
 * Teaching freeze the cycle where it stands, except Crash, which ends it.
 */
#include "game/ui/race/ui_fog.h"

#include "engine/core/json.h"
#include "engine/core/time.h"
#include "engine/scene/game_object.h"
#include "engine/ui/widgets.h"
#include "game/shared/game_state.h"

using S = GameState::State;

void UI_Fog::bind() {
  if (!tex_Fog)
    if (auto* o = gameObject().findDeep("fog")) tex_Fog = o->getComponent<engine::Sprite>();
}

void UI_Fog::start() {
  bind();
  if (tex_Fog) tex_Fog->color.a = 0.0f;
}

void UI_Fog::setFogShown(bool shown) {
  if (tex_Fog) tex_Fog->gameObject().setActive(shown);
}

bool UI_Fog::show() {
  // Without a sprite the fade counts as finished, so the state machine still moves on.
  if (!tex_Fog) return true;
  const float a = tex_Fog->color.a + engine::Time::deltaTime();
  if (a >= maxAlpha) {
    tex_Fog->color.a = maxAlpha;
    return true;
  }
  tex_Fog->color.a = a;
  return false;
}

bool UI_Fog::hide() {
  if (!tex_Fog) return true;
  const float v = tex_Fog->color.a - 2.0f * engine::Time::deltaTime();
  tex_Fog->color.a = v < 0.0f ? 0.0f : v;
  // Strictly below zero, so a step that lands exactly on 0 takes one more frame to finish.
  return v < 0.0f;
}

void UI_Fog::forceToHide() {
  if (tex_Fog) tex_Fog->color.a = 0.0f;
  setFogShown(false);
  fogState = State_null;
}

void UI_Fog::update() {
  const S s = GameState::state;
  if (s == S::Crash) {
    forceToHide();
    return;
  }
  if (s != S::Play && s != S::Teaching) return;
  switch (fogState) {
    case State_show:
      setFogShown(true);
      if (show()) {
        fogState = State_normal;
        // Refilled here because an earlier fog leaves it partly or fully spent.
        timeToLive = kLifeSeconds;
      }
      break;
    case State_normal:
      if (timeToLive < 0.0f) fogState = State_hide;
      else timeToLive -= engine::Time::deltaTime();
      break;
    case State_hide:
      if (hide()) {
        setFogShown(false);
        fogState = State_null;
      }
      break;
    default:
      break;
  }
}

void UI_Fog::describe(engine::JsonWriter& out) const {
  out.field("fogState", fogState);
  out.field("timeToLive", timeToLive);
}
