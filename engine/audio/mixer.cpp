#include "engine/audio/mixer.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string_view>

#include "engine/audio/audio_source.h"

namespace engine {

Mixer::Mixer() {
  freeSlots_.reserve(kMaxVoices);
  // Filled backwards so that slot 0 is handed out first; the reserved capacity covers all slots,
  // so later releases do not allocate.
  for (int i = kMaxVoices - 1; i >= 0; --i) freeSlots_.push_back(i);
  // Render voice indices belong to one mixer; sources that outlived an earlier one start over.
  for (AudioSource* s : AudioSource::live()) {
    s->main_.slot = -1;
    for (auto& v : s->shots_) v.slot = -1;
  }
  current_ = this;
}

Mixer::~Mixer() {
  // The device goes first: after that no callback can enter render() while the members are
  // destroyed.
  closeDevice();
  for (AudioSource* s : AudioSource::live()) {
    s->main_.slot = -1;
    for (auto& v : s->shots_) v.slot = -1;
  }
  // A mixer built later may have taken over as current, and it must stay so.
  if (current_ == this) current_ = nullptr;
}

// ---------------------------------------------------------------- device

bool Mixer::openDevice() {
  if (device_) return true;
  error_.clear();
  if (!SDL_WasInit(SDL_INIT_AUDIO)) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
      error_ = std::string("SDL audio could not start: ") + SDL_GetError();
      return false;
    }
    ownsAudioSubsystem_ = true;
  }
  SDL_AudioSpec want{};
  want.freq = AudioClip::kSampleRate;
  want.format = AUDIO_F32SYS;
  want.channels = 2;
  want.samples = 1024;
  // SDL's dummy driver (tests, benchmarks, machines without sound) has no device to wait
  // on: its thread sleeps twice the buffer's length between callbacks, and closing the
  // device waits out that sleep, 46 ms at 1024 frames. A short buffer keeps the exit prompt
  // (a sleep of 4 ms; nothing is heard, so the size changes nothing else).
  if (const char* driver = SDL_GetCurrentAudioDriver(); driver && std::string_view(driver) == "dummy") want.samples = 128;
  want.callback = &Mixer::deviceCallback;
  want.userdata = this;
  SDL_AudioSpec have{};
  // No changes allowed: SDL converts if the hardware differs, so render() always
  // writes the one format.
  SDL_AudioDeviceID id = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (id == 0) {
    error_ = std::string("no audio output device: ") + SDL_GetError();
    if (ownsAudioSubsystem_) { SDL_QuitSubSystem(SDL_INIT_AUDIO); ownsAudioSubsystem_ = false; }
    return false;
  }
  device_ = id;
  SDL_PauseAudioDevice(id, 0);
  return true;
}

void Mixer::closeDevice() {
  if (device_) {
    SDL_CloseAudioDevice(device_);  // waits for a callback in progress
    device_ = 0;
  }
  if (ownsAudioSubsystem_) {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    ownsAudioSubsystem_ = false;
  }
}

void Mixer::deviceCallback(void* self, uint8_t* stream, int len) {
  // len is in bytes and a stereo float frame takes 8 of them, so 8192 bytes are 1024 frames.
  static_cast<Mixer*>(self)->render(reinterpret_cast<float*>(stream), len / static_cast<int>(2 * sizeof(float)));
}

// ---------------------------------------------------------------- listener

void Mixer::setOutputMuted(bool muted) {
  std::lock_guard lock(mutex_);
  outputMuted_ = muted;
}

void Mixer::setMasterVolume(float v) {
  if (std::isnan(v)) return;
  std::lock_guard lock(mutex_);
  masterVolume_ = std::clamp(v, 0.0f, 1.0f);
}

void Mixer::setPaused(bool paused) {
  // Voices are marked fresh so that the first update after the pause does not move them. A source
  // paused on its own is left for its own unPause().
  if (paused_ && !paused)
    for (AudioSource* s : AudioSource::live())
      if (!s->paused_) s->resumeVoices();
  std::lock_guard lock(mutex_);
  paused_ = paused;
}

// ---------------------------------------------------------------- main thread: update

int Mixer::acquireSlot() {
  if (freeSlots_.empty()) return -1;
  int s = freeSlots_.back();
  freeSlots_.pop_back();
  slots_[s].used = true;
  return s;
}

void Mixer::releaseSlotLocked(int slot) {
  // Accepts -1 and a slot already free; without the used test a slot could enter the free list
  // twice and be shared by two voices.
  if (slot < 0 || slot >= kMaxVoices || !slots_[slot].used) return;
  voices_[slot].active = false;
  voices_[slot].clip = nullptr;
  slots_[slot].held.reset();
  slots_[slot].used = false;
  freeSlots_.push_back(slot);
}

void Mixer::forget(AudioSource& src) {
  // Waits for a render() in progress, so that a clip is not released while its samples are being
  // read.
  std::lock_guard lock(mutex_);
  auto drop = [&](AudioSource::Voice& v) {
    releaseSlotLocked(v.slot);
    v.slot = -1;
  };
  drop(src.main_);
  for (auto& v : src.shots_) drop(v);
}

