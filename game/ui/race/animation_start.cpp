/*
 * Runs the countdown as steps that change one label's digit, sound a beep and at last trade the
 * lamps and digit for "Go". Begin() sets the pieces up, Event01() to Event04() follow in order,
 * and Event04() starts the routine that takes "Go" away. The resume countdown uses the same pieces
 * but sets the lamps' alpha itself.
 */
#include "game/ui/race/animation_start.h"

#include "engine/scene/game_object.h"
#include "engine/ui/widgets.h"
#include "game/audio/audio_controller.h"
#include "game/ui/race/hud_text.h"

namespace {
void play(AudioName n) {
  if (AudioController::instance) AudioController::instance->playClip(n);
}
void setShown(engine::GameObject* o, bool shown) {
  if (o) o->setActive(shown);
}
}  // namespace

// Fills only pointers that are still null, so it can be called again at any time and keeps those
// already set.
void AnimationStart::bind() {
  engine::GameObject& me = gameObject();
  if (!timeLabel)
    if (auto* o = me.findDeep("timeToDaoJiShi")) timeLabel = o->getComponent<engine::Label>();
  if (!go) go = me.findDeep("Go");
  if (!part_01) part_01 = me.findDeep("01");
  if (!part_02) part_02 = me.findDeep("02");
  if (!part_03) part_03 = me.findDeep("03");
  if (!part_04) part_04 = me.findDeep("04");
}

void AnimationStart::Begin() {
  bind();
  // A HideGo still waiting from an earlier countdown could otherwise cut short the "Go" of this
  // one.
  stopRoutine(kHideGoRoutine);
  for (auto* p : {part_01, part_02, part_03, part_04}) setShown(p, true);
  if (timeLabel) {
    hud_text::assign(timeLabel->text, "READY");
    timeLabel->gameObject().setActive(true);
  }
  setShown(go, false);
}

void AnimationStart::Event01() {
  setShown(go, false);
  play(AudioName::readyGo);
  play(AudioName::daojishi3);
  if (timeLabel) hud_text::assign(timeLabel->text, "3");
}

void AnimationStart::Event02() {
  play(AudioName::daojishi2);
  if (timeLabel) hud_text::assign(timeLabel->text, "2");
}

void AnimationStart::Event03() {
  play(AudioName::daojishi1);
  if (timeLabel) hud_text::assign(timeLabel->text, "1");
}

void AnimationStart::Event04() {
  for (auto* p : {part_01, part_02, part_03, part_04}) setShown(p, false);
  if (timeLabel) timeLabel->gameObject().setActive(false);
  setShown(go, true);
  play(AudioName::go);
  startRoutine(HideGo(), kHideGoRoutine);
}

void AnimationStart::ShowResumeCount(int n) {
  bind();
  setShown(go, false);
  // As at the start: the first lamp is lit from the first digit on, one more at each step.
  engine::GameObject* lamps[4] = {part_01, part_02, part_03, part_04};
  for (int i = 0; i < 4; ++i) {
    if (!lamps[i]) continue;
    lamps[i]->setActive(true);
    // Lamps up to index 4 - n are lit: n = 3 lights the first two, n = 2 three and n = 1 all four;
    // the others stay dimmed.
    if (auto* w = lamps[i]->getComponent<engine::Widget>()) w->alpha = i <= 4 - n ? 1.0f : 0.25f;
  }
  if (timeLabel) {
    hud_text::assign(timeLabel->text, n >= 3 ? "3" : (n == 2 ? "2" : "1"));
    timeLabel->gameObject().setActive(true);
  }
  play(n >= 3 ? AudioName::daojishi3 : (n == 2 ? AudioName::daojishi2 : AudioName::daojishi1));
}

void AnimationStart::EndResumeCount() {
  for (auto* p : {part_01, part_02, part_03, part_04}) setShown(p, false);
  if (timeLabel) timeLabel->gameObject().setActive(false);
  setShown(go, false);
}

engine::Routine AnimationStart::HideGo() {
  co_await engine::wait_seconds(kGoSeconds);
  setShown(go, false);
}
