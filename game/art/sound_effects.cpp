// The game's sound effects. Interface sounds are short and tonal (bells, soft squares);
// road sounds are noise shaped by filters; every tail fades to silence so nothing clicks.
#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "engine/audio/synth.h"
#include "game/art/sound_kit.h"
#include "game/art/sound_parts.h"

namespace sounds {

namespace sy = engine::synth;
using sy::Buffer;
using sy::Wave;

namespace {

float hzOf(const char* note) { return sy::midiToHz(static_cast<float>(sy::noteNumber(note))); }

// A soft square-and-triangle blip: the voice of the interface.
Buffer blip(float seconds, float hz, float decaySeconds, float squareMix = 0.35f) {
  Buffer b = sy::tone(Wave::Triangle, seconds, hz, 0.0f, 1.0f - squareMix);
  sy::mixInto(b, sy::tone(Wave::Square, seconds, hz, 0.0f, squareMix));
  sy::lowPass(b, 5000.0f);
  sy::expDecay(b, decaySeconds);
  sy::fade(b, 0.002f, 0.01f);
  return b;
}

// A bright chime: a fundamental with the inharmonic partials of a small bell.
Buffer chime(float seconds, float hz, float decaySeconds) {
  return bell(seconds, hz, {{1.0f, 1.0f}, {2.0f, 0.35f}, {2.76f, 0.25f}, {5.4f, 0.08f}}, decaySeconds);
}

// Metal: a handful of inharmonic partials struck at once.
Buffer clank(float seconds, float hz, float decaySeconds) {
  return bell(seconds, hz, {{1.0f, 1.0f}, {1.47f, 0.8f}, {2.09f, 0.6f}, {2.56f, 0.5f}, {3.31f, 0.35f}, {4.17f, 0.25f}},
              decaySeconds);
}

// A low thud: a sine falling in pitch, dying fast.
Buffer thump(float seconds, float fromHz, float toHz, float decaySeconds) {
  Buffer b = sy::tone(Wave::Sine, seconds, fromHz, toHz);
  sy::expDecay(b, decaySeconds);
  sy::fade(b, 0.001f, 0.02f);
  return b;
}

// Glass and debris: short high pings scattered over `seconds`.
Buffer debris(float seconds, uint32_t seed, int count, float gainEach) {
  Buffer out = sy::silence(seconds);
  uint32_t s = seed;
  auto next = [&s] {
    s ^= s << 13; s ^= s >> 17; s ^= s << 5;
    return static_cast<float>(s) / 4294967296.0f;
  };
  for (int i = 0; i < count; ++i) {
    float at = seconds * 0.7f * next() * next();  // bunched near the impact
    float hz = 2500.0f + 4500.0f * next();
    Buffer p = bell(0.12f, hz, {{1.0f, 1.0f}, {1.6f, 0.5f}}, 0.08f);
    sy::mixInto(out, p, gainEach * (0.5f + 0.5f * next()), at);
  }
  out.resize(sy::framesFor(seconds));
  return out;
}

Buffer finish(Buffer b, float peakLevel, float fadeOut = 0.02f) {
  sy::fade(b, 0.001f, fadeOut);
  sy::normalize(b, peakLevel);
  return b;
}

AudioClipPtr clip(const char* name, Buffer b) { return sy::toClip(name, std::move(b)); }

}  // namespace

// ------------------------------------------------------------------ crashes

AudioClipPtr crash(int variant) {
  variant = std::clamp(variant, 0, kCrashVariants - 1);
  // small, medium, large traffic car; rock or roadside
  static constexpr float kLength[] = {0.9f, 1.2f, 1.6f, 1.3f};
  static constexpr float kBody[] = {520.0f, 380.0f, 210.0f, 300.0f};
  const float len = kLength[variant];
  const uint32_t seed = 0xC2A5u + static_cast<uint32_t>(variant) * 7919u;

  Buffer out = sy::noise(len, seed);
  // The impact: a burst of noise, darker and longer for bigger cars.
  sy::lowPassSweep(out, 7000.0f - 1200.0f * static_cast<float>(variant), 500.0f);
  sy::expDecay(out, 0.25f + 0.12f * static_cast<float>(variant));
  sy::mixInto(out, thump(len, 120.0f - 15.0f * static_cast<float>(variant), 40.0f, 0.35f + 0.1f * static_cast<float>(variant)),
              1.2f);
  Buffer metal = clank(len, kBody[variant], 0.5f + 0.2f * static_cast<float>(variant));
  sy::mixInto(out, metal, variant == 3 ? 0.25f : 0.55f, 0.005f);
  if (variant < 3) {
    sy::mixInto(out, debris(len, seed ^ 0xABCDu, 10 + 4 * variant, 0.22f), 1.0f, 0.02f);
  } else {
    // Scraping along the rail: rough band-passed noise that flutters.
    Buffer scrape = sy::noise(len - 0.1f, seed ^ 0x5C2Au);
    bandSweep(scrape, [](float t) { return 1800.0f - 600.0f * t; }, 4.0f);
    SlowSine flutter(23.0f);
    const float k = std::exp(-1.0f / (0.45f * static_cast<float>(kRate)));
    float level = 1.0f;
    for (float& x : scrape) {
      x *= (0.6f + 0.4f * flutter.next()) * level;
      level *= k;
    }
    sy::mixInto(out, scrape, 0.9f, 0.08f);
  }
  if (variant == 2) {
    // A big car's second crunch as the body folds.
    Buffer second = sy::noise(0.5f, seed ^ 0x2222u);
    sy::lowPass(second, 1500.0f);
    sy::expDecay(second, 0.3f);
    sy::mixInto(out, second, 0.6f, 0.18f);
    sy::mixInto(out, clank(0.8f, 160.0f, 0.6f), 0.4f, 0.18f);
  }
  out.resize(sy::framesFor(len));
  softClip(out, 1.5f);
  static const char* kNames[] = {"crash_small", "crash_medium", "crash_large", "crash_side"};
  return clip(kNames[variant], finish(std::move(out), 0.9f, 0.15f));
}

// ------------------------------------------------------------------ pickups and coins

AudioClipPtr pickup(int variant) {
  variant = std::clamp(variant, 0, kPickupVariants - 1);
  Buffer out;
  switch (variant) {
    case 0: {  // three rising chimes
      const char* notes[] = {"C6", "E6", "G6"};
      for (int i = 0; i < 3; ++i) sy::mixInto(out, chime(0.35f, hzOf(notes[i]), 0.3f), 0.8f, 0.06f * static_cast<float>(i));
      break;
    }
    case 1: {  // a rising warble
      out = sy::toneFn(Wave::Square, 0.45f, [](float t) { return 400.0f * std::exp2(t * 4.5f); }, 0.5f);
      SlowSine tremolo(16.0f);
      for (float& x : out) x *= 0.6f + 0.4f * tremolo.next();
      sy::lowPass(out, 3500.0f);
      sy::fade(out, 0.005f, 0.12f);
      break;
    }
    case 2: {  // a sparkling chord
      sy::mixInto(out, chime(0.6f, hzOf("E6"), 0.5f), 0.7f);
      sy::mixInto(out, chime(0.6f, hzOf("B6"), 0.45f), 0.5f, 0.03f);
      Buffer sparkle = sy::noise(0.5f, 0x5A4Bu, 0.2f);
      sy::biquadHighPass(sparkle, 6000.0f);
      sy::expDecay(sparkle, 0.4f);
      sy::mixInto(out, sparkle);
      break;
    }
    case 3: {  // a quick run up the chord with an echo
      const char* notes[] = {"G5", "C6", "E6", "G6"};
      Buffer run;
      for (int i = 0; i < 4; ++i) sy::mixInto(run, blip(0.18f, hzOf(notes[i]), 0.15f), 0.6f, 0.045f * static_cast<float>(i));
      out = run;
      sy::mixInto(out, run, 0.35f, 0.16f);
      break;
    }
    default: {  // a bubbly bloop and a ping an octave over it
      out = sy::tone(Wave::Sine, 0.2f, 220.0f, 900.0f, 0.8f);
      sy::expDecay(out, 0.5f);
      sy::mixInto(out, chime(0.35f, 1800.0f, 0.25f), 0.5f, 0.12f);
      break;
    }
  }
  static const char* kNames[] = {"pickup_chimes", "pickup_warble", "pickup_sparkle", "pickup_run", "pickup_bloop"};
  // The warble is a dense square: a lower peak keeps it as loud as the chimes.
  return clip(kNames[variant], finish(std::move(out), variant == 1 ? 0.35f : 0.8f, 0.03f));
}

AudioClipPtr coinChime() {
  // Short, since the coin counter restarts it every tenth of a second.
  Buffer out = chime(0.28f, hzOf("B5"), 0.12f);
  sy::mixInto(out, chime(0.22f, hzOf("E6"), 0.18f), 0.9f, 0.06f);
  out.resize(sy::framesFor(0.28f));
  return clip("coin", finish(std::move(out), 0.6f, 0.04f));
}

AudioClipPtr goldTick() {
  Buffer out = bell(0.06f, 2200.0f, {{1.0f, 1.0f}, {1.5f, 0.4f}}, 0.04f);
  Buffer click = sy::noise(0.01f, 0x71C4u, 0.4f);
  sy::highPass(click, 3000.0f);
  sy::mixInto(out, click);
  return clip("gold_tick", finish(std::move(out), 0.5f, 0.01f));
}

AudioClipPtr magnet() {
  SlowSine wobble(18.0f);
  Buffer out = sy::toneFn(Wave::Sine, 0.55f, [&](float t) { return 300.0f * std::exp2(t * 4.0f) + 40.0f * wobble.next(); });
  Buffer octave = sy::toneFn(Wave::Triangle, 0.55f, [](float t) { return 600.0f * std::exp2(t * 4.0f); }, 0.3f);
  sy::mixInto(out, octave);
  sy::envelope(out, {0.02f, 0.1f, 0.7f, 0.3f}, 0.25f);
  return clip("magnet", finish(std::move(out), 0.7f));
}

// ------------------------------------------------------------------ shop and interface

AudioClipPtr buyChime() {
  Buffer out = sy::noise(0.04f, 0xB0B0u, 0.5f);  // the drawer
  sy::biquadHighPass(out, 2500.0f);
  sy::expDecay(out, 0.04f);
  sy::mixInto(out, chime(0.55f, hzOf("C6"), 0.4f), 0.6f, 0.02f);
  sy::mixInto(out, chime(0.55f, hzOf("E6"), 0.4f), 0.5f, 0.02f);
  sy::mixInto(out, chime(0.5f, hzOf("G6"), 0.45f), 0.6f, 0.11f);
  return clip("buy", finish(std::move(out), 0.75f, 0.05f));
}

AudioClipPtr buyCarFanfare() {
  // A brassy arpeggio up to a held major chord.
  auto brass = [](float seconds, float hz, float hold) {
    Buffer b = sy::tone(Wave::Saw, seconds, hz, 0.0f, 0.6f);
    sy::mixInto(b, sy::tone(Wave::Saw, seconds, hz * 1.004f, 0.0f, 0.6f));
    sy::lowPassSweep(b, 900.0f, 3200.0f);
    sy::envelope(b, {0.015f, 0.1f, 0.75f, 0.25f}, hold);
    return b;
  };
  Buffer out;
  const char* run[] = {"C5", "E5", "G5"};
  for (int i = 0; i < 3; ++i) sy::mixInto(out, brass(0.2f, hzOf(run[i]), 0.08f), 0.5f, 0.09f * static_cast<float>(i));
  for (const char* n : {"C5", "E5", "G5", "C6"}) sy::mixInto(out, brass(1.1f, hzOf(n), 0.6f), 0.35f, 0.27f);
  sy::mixInto(out, chime(0.9f, hzOf("C7"), 0.7f), 0.25f, 0.27f);
  return clip("buy_car", finish(std::move(out), 0.8f, 0.1f));
}

AudioClipPtr cannotBuy() {
  // "Uh-uh": two soft low blips, the second lower.
  Buffer out = blip(0.14f, hzOf("E4"), 0.3f, 0.6f);
  sy::mixInto(out, blip(0.2f, hzOf("C4"), 0.3f, 0.6f), 1.0f, 0.16f);
  sy::lowPass(out, 1800.0f);
  return clip("cannot_buy", finish(std::move(out), 0.6f));
}

AudioClipPtr errorBuzz() {
  Buffer out = sy::tone(Wave::Square, 0.25f, 110.0f, 0.0f, 0.6f);
  sy::mixInto(out, sy::tone(Wave::Square, 0.25f, 116.0f, 0.0f, 0.4f));  // the beating makes it a buzz
  sy::lowPass(out, 1200.0f);
  sy::envelope(out, {0.005f, 0.05f, 0.8f, 0.06f}, 0.18f);
  return clip("error", finish(std::move(out), 0.4f));
}

// ------------------------------------------------------------------ countdown

AudioClipPtr readyRiser() {
  // Under the three digits: wind and a tone rising together, gone before "Go".
  constexpr float kLen = 2.9f;
  Buffer wind = sy::noise(kLen, 0x4EAD7u, 0.5f);
  sy::lowPassSweep(wind, 250.0f, 3500.0f);
  Buffer rise = sy::tone(Wave::Saw, kLen, 110.0f, 440.0f, 0.3f);
  sy::mixInto(rise, sy::tone(Wave::Saw, kLen, 165.0f, 660.0f, 0.2f));
  sy::lowPassSweep(rise, 300.0f, 2500.0f);
  sy::mixInto(wind, rise);
  for (size_t i = 0; i < wind.size(); ++i) {
    float t = timeAt(i) / kLen;
    wind[i] *= t * t;  // swells towards the start
  }
  return clip("ready", finish(std::move(wind), 0.5f, 0.08f));
}

AudioClipPtr countdownBeep(int digit) {
  (void)digit;  // the three digits share one pitch, as a start light does
  Buffer out = blip(0.22f, hzOf("A5"), 0.5f, 0.3f);
  sy::envelope(out, {0.003f, 0.03f, 0.85f, 0.05f}, 0.15f);
  static const char* kNames[] = {"count_1", "count_2", "count_3"};
  return clip(kNames[std::clamp(digit, 1, 3) - 1], finish(std::move(out), 0.65f));
}

AudioClipPtr goBeep() {
  Buffer out = blip(0.7f, hzOf("A6"), 1.2f, 0.3f);
  sy::mixInto(out, blip(0.7f, hzOf("A5"), 1.2f, 0.2f), 0.6f);
  sy::envelope(out, {0.003f, 0.05f, 0.8f, 0.25f}, 0.4f);
  return clip("go", finish(std::move(out), 0.75f));
}

AudioClipPtr reviveTick() {
  // A wood-block tick; it comes twice a second at the end, so it stays short.
  Buffer out = bell(0.09f, 1250.0f, {{1.0f, 1.0f}, {2.3f, 0.4f}}, 0.06f);
  sy::mixInto(out, thump(0.05f, 500.0f, 300.0f, 0.03f), 0.5f);
  return clip("revive_tick", finish(std::move(out), 0.55f, 0.01f));
}

// ------------------------------------------------------------------ road

AudioClipPtr pass(int closeness) {
  closeness = std::clamp(closeness, 1, 3);
  // Closer passes are louder, brighter, faster and carry more of the other car's engine.
  const float k = static_cast<float>(closeness - 1) / 2.0f;  // 0 closest .. 1 farthest
  const float len = 0.75f - 0.15f * k;
  const float top = 2600.0f - 1400.0f * k;
  Buffer out = sy::noise(len, 0x9A55u + static_cast<uint32_t>(closeness));
  const float mid = len * 0.4f;
  auto bump = [mid](float t, float width) {
    const float x = (t - mid) / width;
    return std::exp(-x * x);
  };
  bandSweep(out, [&](float t) { return 350.0f + (top - 350.0f) * bump(t, 0.16f + 0.05f * k); }, 1.6f);
  Buffer engine = sy::toneFn(Wave::Saw, len, [&](float t) { return t < mid ? 170.0f : 125.0f; }, 0.35f - 0.25f * k);
  sy::lowPass(engine, 900.0f);
  sy::mixInto(out, engine);
  for (size_t i = 0; i < out.size(); ++i) out[i] *= bump(timeAt(i), 0.14f + 0.05f * k);
  static const char* kNames[] = {"pass_close", "pass_mid", "pass_far"};
  return clip(kNames[closeness - 1], finish(std::move(out), 0.85f - 0.25f * k, 0.05f));
}

AudioClipPtr fogLight() {
  // The switch, then the beam opening up.
  Buffer out = sy::noise(0.012f, 0xF06u, 0.6f);
  sy::highPass(out, 2000.0f);
  Buffer beam = sy::tone(Wave::Saw, 0.9f, hzOf("E4"), 0.0f, 0.3f);
  sy::mixInto(beam, sy::tone(Wave::Saw, 0.9f, hzOf("B4"), 0.0f, 0.25f));
  sy::mixInto(beam, sy::tone(Wave::Saw, 0.9f, hzOf("E5"), 0.0f, 0.2f));
  sy::lowPassSweep(beam, 300.0f, 6000.0f);
  sy::envelope(beam, {0.15f, 0.2f, 0.6f, 0.4f}, 0.45f);
  sy::mixInto(out, beam, 1.0f, 0.03f);
  return clip("fog_light", finish(std::move(out), 0.65f, 0.05f));
}

AudioClipPtr gameOverJingle() {
  // Down the minor scale, the last note bending with vibrato: a gentle "too bad".
  auto horn = [](float seconds, float hz, float hold, float vib) {
    SlowSine vibrato(5.5f);
    Buffer b = sy::toneFn(Wave::Saw, seconds, [&](float t) {
      return hz * (1.0f + vib * std::min(1.0f, t / 0.4f) * vibrato.next());
    }, 0.6f);
    sy::mixInto(b, sy::tone(Wave::Triangle, seconds, hz * 0.5f, 0.0f, 0.4f));
    sy::lowPass(b, 1400.0f);
    sy::envelope(b, {0.02f, 0.1f, 0.7f, 0.25f}, hold);
    return b;
  };
  Buffer out;
  const char* notes[] = {"G4", "Eb4", "D4"};
  for (int i = 0; i < 3; ++i) sy::mixInto(out, horn(0.45f, hzOf(notes[i]), 0.2f, 0.0f), 0.7f, 0.3f * static_cast<float>(i));
  sy::mixInto(out, horn(1.4f, hzOf("C4"), 1.0f, 0.012f), 0.8f, 0.9f);
  sy::mixInto(out, horn(1.4f, hzOf("G3"), 1.0f, 0.0f), 0.35f, 0.9f);
  return clip("game_over", finish(std::move(out), 0.75f, 0.2f));
}

AudioClipPtr shield() {
  // A shimmering open fifth swelling up, with a sweep through it.
  constexpr float kLen = 1.3f;
  Buffer out;
  for (const char* n : {"C5", "G5", "C6"}) {
    Buffer v = sy::vibrato(Wave::Sine, kLen, hzOf(n), hzOf(n) * 0.006f, 6.0f);
    sy::mixInto(out, v, 0.35f);
  }
  SlowSine shimmer(11.0f);
  for (float& x : out) x *= 0.75f + 0.25f * shimmer.next();
  Buffer sweep = sy::tone(Wave::Saw, kLen, 200.0f, 1600.0f, 0.25f);
  bandSweep(sweep, [](float t) { return 400.0f * std::exp2(t * 3.0f); }, 3.0f);
  sy::mixInto(out, sweep);
  sy::envelope(out, {0.08f, 0.3f, 0.7f, 0.5f}, 0.8f);
  return clip("shield", finish(std::move(out), 0.6f, 0.1f));
}

AudioClipPtr brakeSqueal() {
  constexpr float kLen = 0.9f;
  SlowSine slow(7.0f), fast(31.0f);  // the tyre's judder
  Buffer tone = sy::toneFn(Wave::Triangle, kLen, [&](float t) {
    return 2300.0f + 120.0f * slow.next() + 60.0f * fast.next() - 300.0f * t;
  }, 0.5f);
  Buffer hiss = sy::noise(kLen, 0xB4A4Eu, 0.6f);
  sy::biquadBandPass(hiss, 2400.0f, 6.0f);
  sy::mixInto(tone, hiss);
  sy::envelope(tone, {0.03f, 0.1f, 0.8f, 0.3f}, 0.55f);
  return clip("brake", finish(std::move(tone), 0.5f));
}

AudioClipPtr warningAlert() {
  Buffer out = blip(0.16f, 880.0f, 0.6f, 0.5f);
  sy::envelope(out, {0.003f, 0.02f, 0.9f, 0.03f}, 0.13f);
  Buffer low = blip(0.19f, 660.0f, 0.6f, 0.5f);
  sy::envelope(low, {0.003f, 0.02f, 0.9f, 0.05f}, 0.14f);
  sy::mixInto(out, low, 1.0f, 0.16f);
  return clip("warning", finish(std::move(out), 0.6f));
}

AudioClipPtr shiftUp() {
  // Out of the tunnel: the blow-off hiss of the gear change, a clunk, and a rising call.
  Buffer out = sy::noise(0.35f, 0x5F1Fu, 0.6f);
  sy::biquadHighPass(out, 2500.0f);
  sy::expDecay(out, 0.3f);
  sy::mixInto(out, thump(0.12f, 180.0f, 90.0f, 0.08f), 0.7f);
  const char* notes[] = {"E5", "A5", "E6"};
  for (int i = 0; i < 3; ++i) sy::mixInto(out, blip(0.3f, hzOf(notes[i]), 0.35f, 0.25f), 0.45f, 0.1f + 0.07f * static_cast<float>(i));
  return clip("shift_up", finish(std::move(out), 0.7f, 0.05f));
}

AudioClipPtr boostLoop() {
  // On the boost strip: roaring wind and a high turbine whine. Whole cycles in the loop.
  constexpr float kLoop = 2.0f;
  Buffer out = sy::noise(kLoop, 0xB005Fu, 0.8f);
  const float whine = sy::loopFrequency(1400.0f, kLoop), flutter = sy::loopFrequency(6.0f, kLoop);
  Buffer tone = sy::tone(Wave::Sine, kLoop, whine, 0.0f, 0.18f);
  sy::mixInto(tone, sy::tone(Wave::Sine, kLoop, 2.0f * whine, 0.0f, 0.07f));
  processLoop(out, [](Buffer& b) {
    sy::biquadBandPass(b, 900.0f, 0.7f);
    sy::lowPass(b, 3000.0f);
  });
  sy::mixInto(out, tone);
  SlowSine turbine(flutter);
  for (float& x : out) x *= 0.85f + 0.15f * turbine.next();
  sy::normalize(out, 0.6f);
  return clip("boost_loop", std::move(out));
}

AudioClipPtr rumbleLoop() {
  // On the slow strip: low rumble and the tyres drumming over the ridges.
  constexpr float kLoop = 2.0f;
  Buffer out = sy::noise(kLoop, 0x5105u);
  processLoop(out, [](Buffer& b) { sy::biquadLowPass(b, 220.0f, 0.9f); });
  const float ridges = sy::loopFrequency(11.0f, kLoop), body = sy::loopFrequency(46.0f, kLoop);
  Buffer thud = sy::tone(Wave::Sine, kLoop, body, 0.0f, 0.5f);
  sy::mixInto(out, thud);
  // A knock at each ridge, dying away before the next.
  const double step = static_cast<double>(ridges) / kRate;
  const float k = std::exp(-9.0f * static_cast<float>(step));
  double phase = 0.0;
  float knock = 1.0f;
  for (float& x : out) {
    x *= 0.35f + 0.65f * knock;
    knock *= k;
    phase += step;
    if (phase >= 1.0) {
      phase -= 1.0;
      knock = 1.0f;
    }
  }
  softClip(out, 1.5f);
  sy::normalize(out, 0.65f);
  return clip("rumble_loop", std::move(out));
}

AudioClipPtr nitroBurst() {
  constexpr float kLen = 1.1f;
  Buffer out = sy::noise(kLen, 0x9E991u);
  sy::lowPassSweep(out, 7000.0f, 500.0f);
  sy::envelope(out, {0.01f, 0.15f, 0.5f, 0.6f}, 0.4f);
  sy::mixInto(out, thump(0.4f, 90.0f, 45.0f, 0.3f), 0.8f);
  Buffer flame = sy::tone(Wave::Saw, kLen, 140.0f, 70.0f, 0.2f);
  sy::lowPass(flame, 600.0f);
  sy::envelope(flame, {0.01f, 0.2f, 0.5f, 0.5f}, 0.4f);
  sy::mixInto(out, flame);
  return clip("nitro", finish(std::move(out), 0.8f, 0.1f));
}

AudioClipPtr policeSiren(int variant) {
  variant = std::clamp(variant, 0, kPoliceSirens - 1);
  constexpr float kLen = 2.6f;
  // The wail sweeps slowly; the yelp fast.
  Buffer out = variant == 0 ? sy::vibrato(Wave::Triangle, kLen, 1000.0f, 380.0f, 0.77f, Wave::Triangle, 0.7f)
                            : sy::vibrato(Wave::Triangle, kLen, 1000.0f, 350.0f, 3.8f, Wave::Saw, 0.7f);
  Buffer edge = variant == 0 ? sy::vibrato(Wave::Square, kLen, 1000.0f, 380.0f, 0.77f, Wave::Triangle, 0.15f)
                             : sy::vibrato(Wave::Square, kLen, 1000.0f, 350.0f, 3.8f, Wave::Saw, 0.15f);
  sy::mixInto(out, edge);
  sy::biquadLowPass(out, 3500.0f);
  sy::highPass(out, 300.0f);
  // It comes up from behind and passes: swell in, fade away.
  sy::envelope(out, {0.6f, 0.2f, 0.85f, 1.0f}, 1.6f);
  return clip(variant == 0 ? "police_wail" : "police_yelp", finish(std::move(out), 0.55f, 0.05f));
}

AudioClipPtr horn() {
  constexpr float kLen = 0.5f;
  Buffer out = sy::tone(Wave::Saw, kLen, hzOf("F4"), 0.0f, 0.5f);
  sy::mixInto(out, sy::tone(Wave::Saw, kLen, hzOf("A4"), 0.0f, 0.45f));
  sy::biquadBandPass(out, 900.0f, 0.9f);
  sy::envelope(out, {0.01f, 0.05f, 0.9f, 0.06f}, 0.42f);
  return clip("horn", finish(std::move(out), 0.6f));
}

AudioClipPtr ambulanceSiren() {
  constexpr float kLen = 2.0f;
  Buffer out = sy::vibrato(Wave::Square, kLen, 865.0f, 95.0f, 1.0f, Wave::Square, 0.4f);
  sy::mixInto(out, sy::vibrato(Wave::Triangle, kLen, 865.0f, 95.0f, 1.0f, Wave::Square, 0.5f));
  sy::biquadLowPass(out, 3000.0f);
  return clip("ambulance", finish(std::move(out), 0.35f, 0.05f));
}

}  // namespace sounds
