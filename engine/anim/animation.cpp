#include "engine/anim/animation.h"

#include <algorithm>
#include <cmath>

#include "engine/core/json.h"
#include "engine/scene/game_object.h"

namespace engine {

void AnimationClip::sample(GameObject& target, float t) const {
  for (auto& tr : tracks)
    if (tr.apply) tr.apply(target, tr.curve.evaluate(t));
}

std::vector<Animation*>& Animation::registry() {
  static std::vector<Animation*> r;
  return r;
}

void Animation::addClip(std::shared_ptr<const AnimationClip> clip) {
  if (!clip) return;
  if (State* s = find(clip->name)) { s->clip = std::move(clip); return; }
  // Adding a clip may move the states, so playback stops; clips are added at build time.
  states_.push_back(State{std::move(clip), 1.0f});
  playing_ = nullptr;
}

Animation::State* Animation::find(std::string_view n) {
  for (auto& s : states_)
    if (s.clip->name == n) return &s;
  return nullptr;
}
const Animation::State* Animation::find(std::string_view n) const {
  for (auto& s : states_)
    if (s.clip->name == n) return &s;
  return nullptr;
}

bool Animation::hasClip(std::string_view n) const { return find(n) != nullptr; }

bool Animation::play(std::string_view n) {
  State* s = find(n);
  if (!s) return false;
  playing_ = s;
  time_ = 0.0f;
  fromStart_ = true;
  s->clip->sample(gameObject(), 0.0f);
  // Events at time 0 fire on the first advance.
  return true;
}

bool Animation::play() { return !defaultClip_.empty() && play(defaultClip_); }

void Animation::stop() { playing_ = nullptr; time_ = 0.0f; }

bool Animation::isPlaying(std::string_view n) const { return playing_ && playing_->clip->name == n; }

void Animation::setSpeed(std::string_view n, float sp) {
  if (State* s = find(n)) s->speed = sp;
}
float Animation::speed(std::string_view n) const {
  const State* s = find(n);
  return s ? s->speed : 1.0f;
}

void Animation::onEnable() { registry().push_back(this); }
void Animation::onDisable() {
  // Left as a hole: an event may turn a player off while advanceAll walks the list.
  auto& r = registry();
  std::replace(r.begin(), r.end(), this, static_cast<Animation*>(nullptr));
}
void Animation::start() {
  if (playAutomatically) play();
}

void Animation::advanceAll(float dt) {
  auto& r = registry();
  r.erase(std::remove(r.begin(), r.end(), nullptr), r.end());
  // Events may enable or disable players: players turned on now wait for the next frame,
  // those turned off (or destroyed) are skipped.
  const size_t n = r.size();
  for (size_t i = 0; i < n; ++i) {
    Animation* a = r[i];
    if (a && a->playing_ && !a->gameObject().destroyed()) a->advance(dt);
  }
}

void Animation::advance(float dt) {
  State* st = playing_;
  const AnimationClip& clip = *st->clip;
  float len = clip.length;
  float prev = time_;
  float next = time_ + dt * st->speed;
  // Cleared before any event runs: an event may start another clip, which sets it again.
  const bool fromStart = fromStart_;
  fromStart_ = false;
  // Fire events crossed in (prev, next], wrapping for looping clips.
  auto fireRange = [&](float a, float b, bool includeStart) {
    for (auto& e : clip.events) {
      if (playing_ != st) return;
      if ((includeStart ? e.time >= a : e.time > a) && e.time <= b && e.fire) e.fire(gameObject());
    }
  };
  if (len <= 0.0f) {
    if (fromStart) fireRange(-1.0f, 0.0f, true);
    clip.sample(gameObject(), 0.0f);
    if (playing_ == st && clip.wrap == WrapMode::Once) playing_ = nullptr;
    return;
  }
  switch (clip.wrap) {
    case WrapMode::Once:
    case WrapMode::ClampForever: {
      bool ends = next >= len;
      float t = std::min(next, len);
      fireRange(prev, t, fromStart);
      if (playing_ != st) return;
      clip.sample(gameObject(), t);
      time_ = t;
      if (ends && clip.wrap == WrapMode::Once) playing_ = nullptr;
      break;
    }
    case WrapMode::Loop: {
      float t = next;
      fireRange(prev, std::min(t, len), fromStart);
      // Each wrap fires the next cycle's events up to t, its start included.
      while (t >= len && playing_ == st) {
        t -= len;
        fireRange(-1.0f, std::min(t, len), true);
      }
      if (playing_ != st) return;
      time_ = t;
      clip.sample(gameObject(), t);
      break;
    }
    case WrapMode::PingPong: {
      time_ = next;
      float cyc = std::fmod(next, 2 * len);
      float t = cyc <= len ? cyc : 2 * len - cyc;
      clip.sample(gameObject(), t);
      break;
    }
  }
}

void Animation::describe(JsonWriter& out) const {
  out.field("playing", playing_ ? std::string_view(playing_->clip->name) : std::string_view());
  out.field("time", time_);
}

}  // namespace engine
