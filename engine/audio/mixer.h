#pragma once
// The mixer: advances every audio source once per frame and, when an output device is
// open, feeds it the mixed sound.
//
// Two clocks, on purpose. The main thread owns what game code sees: each frame
// update(dt) moves every source's positions on by the frame's unscaled time and decides
// when clips end. The audio thread owns only what is heard: render voices that it steps
// sample by sample. update() copies the sources' state into the render voices under a
// lock (new clip, jumps in position, volume, pitch, loop, stop); the render side never
// changes what game code reads. Headless there is no device and nothing renders, yet the
// sources behave exactly as in a window.
//
// Output: float32 stereo at AudioClip::kSampleRate. The clips' 16-bit samples are turned
// into floats as voices are summed; the sum is scaled by the master volume and
// hard-limited to [-1, 1].
#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/platform/services.h"

namespace engine {

class AudioSource;

class Mixer : public AudioService {
 public:
  // Render voices that can sound at once; voices beyond this still play (and end) for
  // game code but are not heard.
  static constexpr int kMaxVoices = 96;

  // Builds a mixer with no device (headless). Becomes Mixer::current().
  Mixer();
  ~Mixer() override;
  Mixer(const Mixer&) = delete;
  Mixer& operator=(const Mixer&) = delete;

  // The live mixer, or null.
  static Mixer* current() { return current_; }

  // --- output device ---
  // Opens the default SDL audio device (float32 stereo 44100, 1024-frame callbacks) and
  // starts it. False with lastError() saying why when there is none.
  bool openDevice();
  void closeDevice();
  bool hasDevice() const { return device_ != 0; }
  const std::string& lastError() const { return error_; }

  // --- AudioService ---
  void update(float unscaledDt) override;
  // Focus loss: silence the output; voices go on advancing.
  void setOutputMuted(bool muted) override;
  bool outputMuted() const { return outputMuted_; }

  // --- listener ---
  // Scales the whole output, 0..1.
  void setMasterVolume(float v);
  float masterVolume() const { return masterVolume_; }
  // Pauses every source at once: positions freeze and nothing is heard; each source
  // keeps reporting what it reported before (a playing source stays "playing"), and a
  // clip started meanwhile waits at its start until the pause is lifted.
  void setPaused(bool paused);
  bool paused() const { return paused_; }

  // --- rendering (the device callback; tests and benchmarks call it directly) ---
  // Writes `frames` interleaved stereo frames and steps the render voices.
  void render(float* out, int frames);
  // Render voices currently sounding.
  int activeVoices() const;

 private:
  friend class AudioSource;
  struct RenderVoice {
    const AudioClip* clip = nullptr;  // kept alive by held_[slot] on the main thread
    double frame = 0.0;
    float step = 1.0f;                // clip frames per output frame
    float gainL = 1.0f, gainR = 1.0f;
    bool loop = false;
    bool active = false;              // the audio thread clears it when a clip ends
  };
  struct SlotInfo {
    AudioClipPtr held;                // main thread only: keeps the clip alive
    uint32_t serial = 0;              // source voice serial last copied
    bool used = false;
  };

  static void deviceCallback(void* self, uint8_t* stream, int len);
  int acquireSlot();
  void releaseSlotLocked(int slot);
  // Releases the render voices of a source that goes away.
  void forget(AudioSource& src);

  static inline Mixer* current_ = nullptr;
  mutable std::mutex mutex_;
  std::array<RenderVoice, kMaxVoices> voices_{};  // guarded by mutex_
  std::array<SlotInfo, kMaxVoices> slots_{};      // main thread
  std::vector<int> freeSlots_;                    // main thread
  float masterVolume_ = 1.0f;                     // written under mutex_
  bool outputMuted_ = false;                      // written under mutex_
  bool paused_ = false;                           // written under mutex_
  uint32_t device_ = 0;
  bool ownsAudioSubsystem_ = false;
  std::string error_;
};

}  // namespace engine
