/*
 * Shapes, synthesises and measures sample buffers for the generated sounds. Most functions change
 * the caller's buffer in place, while bell and loopEcho return new ones. bell steps one SlowSine
 * per partial, and levelTo takes its gain from rms and peak, so it belongs after any filtering or
 * clipping that alters loudness.
 */
#include "game/art/sound_kit.h"

#include <algorithm>
#include <cmath>

namespace sounds {

// fx must leave the doubled buffer at 2n samples, because everything after the first n is copied
// back into loop.
void processLoop(Buffer& loop, const std::function<void(Buffer&)>& fx) {
  const size_t n = loop.size();
  if (n == 0) return;
  Buffer twice(2 * n);
  std::copy(loop.begin(), loop.end(), twice.begin());
  std::copy(loop.begin(), loop.end(), twice.begin() + static_cast<std::ptrdiff_t>(n));
  fx(twice);
  std::copy(twice.begin() + static_cast<std::ptrdiff_t>(n), twice.end(), loop.begin());
}

Buffer bell(float seconds, float hz, std::initializer_list<std::pair<float, float>> ratiosAndGains,
            float decaySeconds) {
  Buffer out(engine::synth::framesFor(seconds), 0.0f);
  for (auto [ratio, g] : ratiosAndGains) {
    if (hz * ratio >= kRate * 0.45f) continue;
    // A partial has fallen by 60 dB at the end of its decay: nothing is rendered past it.
    const float decay = decaySeconds / std::max(1.0f, ratio * 0.7f);
    const size_t n = std::min(out.size(), engine::synth::framesFor(decay));
    // Per-sample factor that multiplies up to 0.001 (-60 dB) over the decay.
    const float k = static_cast<float>(std::pow(0.001, 1.0 / (static_cast<double>(decay) * kRate)));
    SlowSine osc(hz * ratio);
    float level = g;
    for (size_t i = 0; i < n; ++i) {
      out[i] += level * osc.next();
      level *= k;
    }
  }
  // A 2 ms attack: a struck bell has no click.
  engine::synth::fade(out, 0.002f, 0.0f);
  return out;
}

Buffer loopEcho(const Buffer& dry, float delaySeconds, float feedback, int repeats) {
  const size_t n = dry.size();
  Buffer out(n, 0.0f);
  if (n == 0) return out;
  const size_t d = engine::synth::framesFor(delaySeconds) % n;
  float g = 1.0f;
  size_t shift = 0;
  for (int k = 1; k <= repeats; ++k) {
    g *= feedback;
    // Both terms are below n, so one subtraction wraps j. With n = 100 and d = 40 the shifts run
    // 40, 80, 20.
    shift = (shift + d) % n;
    for (size_t i = 0; i < n; ++i) {
      size_t j = i + shift;
      if (j >= n) j -= n;
      out[j] += g * dry[i];
    }
  }
  return out;
}

namespace {
// At x = 3 the fraction is 108 / 108 = 1, so the clamps join it without a step.
inline float fastTanh(float x) {
  if (x > 3.0f) return 1.0f;
  if (x < -3.0f) return -1.0f;
  const float x2 = x * x;
  return x * (27.0f + x2) / (27.0f + 9.0f * x2);
}
}  // namespace

void softClip(Buffer& buf, float drive) {
  if (!(drive > 0.0f)) return;
  // Drive 1 gives 28 / 36, so norm is about 1.29 and an input of 1 returns to 1.
  const float norm = 1.0f / fastTanh(drive);
  for (float& s : buf) s = fastTanh(s * drive) * norm;
}

SlowSine::SlowSine(float hz, float phase01) {
  const double w = 6.283185307179586 * hz / kRate, p = 6.283185307179586 * phase01;
  c = std::cos(p);
  s = std::sin(p);
  k1 = std::cos(w);
  k2 = std::sin(w);
}

// The smaller gain wins: rms 0.1 and peak 0.5 with limits 0.3 and 0.8 allow 3 and 1.6, so 1.6 is
// used. Silence stays untouched, avoiding a division by zero.
void levelTo(Buffer& buf, float targetRms, float maxPeak) {
  const float r = rms(buf), p = peak(buf);
  if (r <= 0.0f || p <= 0.0f) return;
  engine::synth::gain(buf, std::min(targetRms / r, maxPeak / p));
}

float peak(const Buffer& b) {
  float m = 0.0f;
  for (float s : b) m = std::max(m, std::abs(s));
  return m;
}

float rms(const Buffer& b) {
  if (b.empty()) return 0.0f;
  double acc = 0.0;
  for (float s : b) acc += static_cast<double>(s) * s;
  return static_cast<float>(std::sqrt(acc / static_cast<double>(b.size())));
}

}  // namespace sounds