void Mixer::update(float unscaledDt) {
  // An infinite or NaN step would spoil every position, and a negative one would run the clips
  // backwards.
  float dt = std::isfinite(unscaledDt) ? std::max(0.0f, unscaledDt) : 0.0f;
  auto& sources = AudioSource::live();
  // Game-visible state first, outside the lock: the audio thread never reads it.
  if (!paused_)
    for (AudioSource* s : sources) s->advance(dt);

  std::lock_guard lock(mutex_);
  for (AudioSource* s : sources) {
    float baseGain = s->mute ? 0.0f : s->volume_;
    auto sync = [&](AudioSource::Voice& v, bool looping) {
      bool audible = v.active && !s->paused_ && !paused_;
      // A paused voice gives up its slot too; when it resumes it gets a new one and takes its
      // position from v.frame.
      if (!audible) {
        if (v.slot >= 0) { releaseSlotLocked(v.slot); v.slot = -1; }
        return;
      }
      bool fresh = false;
      if (v.slot < 0) {
        v.slot = acquireSlot();
        // The next update tries again, and a voice that gets a slot then joins at its current
        // position, not at its start.
        if (v.slot < 0) return;  // every render voice is taken: plays on unheard
        fresh = true;
      }
      RenderVoice& r = voices_[v.slot];
      SlotInfo& info = slots_[v.slot];
      // The position is copied only for a new slot, a jump or another clip. Otherwise the render
      // voice keeps its own, since overwriting it at every update would make the sound skip
      // whenever the two clocks differ.
      if (fresh || info.serial != v.serial || info.held != v.clip) {
        info.held = v.clip;
        info.serial = v.serial;
        r.clip = v.clip.get();
        r.frame = v.frame;
        r.active = true;
      }
      // Pitch, gain and loop are refreshed at each update without touching the position. A muted
      // source has gain 0 but keeps its slot.
      r.step = s->pitch_;
      r.gainL = r.gainR = baseGain * v.gain;
      r.loop = looping;
    };
    sync(s->main_, s->loop);
    for (auto& v : s->shots_) sync(v, false);
  }
}

// ---------------------------------------------------------------- audio thread: render

namespace {

// Steps a voice over `frames` output frames without producing sound (muted voices
// still move on, so they come back in the right place).
void skipVoice(double& pos, double step, size_t n, bool loop, bool& active, int frames) {
  pos += step * frames;
  if (pos < static_cast<double>(n)) return;
  if (loop) pos = std::fmod(pos, static_cast<double>(n));
  else active = false;
}

// The clip's 16-bit samples become floats here: the full-scale factor rides on the gains.
template <int Channels>
void mixVoice(float* out, int frames, const int16_t* data, size_t n, double& pos, double step, float gl, float gr,
              bool loop, bool& active) {
  constexpr float kToFloat = 1.0f / AudioClip::kFullScale;
  gl *= kToFloat;
  gr *= kToFloat;
  const double end = static_cast<double>(n);
  for (int i = 0; i < frames; ++i) {
    // Tested before the read, because the last step of the previous block may have left pos at or
    // past the end.
    if (pos >= end) {
      if (!loop) { active = false; return; }
      pos = std::fmod(pos, end);
    }
    size_t a = static_cast<size_t>(pos);
    float frac = static_cast<float>(pos - static_cast<double>(a));
    // The last frame blends into the first in a loop and into itself otherwise, so the read stays
    // inside the data. At pos 10.25 the result is three quarters of frame 10 and one quarter of
    // frame 11.
    size_t b = a + 1 < n ? a + 1 : (loop ? 0 : a);
    if constexpr (Channels == 1) {
      const float sa = data[a], sb = data[b];
      float s = sa + (sb - sa) * frac;
      out[2 * i] += s * gl;
      out[2 * i + 1] += s * gr;
    } else {
      const float la = data[2 * a], lb = data[2 * b], ra = data[2 * a + 1], rb = data[2 * b + 1];
      float l = la + (lb - la) * frac;
      float r = ra + (rb - ra) * frac;
      out[2 * i] += l * gl;
      out[2 * i + 1] += r * gr;
    }
    pos += step;
  }
}

}  // namespace

void Mixer::render(float* out, int frames) {
  if (!out || frames <= 0) return;
  // Cleared before the early return, so a paused mixer yields silence, and because the voices add
  // to what is there.
  std::memset(out, 0, sizeof(float) * 2 * static_cast<size_t>(frames));
  std::lock_guard lock(mutex_);
  if (paused_) return;
  for (RenderVoice& v : voices_) {
    if (!v.active || !v.clip) continue;
    size_t n = v.clip->sampleCount();
    if (n == 0) { v.active = false; continue; }
    if (v.gainL == 0.0f && v.gainR == 0.0f) {
      skipVoice(v.frame, v.step, n, v.loop, v.active, frames);
      continue;
    }
    if (v.clip->channels() == 1)
      mixVoice<1>(out, frames, v.clip->data(), n, v.frame, v.step, v.gainL, v.gainR, v.loop, v.active);
    else
      mixVoice<2>(out, frames, v.clip->data(), n, v.frame, v.step, v.gainL, v.gainR, v.loop, v.active);
  }
  const int count = 2 * frames;
  // Applied after the voices were stepped, so they come back in the right place when the output is
  // unmuted.
  if (outputMuted_) {
    std::memset(out, 0, sizeof(float) * static_cast<size_t>(count));
    return;
  }
  const float master = masterVolume_;
  for (int i = 0; i < count; ++i) out[i] = std::clamp(out[i] * master, -1.0f, 1.0f);
}

int Mixer::activeVoices() const {
  std::lock_guard lock(mutex_);
  int n = 0;
  for (auto& v : voices_) n += v.active ? 1 : 0;
  return n;
}

}  // namespace engine
