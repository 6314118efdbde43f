#pragma once
// A sound as the mixer plays it: float PCM at the engine's one sample rate, mono or
// stereo, immutable once built and shared by every source that plays it.
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class AudioClip {
 public:
  // Every clip and the output device run at this rate, so the mixer never resamples
  // except for pitch.
  static constexpr int kSampleRate = 44100;

  // `samples` is interleaved (L R L R ...) when channels is 2. Throws
  // std::invalid_argument for a channel count other than 1 or 2, or a stereo buffer
  // of odd size.
  AudioClip(std::string name, int channels, std::vector<float> samples);

  static std::shared_ptr<const AudioClip> mono(std::string name, std::vector<float> samples);
  static std::shared_ptr<const AudioClip> stereo(std::string name, std::vector<float> interleaved);

  const std::string& name() const { return name_; }
  int channels() const { return channels_; }
  // Sample frames per channel (a stereo frame is one left and one right value).
  size_t sampleCount() const { return frames_; }
  // Seconds.
  float length() const { return static_cast<float>(static_cast<double>(frames_) / kSampleRate); }
  // Interleaved samples, sampleCount() * channels() values.
  const float* data() const { return samples_.data(); }
  float sample(size_t frame, int channel = 0) const { return samples_[frame * channels_ + channel]; }

 private:
  std::string name_;
  int channels_;
  size_t frames_;
  std::vector<float> samples_;
};

using AudioClipPtr = std::shared_ptr<const AudioClip>;

}  // namespace engine
