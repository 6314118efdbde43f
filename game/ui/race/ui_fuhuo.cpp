/*
 * Runs the countdown on two parallel clocks: update() lowers timeToCount for the label, while
 * RingRoutine() times the beeps and the ring animation and ends by calling reset(). show() starts
 * both. reset() stops both, hides the object and restores the values the next show() relies on,
 * since show() itself does not refill timeToCount.
 */
#include "game/ui/race/ui_fuhuo.h"

#include <cmath>

#include "engine/anim/animation.h"
#include "engine/core/time.h"
#include "engine/scene/game_object.h"
#include "engine/ui/widgets.h"
#include "game/audio/audio_controller.h"
#include "game/ui/race/hud_text.h"

namespace {
void beep() {
  if (AudioController::instance) AudioController::instance->playClip(AudioName::fuHuoTimeCountDown);
}
}  // namespace

void UI_FuHuo::bind() {
  if (!ring) ring = gameObject().findDeep("ring");
  if (ring) {
    if (!_ringAnimation) _ringAnimation = ring->getComponent<engine::Animation>();
    if (!ringSprite) ringSprite = ring->getComponent<engine::Sprite>();
  }
  if (!timeLeft)
    if (auto* o = gameObject().findDeep("timeLeft")) timeLeft = o->getComponent<engine::Label>();
}

void UI_FuHuo::start() {
  registerInstance();
  bind();
}

void UI_FuHuo::show() {
  registerInstance();
  gameObject().setActive(true);
  flagCount = true;
  startRoutine(RingRoutine(), kRingRoutine);
}

void UI_FuHuo::update() {
  if (!flagCount) return;
  timeToCount -= engine::Time::deltaTime();
  if (!timeLeft) return;
  // Rounded to nearest, so the 10.49 start reads 10 and turns to 9 near 9.5 s left; under 1 it
  // holds at 1 and never shows 0.
  const int64_t shown = timeToCount >= 1.0f ? static_cast<int64_t>(std::nearbyint(timeToCount)) : 1;
  hud_text::assignInt(timeLeft->text, shown);
}

engine::Routine UI_FuHuo::RingRoutine() {
  // A beep at 0, 1, ... 6 s.
  for (int i = 0; i < 7; ++i) {
    beep();
    co_await engine::wait_seconds(1.0);
  }
  // 7 s: the ring starts closing; then a beep every half second up to 9.5 s.
  if (_ringAnimation) _ringAnimation->play();
  beep();
  for (int i = 0; i < 5; ++i) {
    co_await engine::wait_seconds(0.5);
    beep();
  }
  // The steps above have used 7 + 5 x 0.5 = 9.5 s, which leaves 0.4 s of kRingSeconds.
  co_await engine::wait_seconds(kRingSeconds - 9.5f);
  reset();
}

void UI_FuHuo::reset() {
  stopRoutine(kRingRoutine);
  gameObject().setActive(false);
  if (ringSprite) ringSprite->color.a = 1.0f;
  if (_ringAnimation) _ringAnimation->stop();
  if (ring) ring->transform().setLocalRotation(engine::Quat(1.0f, 0.0f, 0.0f, 0.0f));
  if (timeLeft) hud_text::assign(timeLeft->text, "10");
  timeToCount = kCountFrom;
  flagCount = false;
}
