/*
 * Turns float samples into 16-bit PCM clips and runs the recipe of a deferred one. Every float
 * input is converted through toPcm() and ends in the PCM constructor, where check() validates the
 * layout and derives the frame count. A deferred clip starts as an empty mono shell; the first
 * accessor that needs its contents reaches makeNow(), and from then on the accessors read the
 * recipe's result.
 */
#include "engine/audio/audio_clip.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <stdexcept>

namespace engine {

int16_t AudioClip::toPcm(float v) {
  if (!(v == v)) return 0;  // NaN
  // 1.0 scales to 32768, one past the int16_t range, so the second clamp holds it at 32767; -1.0
  // fits exactly as -32768.
  const long q = std::lround(std::clamp(v, -1.0f, 1.0f) * kFullScale);
  return static_cast<int16_t>(std::clamp(q, -32768L, 32767L));
}

namespace {
std::vector<int16_t> convert(const std::vector<float>& samples) {
  std::vector<int16_t> out(samples.size());
  std::transform(samples.begin(), samples.end(), out.begin(), AudioClip::toPcm);
  return out;
}
}  // namespace

AudioClip::AudioClip(std::string name, int channels, const std::vector<float>& samples)
    : AudioClip(std::move(name), channels, convert(samples)) {}

AudioClip::AudioClip(std::string name, int channels, std::vector<int16_t> pcm)
    : name_(std::move(name)), channels_(channels), frames_(0), pcm_(std::move(pcm)) {
  check();
}

void AudioClip::check() {
  // The channel count is tested first because the size test divides by it.
  if (channels_ != 1 && channels_ != 2)
    throw std::invalid_argument("AudioClip \"" + name_ + "\": channels must be 1 or 2, got " + std::to_string(channels_));
  if (pcm_.size() % static_cast<size_t>(channels_) != 0)
    throw std::invalid_argument("AudioClip \"" + name_ + "\": stereo buffer has an odd number of samples");
  frames_ = pcm_.size() / static_cast<size_t>(channels_);
}

AudioClip::AudioClip(DeferredTag, std::function<std::shared_ptr<const AudioClip>()> make)
    : channels_(1), frames_(0), recipe_(std::make_unique<Recipe>()) {
  recipe_->make = std::move(make);
}

std::shared_ptr<const AudioClip> AudioClip::deferred(std::function<std::shared_ptr<const AudioClip>()> make) {
  return std::make_shared<const AudioClip>(DeferredTag{}, std::move(make));
}

void AudioClip::makeNow() const {
  Recipe& r = *recipe_;
  std::exception_ptr failed;
  // Exceptions are caught inside, so call_once counts as done and the recipe is not run again; one
  // that escaped would leave the flag open for the next caller.
  std::call_once(r.once, [&r, &failed] {
    try {
      r.result = r.make();
      if (r.result) r.result->make();
    } catch (...) {
      // The clip stays what this object already is: empty, mono, silent.
      r.result.reset();
      failed = std::current_exception();
    }
    r.make = nullptr;  // its captures are not needed any more
  });
  // Set after a failure too, and before the rethrow. The release pairs with the acquire loads in
  // self() and made(): a thread that sees true also sees the result.
  done_.store(true, std::memory_order_release);
  if (failed) std::rethrow_exception(failed);
}

std::shared_ptr<const AudioClip> AudioClip::mono(std::string name, const std::vector<float>& samples) {
  return std::make_shared<const AudioClip>(std::move(name), 1, samples);
}

std::shared_ptr<const AudioClip> AudioClip::stereo(std::string name, const std::vector<float>& interleaved) {
  return std::make_shared<const AudioClip>(std::move(name), 2, interleaved);
}

std::shared_ptr<const AudioClip> AudioClip::stereo(std::string name, const std::vector<float>& left,
                                                   const std::vector<float>& right) {
  const size_t n = std::max(left.size(), right.size());
  // Straight into 16 bits: no float copy of the interleaved sound on the way.
  std::vector<int16_t> pcm(2 * n, 0);
  for (size_t i = 0; i < left.size(); ++i) pcm[2 * i] = toPcm(left[i]);
  for (size_t i = 0; i < right.size(); ++i) pcm[2 * i + 1] = toPcm(right[i]);
  return std::make_shared<const AudioClip>(std::move(name), 2, std::move(pcm));
}

}  // namespace engine
