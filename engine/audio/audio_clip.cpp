#include "engine/audio/audio_clip.h"

#include <stdexcept>

namespace engine {

AudioClip::AudioClip(std::string name, int channels, std::vector<float> samples)
    : name_(std::move(name)), channels_(channels), frames_(0), samples_(std::move(samples)) {
  if (channels_ != 1 && channels_ != 2)
    throw std::invalid_argument("AudioClip \"" + name_ + "\": channels must be 1 or 2, got " + std::to_string(channels_));
  if (samples_.size() % static_cast<size_t>(channels_) != 0)
    throw std::invalid_argument("AudioClip \"" + name_ + "\": stereo buffer has an odd number of samples");
  frames_ = samples_.size() / static_cast<size_t>(channels_);
}

std::shared_ptr<const AudioClip> AudioClip::mono(std::string name, std::vector<float> samples) {
  return std::make_shared<const AudioClip>(std::move(name), 1, std::move(samples));
}

std::shared_ptr<const AudioClip> AudioClip::stereo(std::string name, std::vector<float> interleaved) {
  return std::make_shared<const AudioClip>(std::move(name), 2, std::move(interleaved));
}

}  // namespace engine
