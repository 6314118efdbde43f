#pragma once
// A sound as the mixer plays it: 16-bit PCM at the engine's one sample rate, mono or
// stereo, immutable once built and shared by every source that plays it. Sixteen bits
// are what the sound card gets in the end and half the memory of float samples; the
// mixer turns them into floats as it sums the voices.
#include <cstddef>
#include <cstdint>
#include <memory>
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

  // One float sample in -1..1 as 16-bit PCM (rounded, clipped; NaN is 0).
  static int16_t toPcm(float v);

  const std::string& name() const { return name_; }
  int channels() const { return channels_; }
  // Sample frames per channel (a stereo frame is one left and one right value).
  size_t sampleCount() const { return frames_; }
  // Seconds.
  float length() const { return static_cast<float>(static_cast<double>(frames_) / kSampleRate); }
  // Interleaved 16-bit samples, sampleCount() * channels() values.
  const int16_t* data() const { return pcm_.data(); }
  // One sample as a float in -1..1.
  float sample(size_t frame, int channel = 0) const {
    return static_cast<float>(pcm_[frame * static_cast<size_t>(channels_) + static_cast<size_t>(channel)]) / kFullScale;
  }
  // Bytes of sample data the clip holds.
  size_t bytes() const { return pcm_.size() * sizeof(int16_t); }

 private:
  void check();
  std::string name_;
  int channels_;
  size_t frames_;
  std::vector<int16_t> pcm_;
};

using AudioClipPtr = std::shared_ptr<const AudioClip>;

}  // namespace engine
