#pragma once
// A sound as the mixer plays it: 16-bit PCM at the engine's one sample rate, mono or
// stereo, immutable once built and shared by every source that plays it. Sixteen bits
// are what the sound card gets in the end and half the memory of float samples; the
// mixer turns them into floats as it sums the voices.
//
// A clip can also be deferred: it holds only the recipe, and its samples are made the
// first time anything asks for them, its name or its length, on whichever thread asks
// first (the others wait for that one). Synthesizing every sound costs far more than the
// rest of start-up, and a headless run plays only a few of them.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace engine {

class AudioClip {
 public:
  // Every clip and the output device run at this rate, so the mixer never resamples
  // except for pitch.
  static constexpr int kSampleRate = 44100;
  // pcm / kFullScale is the sample as a float: halves, quarters ... come back exactly,
  // and +1.0 itself is held as the largest value, 32767.
  static constexpr float kFullScale = 32768.0f;

  // `samples` is interleaved (L R L R ...) when channels is 2; floats beyond -1..1 are
  // clipped and a NaN is silence. Throws std::invalid_argument for a channel count other
  // than 1 or 2, or a stereo buffer of odd size.
  AudioClip(std::string name, int channels, const std::vector<float>& samples);
  AudioClip(std::string name, int channels, std::vector<int16_t> pcm);

  static std::shared_ptr<const AudioClip> mono(std::string name, const std::vector<float>& samples);
  static std::shared_ptr<const AudioClip> stereo(std::string name, const std::vector<float>& interleaved);
  // Two channels of the same length or not (the shorter one ends in silence).
  static std::shared_ptr<const AudioClip> stereo(std::string name, const std::vector<float>& left, const std::vector<float>& right);

  // A clip made by `make` when it is first used (see the top of this file). `make` must
  // be pure and must not return a deferred clip that is not made yet by another path;
  // an exception from it reaches the first user, and the clip stays empty and silent.
  static std::shared_ptr<const AudioClip> deferred(std::function<std::shared_ptr<const AudioClip>()> make);

  // One float sample in -1..1 as 16-bit PCM (rounded, clipped; NaN is 0).
  static int16_t toPcm(float v);

  const std::string& name() const { return self().name_; }
  int channels() const { return self().channels_; }
  // Sample frames per channel (a stereo frame is one left and one right value).
  size_t sampleCount() const { return self().frames_; }
  // Seconds.
  float length() const { return static_cast<float>(static_cast<double>(sampleCount()) / kSampleRate); }
  // Interleaved 16-bit samples, sampleCount() * channels() values.
  const int16_t* data() const { return self().pcm_.data(); }
  // One sample as a float in -1..1.
  float sample(size_t frame, int channel = 0) const {
    const AudioClip& c = self();
    return static_cast<float>(c.pcm_[frame * static_cast<size_t>(c.channels_) + static_cast<size_t>(channel)]) / kFullScale;
  }
  // Bytes of sample data the clip holds.
  size_t bytes() const { return self().pcm_.size() * sizeof(int16_t); }

  // Whether the samples exist (always for a clip that is not deferred).
  bool made() const { return !recipe_ || done_.load(std::memory_order_acquire); }
  // Makes a deferred clip's samples now, if nobody has yet.
  void make() const { (void)self(); }

 private:
  struct Recipe {
    std::once_flag once;
    std::function<std::shared_ptr<const AudioClip>()> make;
    std::shared_ptr<const AudioClip> result;
  };
  struct DeferredTag {};

 public:
  // For deferred() only (make_shared needs it public).
  AudioClip(DeferredTag, std::function<std::shared_ptr<const AudioClip>()> make);

 private:
  void check();
  // The clip that holds the samples: this one, or a deferred clip's result.
  const AudioClip& self() const {
    if (!recipe_) return *this;
    if (!done_.load(std::memory_order_acquire)) makeNow();
    return recipe_->result ? recipe_->result->self() : *this;
  }
  void makeNow() const;

  std::string name_;
  int channels_;
  size_t frames_;
  std::vector<int16_t> pcm_;
  std::unique_ptr<Recipe> recipe_;  // set for a deferred clip, for its whole life
  mutable std::atomic<bool> done_{false};
};

using AudioClipPtr = std::shared_ptr<const AudioClip>;

}  // namespace engine
