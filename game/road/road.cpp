/*
 * Moves a road piece by piece past a given z and reuses its parts as an endless strip. The parts
 * form a ring: currentPartIndex is the rearmost one, and once it has passed kPassedZ it is put
 * behind the last. The whole object scrolls by the car's speed, while recycling changes only the
 * parts' local positions. After hide() recycling stops, and the object turns off when its last
 * part has passed. Tunnel adds rukou and chukou, which stand in for single parts.
 */
#include "game/road/road.h"

#include "engine/core/json.h"
#include "engine/core/time.h"
#include "engine/scene/game_object.h"
#include "game/car/car_controller.h"
#include "game/shared/game_state.h"

using S = GameState::State;
using engine::Vec3;

// ------------------------------------------------------------------ Road

void Road::findParts() {
  for (int i = 0; i < kPartCount; ++i) roadParts[i] = gameObject().findDeep(kRoadPartNames[i]);
  partsFound_ = true;
}

void Road::start() {
  if (!partsFound_) findParts();
}

// Part i is placed at p plus i part lengths along z, so p is where the first part goes.
void Road::show(const Vec3& p) {
  // The controller may show a piece whose object has never been active, so its start
  // hook has not run yet.
  if (!partsFound_) findParts();
  // Scrolling accumulates in this transform; left as it was, the distance of the last showing
  // would be added to p.
  transform().setLocalPosition(Vec3(0.0f));
  gameObject().setActive(true);
  for (int i = 0; i < kPartCount; ++i) {
    if (!roadParts[i]) continue;
    roadParts[i]->setActive(true);
    roadParts[i]->transform().setLocalPosition(p + Vec3(0.0f, 0.0f, kPartLength * static_cast<float>(i)));
  }
  currentPartIndex = 0;
  isShow = true;
  isNeedHide = false;
}

// Only a request: lateUpdate then stops recycling and waits for the last part to pass.
void Road::hide() { isNeedHide = true; }

// The parts lie one length apart from the current one on, so this is the spot one length after the
// last part, where a following piece joins on.
Vec3 Road::getLastAndNextPartPos() const {
  const engine::GameObject* part = roadParts[currentPartIndex];
  const Vec3 base = part ? part->transform().position() : transform().position();
  return base + Vec3(0.0f, 0.0f, kPartLength * kPartCount);
}

float Road::partWorldZ(int index) const {
  const engine::GameObject* part = roadParts[index];
  return part ? part->transform().position().z : transform().position().z;
}

// Returns false in Pause, when nothing moved. At speed 20 and a frame of 0.05 s the road shifts by
// 1 unit.
bool Road::scroll() {
  if (GameState::state == S::Pause) return false;
  const float d = CarController::carSpeed * engine::Time::deltaTime();
  transform().translate(transform().forward() * -d);
  return true;
}

void Road::lateUpdate() {
  if (!isShow || GameState::state == S::UI) return;
  scroll();
  if (isNeedHide)
    waitHide();
  else if (partWorldZ(currentPartIndex) <= kPassedZ)
    switchPart();
}

// Placed relative to the next part, not to kPassedZ, so overshoot in a long frame opens no gap.
// With three parts at 0, L and 2L, the first goes to L + 2L = 3L.
void Road::switchPart() {
  const int next = (currentPartIndex + 1) % kPartCount;
  if (roadParts[currentPartIndex] && roadParts[next]) {
    const Vec3 nextPos = roadParts[next]->transform().localPosition();
    roadParts[currentPartIndex]->transform().setLocalPosition(
        nextPos + Vec3(0.0f, 0.0f, kPartLength * (kPartCount - 1)));
  }
  currentPartIndex = next;
}

void Road::waitHide() {
  // One step back in the ring is the last part; adding kPartCount - 1 keeps the index from going
  // negative when the current one is 0.
  if (partWorldZ((currentPartIndex + kPartCount - 1) % kPartCount) <= kPassedZ) {
    gameObject().setActive(false);
    isShow = false;
  }
}

void Road::describe(engine::JsonWriter& out) const {
  out.field("isShow", isShow).field("isNeedHide", isNeedHide).field("currentPartIndex", currentPartIndex);
}

// ------------------------------------------------------------------ Tunnel

void Tunnel::findParts() {
  for (int i = 0; i < kPartCount; ++i) roadParts[i] = gameObject().findDeep(kTunnelPartNames[i]);
  rukou = gameObject().findDeep("RuKou");
  chukou = gameObject().findDeep("ChuKou");
  partsFound_ = true;
}

void Tunnel::show(const Vec3& p) {
  Road::show(p);
  if (rukou && roadParts[0]) rukou->transform().setLocalPosition(roadParts[0]->transform().localPosition());
  if (chukou && roadParts[kPartCount - 1])
    chukou->transform().setLocalPosition(roadParts[kPartCount - 1]->transform().localPosition());
}

// Swaps part 0 for rukou; the hidden part still moves and gives rukou its position.
void Tunnel::showRukou() {
  if (!partsFound_) findParts();
  showRuKou = true;
  if (rukou) rukou->setActive(true);
  if (roadParts[0]) roadParts[0]->setActive(false);
}

void Tunnel::HideRukou() {
  if (!partsFound_) findParts();
  showRuKou = false;
  if (rukou) rukou->setActive(false);
  if (roadParts[0]) roadParts[0]->setActive(true);
}

void Tunnel::showChukou() {
  if (!partsFound_) findParts();
  showChuKou = true;
  if (chukou) chukou->setActive(true);
  // Remembered because currentPartIndex may change before HideChukou has to bring the same part
  // back.
  showChuKouIndex = (currentPartIndex + kPartCount - 1) % kPartCount;
  if (roadParts[showChuKouIndex]) roadParts[showChuKouIndex]->setActive(false);
}

void Tunnel::HideChukou() {
  if (!partsFound_) findParts();
  showChuKou = false;
  if (chukou) chukou->setActive(false);
  if (roadParts[showChuKouIndex]) roadParts[showChuKouIndex]->setActive(true);
}

void Tunnel::followParts() {
  if (showRuKou && rukou && roadParts[0]) rukou->transform().setPosition(roadParts[0]->transform().position());
  if (showChuKou && chukou && roadParts[showChuKouIndex])
    chukou->transform().setPosition(roadParts[showChuKouIndex]->transform().position());
}

void Tunnel::lateUpdate() {
  if (!isShow || GameState::state == S::UI) return;
  if (scroll()) followParts();
  if (isNeedHide) {
    waitHide();
  } else if (partWorldZ(currentPartIndex) <= kPassedZ) {
    // Must come before switchPart: part 0 is about to move to the far end, and rukou would follow
    // it there.
    if (currentPartIndex == 0) HideRukou();
    switchPart();
  }
}

void Tunnel::waitHide() {
  if (partWorldZ((currentPartIndex + kPartCount - 1) % kPartCount) <= kPassedZ) {
    gameObject().setActive(false);
    // Without this chukou would still be active the next time the tunnel is shown.
    HideChukou();
    isShow = false;
  }
}

void Tunnel::describe(engine::JsonWriter& out) const {
  Road::describe(out);
  out.field("showRuKou", showRuKou).field("showChuKou", showChuKou).field("showChuKouIndex", showChuKouIndex);
}
