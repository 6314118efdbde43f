/*
 * Holds the play state of a source: one main voice and a fixed set of one-shot voices, with
 * positions counted in clip frames. play() and playOneShot() enter the source in live(), the list
 * the mixer walks on each update to call advance(); disabling or destroying it takes it out again.
 * A voice's fresh flag holds it in place for one update, and its serial tells the mixer that the
 * position jumped.
 */
#include "engine/audio/audio_source.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/mixer.h"
#include "engine/core/json.h"

namespace engine {

std::vector<AudioSource*>& AudioSource::live() {
  // Room for every source a race has, up front: a sound played for the first time in a
  // run (a tunnel's speed-up) must not grow the list mid-race.
  static std::vector<AudioSource*> sources = [] {
    std::vector<AudioSource*> v;
    v.reserve(256);
    return v;
  }();
  return sources;
}

AudioSource::~AudioSource() { unregisterLive(); }

void AudioSource::registerLive() {
  // The flag keeps the list free of duplicates; a source listed twice would be advanced twice per
  // update.
  if (registered_) return;
  registered_ = true;
  live().push_back(this);
}

void AudioSource::unregisterLive() {
  if (!registered_) return;
  registered_ = false;
  // Render voices are given back before the source leaves the list, because the mixer's update()
  // releases slots only for listed sources.
  if (Mixer* m = Mixer::current()) m->forget(*this);
  auto& l = live();
  l.erase(std::remove(l.begin(), l.end(), this), l.end());
}

void AudioSource::onDisable() {
  stop();
  unregisterLive();
}

void AudioSource::onDestroy() {
  stop();
  unregisterLive();
}

// ---------------------------------------------------------------- settings

void AudioSource::setClip(AudioClipPtr clip) {
  // Setting the clip it already has neither stops nor rewinds it.
  if (clip == main_.clip) return;
  main_.active = false;
  main_.fresh = false;
  main_.frame = 0.0;
  pendingStart_ = 0.0;
  main_.clip = std::move(clip);
}

void AudioSource::setVolume(float v) {
  // std::clamp would let a NaN through, so the old value is kept instead.
  if (std::isnan(v)) return;
  volume_ = std::clamp(v, 0.0f, 1.0f);
}

void AudioSource::setPitch(float p) {
  if (std::isnan(p)) return;
  pitch_ = std::clamp(p, 0.0f, 8.0f);
}

// ---------------------------------------------------------------- playback

void AudioSource::startVoice(Voice& v, double frame) {
  v.frame = frame;
  v.active = true;
  v.fresh = true;
  ++v.serial;
}

void AudioSource::play() {
  if (!isActiveAndEnabled() || !main_.clip) return;
  registerLive();
  // Layered clips frozen by the pause go on as well, so they need the same fresh mark as in
  // unPause().
  if (paused_) {
    paused_ = false;
    resumeVoices();
  }
  startVoice(main_, pendingStart_);
  pendingStart_ = 0.0;
}

void AudioSource::stop() {
  main_.active = false;
  main_.fresh = false;
  main_.frame = 0.0;
  pendingStart_ = 0.0;
  // The one-shots let go of their clips, while the main voice keeps its own so that play() can
  // start it again.
  for (auto& s : shots_) {
    s.active = false;
    s.clip.reset();
  }
  paused_ = false;
}

void AudioSource::pause() {
  // An idle source does not become paused; otherwise a later playOneShot(), which lifts no pause,
  // would stay frozen.
  if (main_.active || oneShotCount() > 0) paused_ = true;
}

void AudioSource::unPause() {
  if (!paused_) return;
  paused_ = false;
  resumeVoices();
}

void AudioSource::resumeVoices() {
  // Heard again from the next mixer update on, from where they froze; like a fresh
  // start, that update does not move them yet.
  if (main_.active) main_.fresh = true;
  for (auto& s : shots_)
    if (s.active) s.fresh = true;
}

void AudioSource::playOneShot(AudioClipPtr clip, float volumeScale) {
  if (!isActiveAndEnabled() || !clip || std::isnan(volumeScale)) return;
  registerLive();
  Voice* target = nullptr;
  for (auto& s : shots_)
    if (!s.active) { target = &s; break; }
  // All one-shots of a source advance by the same step, so the one with the highest frame started
  // first and is replaced.
  if (!target) {
    target = &shots_[0];
    for (auto& s : shots_)
      if (s.frame > target->frame) target = &s;
  }
  target->clip = std::move(clip);
  target->gain = std::max(0.0f, volumeScale);
  startVoice(*target, 0.0);
}

bool AudioSource::isPlaying() const {
  if (paused_) return false;
  return main_.active || oneShotCount() > 0;
}

int AudioSource::oneShotCount() const {
  int n = 0;
  for (auto& s : shots_) n += s.active ? 1 : 0;
  return n;
}

float AudioSource::time() const {
  double f = (main_.active ? main_.frame : pendingStart_);
  return static_cast<float>(f / AudioClip::kSampleRate);
}

void AudioSource::setTime(float seconds) {
  if (!main_.clip || std::isnan(seconds)) return;
  double frames = static_cast<double>(main_.clip->sampleCount());
  // The inner max keeps the upper bound at 0 for an empty clip. On a 1 s clip, 5 s lands on the
  // last frame, 44099.
  double f = std::clamp(static_cast<double>(seconds) * AudioClip::kSampleRate, 0.0, std::max(0.0, frames - 1.0));
  if (main_.active) {
    main_.frame = f;
    main_.fresh = true;
    ++main_.serial;
  } else {
    pendingStart_ = f;
  }
}

// ---------------------------------------------------------------- mixer side

bool AudioSource::advanceVoice(Voice& v, double framesStep, bool looping) {
  if (!v.active) return false;
  // Asking for the length makes a deferred clip here on the main thread, before the mixer hands it
  // to render().
  if (v.fresh) {
    v.fresh = false;
    // An empty clip has nothing to play: it ends at its first update.
    if (v.clip && v.clip->sampleCount() > 0) return true;
  }
  double n = v.clip ? static_cast<double>(v.clip->sampleCount()) : 0.0;
  v.frame += framesStep;
  if (v.frame < n) return true;
  if (looping && n > 0) {
    // fmod keeps the overshoot and copes with steps longer than the clip: with n = 1000, frame 990
    // plus 735 gives 1725 and wraps to 725.
    v.frame = std::fmod(v.frame, n);
    return true;
  }
  v.active = false;
  v.frame = 0.0;
  return false;
}

void AudioSource::advance(float dt) {
  if (paused_) return;
  double step = static_cast<double>(dt) * AudioClip::kSampleRate * pitch_;
  advanceVoice(main_, step, loop);
  for (auto& s : shots_)
    if (s.active && !advanceVoice(s, step, false)) s.clip.reset();
}

// ---------------------------------------------------------------- dump

void AudioSource::describe(JsonWriter& out) const {
  if (main_.clip) out.field("clip", main_.clip->name());
  else out.key("clip").null();
  out.field("playing", isPlaying());
  out.field("time", time());
  out.field("volume", volume_);
  out.field("mute", mute);
  out.field("loop", loop);
  if (pitch_ != 1.0f) out.field("pitch", pitch_);
  if (paused_) out.field("paused", true);
  int shots = oneShotCount();
  if (shots > 0) out.field("oneShots", shots);
}

}  // namespace engine
