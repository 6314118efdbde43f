#pragma once
// Small building blocks the game's sounds share on top of engine/audio/synth.h: loops
// that are periodic by construction, a sweeping band-pass for whooshes, bells, and a
// circular echo for music loops.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <utility>
#include <vector>

#include "engine/audio/synth.h"

namespace sounds {

using engine::synth::Buffer;
using engine::synth::kRate;

// Seconds per sample frame index.
inline float timeAt(size_t i) { return static_cast<float>(i) / static_cast<float>(kRate); }

// Runs stateful processing (filters) over a buffer whose content repeats with its own
// length, so the result loops without a seam: the buffer is processed twice over and
// the second pass, where every filter has settled into the loop, is kept.
void processLoop(Buffer& loop, const std::function<void(Buffer&)>& fx);

// A state-variable band-pass whose centre follows hzAt(t) (t in seconds); q about 1..8.
template <class F>
void bandSweep(Buffer& buf, F&& hzAt, float q) {
  float low = 0.0f, band = 0.0f;
  const float damp = 1.0f / q;
  for (size_t i = 0; i < buf.size(); ++i) {
    float hz = hzAt(timeAt(i));
    // 2 sin(pi f / rate) by its series: within 0.5 % up to the clamp at a fifth of the rate.
    const float x = 3.14159265f * std::min(hz, kRate * 0.2f) / static_cast<float>(kRate);
    const float f = 2.0f * x * (1.0f - x * x * (1.0f / 6.0f));
    float high = buf[i] - low - damp * band;
    band += f * high;
    low += f * band;
    buf[i] = band;
  }
}

// A struck bell or chime: sine partials at the given ratios of hz, each dying away over
// decaySeconds divided by its ratio (upper partials fade first).
Buffer bell(float seconds, float hz, std::initializer_list<std::pair<float, float>> ratiosAndGains,
            float decaySeconds);

// Repeats of the buffer `delaySeconds` apart, each `feedback` times the last, wrapped
// round the end so a music loop stays seamless. Returns only the repeats (the dry signal
// is not included), so the caller places them in the stereo field.
Buffer loopEcho(const Buffer& dry, float delaySeconds, float feedback, int repeats);

// tanh-like saturation (a rational approximation, several times cheaper than std::tanh
// over the seconds of engine and crash sound); drive 1 is mild. Scaled so a full-scale
// sample stays at full scale.
void softClip(Buffer& buf, float drive);

// A sine stepped by rotation instead of std::sin per sample: tremolo, wobble, bell
// partials. Steady frequency only.
struct SlowSine {
  explicit SlowSine(float hz, float phase01 = 0.0f);
  // The value, then one sample on.
  float next() {
    const float v = static_cast<float>(s);
    const double nc = c * k1 - s * k2;
    s = s * k1 + c * k2;
    c = nc;
    return v;
  }
  double c, s, k1, k2;
};

// Scales to the given loudness (root mean square), but never past `maxPeak`: dense
// sounds such as engine hums are levelled by how loud they sound, not by their peaks.
void levelTo(Buffer& buf, float targetRms, float maxPeak);

// Peak absolute sample.
float peak(const Buffer& b);
// Root mean square.
float rms(const Buffer& b);

}  // namespace sounds
