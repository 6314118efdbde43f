#include "engine/scene/component.h"

#include "engine/core/time.h"

#include "engine/scene/game_object.h"
#include "engine/scene/world.h"

namespace engine {

Component::~Component() = default;

void Component::update() { hooks_ &= static_cast<uint8_t>(~(1u << World::kUpdate)); }
void Component::fixedUpdate() { hooks_ &= static_cast<uint8_t>(~(1u << World::kFixedUpdate)); }
void Component::lateUpdate() { hooks_ &= static_cast<uint8_t>(~(1u << World::kLateUpdate)); }

Transform& Component::transform() const { return owner_->transform(); }

void Component::setEnabled(bool e) {
  if (enabled_ == e) return;
  enabled_ = e;
  if (owner_ && !destroyed_) owner_->world().componentEnabledChanged(this);
}

bool Component::isActiveAndEnabled() const { return enabled_ && owner_ && owner_->activeInHierarchy() && !destroyed_; }

void Component::startRoutine(Routine r, std::string_view name) {
  if (!r) return;
  // A routine started on an inactive object never runs, as a deactivated one would not.
  if (!owner_ || destroyed_ || !owner_->activeInHierarchy()) return;
  owner_->world().scheduleRoutine(this, r.release(), name);
}

void Component::stopRoutine(std::string_view name) {
  if (owner_ && !name.empty()) owner_->world().stopRoutines(this, name, false);
}
void Component::stopAllRoutines() { if (owner_) owner_->world().stopRoutines(this, {}, true); }
bool Component::isRoutineRunning(std::string_view name) const { return owner_ && owner_->world().hasRoutine(this, name); }

namespace {
// Each call is due a whole interval after the previous one was due, not after it ran:
// waiting from the frame that ran it would lose up to a frame per call.
Routine repeatRoutine(double delay, double interval, std::function<void()> fn) {
  double due = Time::time() + delay;
  if (delay > 0) co_await wait_seconds(delay);
  for (;;) {
    fn();
    due += interval > 0 ? interval : 0.0;
    co_await wait_seconds(due - Time::time());
  }
}
Routine onceRoutine(double delay, std::function<void()> fn) {
  co_await wait_seconds(delay);
  fn();
}
}  // namespace

void Component::invokeRepeating(std::string_view name, float delay, float interval, std::function<void()> fn) {
  startRoutine(repeatRoutine(delay, interval, std::move(fn)), name);
}
void Component::invoke(std::string_view name, float delay, std::function<void()> fn) {
  startRoutine(onceRoutine(delay, std::move(fn)), name);
}
void Component::cancelInvoke(std::string_view name) { stopRoutine(name); }

void Component::onMessage(std::string method, MessageHandler handler) {
  handlers_.emplace_back(std::move(method), std::move(handler));
}

bool Component::receiveMessage(std::string_view method, std::string_view arg) {
  bool handled = false;
  for (auto& [m, h] : handlers_)
    if (m == method) { h(arg); handled = true; }
  return handled;
}

}  // namespace engine
