/*
 * Turns a car's flame objects on and off after the shared danqi::state and pulses a flame's length
 * in fixed steps. Code such as CarController::update only sets the wish; lateUpdate acts when it
 * differs from danqi::preState and then copies it there. findParts does its search on whichever of
 * start, reset, ShowAcc or HideAcc comes first, so a reset before start still finds its objects.
 */
#include "game/car/danqi_controller.h"

#include <string_view>

#include "engine/core/json.h"
#include "engine/render/particle_system.h"
#include "engine/scene/game_object.h"
#include "game/shared/danqi.h"

using engine::GameObject;
using engine::ParticleSystem;

namespace {
ParticleSystem* emitterAt(GameObject* fire, std::string_view path) {
  GameObject* o = fire ? fire->child(path) : nullptr;
  return o ? o->getComponent<ParticleSystem>() : nullptr;
}
}  // namespace

void DanqiController::findParts() {
  if (found_) return;
  // Set even if a part is missing: that pointer stays null, and the code that uses it tests for
  // that.
  found_ = true;
  fire = gameObject().findDeep("danqi");
  left_01 = emitterAt(fire, "left/01");
  left_02 = emitterAt(fire, "left/02");
  right_01 = emitterAt(fire, "right/01");
  right_02 = emitterAt(fire, "right/02");
  accEffect = gameObject().findDeep("AccEffect");
}

void DanqiController::start() {
  findParts();
  if (accEffect) accEffect->setActive(false);
  if (fire) fire->setActive(false);
  // The wish standing now counts as applied.
  danqi::preState = danqi::state;
}

void DanqiController::lateUpdate() {
  if (danqi::state == danqi::preState) return;
  if (danqi::state == danqi::State::hide) {
    for (ParticleSystem* e : {left_01, left_02, right_01, right_02})
      if (e) e->startSize = kHiddenStartSize;
    if (fire) fire->setActive(false);
  } else if (fire) {
    fire->setActive(true);
  }
  danqi::preState = danqi::state;
}

void DanqiController::reset() {
  findParts();
  danqi::state = danqi::State::hide;
  if (accEffect) accEffect->setActive(false);
  if (fire) fire->setActive(false);
}

void DanqiController::retry() { reset(); }

void DanqiController::ShowAcc() {
  findParts();
  if (accEffect && !accEffect->activeInHierarchy()) accEffect->setActive(true);
}

void DanqiController::HideAcc() {
  findParts();
  if (accEffect) accEffect->setActive(false);
}

void DanqiController::describe(engine::JsonWriter& out) const {
  out.field("fire", fire && fire->activeSelf());
  out.field("accEffect", accEffect && accEffect->activeSelf());
}

// ------------------------------------------------------------------ flame pulse

int danqiScaleChange::judgeScaleFor(std::string_view name) {
  // Whole names only, suffix included: "Car5(Clone)" gives 2, while "Car5" and "Car8(Clone)" give
  // 0, no pulse.
  for (std::string_view n : {"Car1(Clone)", "Car2(Clone)", "Car3(Clone)", "Car4(Clone)"})
    if (name == n) return 1;
  for (std::string_view n : {"Car5(Clone)", "Car6(Clone)", "Car7(Clone)"})
    if (name == n) return 2;
  return 0;
}

void danqiScaleChange::start() {
  GameObject* up1 = gameObject().parent();
  GameObject* up2 = up1 ? up1->parent() : nullptr;
  fuzhu_JudgeScale = up2 ? judgeScaleFor(up2->name) : 0;
}

void danqiScaleChange::fixedUpdate() {
  if (fuzhu_JudgeScale != 1 && fuzhu_JudgeScale != 2) return;
  auto& t = transform();
  if (decrease) {
    const float floor = fuzhu_JudgeScale == 1 ? 0.65f : 0.75f;
    engine::Vec3 s = t.localScale();
    // Tested before the step, so the length can end up to one step below the floor: 0.67 becomes
    // 0.62, and the next call turns round. The equal shift along z makes up for the change in
    // length.
    if (s.z >= floor) {
      s.z -= kStep;
      t.setLocalScale(s);
      t.setLocalPosition(t.localPosition() + engine::Vec3(0.0f, 0.0f, kStep));
    } else {
      decrease = false;
      increase = true;
    }
  }
  // Not an else: the call that turns at the floor already grows the flame, while the turn at the
  // top waits for the next call.
  if (increase) {
    engine::Vec3 s = t.localScale();
    if (s.z <= 1.0f) {
      s.z += kStep;
      t.setLocalScale(s);
      t.setLocalPosition(t.localPosition() - engine::Vec3(0.0f, 0.0f, kStep));
    } else {
      decrease = true;
      increase = false;
    }
  }
}
