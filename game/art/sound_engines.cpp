// Engine sounds of the eight player cars. Each car has its own voice: a firing frequency,
// a wave for the combustion pulses, a half-frequency lump (the burble of a big V8), a
// harmonic for bite, combustion noise that pulses with the firing, an optional turbo or
// electric whine, a filter and an amount of grit. The hum is what the "speedUp" source
// loops for the whole drive, so it is kept warm and not too bright.
#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "engine/audio/synth.h"
#include "game/art/sound_kit.h"
#include "game/art/sound_parts.h"

namespace sounds {

namespace sy = engine::synth;
using sy::Wave;

namespace {

struct CarVoice {
  const char* name;
  float hz;          // firing frequency while cruising
  Wave wave;         // combustion pulse shape
  float duty;        // square only
  float sub;         // half-frequency lump
  float bite;        // saw an octave up
  float noise;       // combustion noise, pulsing with the firing
  float cutoff;      // low-pass
  float drive;       // tanh grit
  float whineHz;     // turbo or electric whine while cruising, 0 = none
  float whine;
  float wobbleHz;    // slow unsteadiness of the level
};

// By car index: Dreamer, Wildfire, Firebird, Meteor, Slayer, Nebula, Lightning, Poison.
// Pitch and grit rise roughly with the car's price; the odd ones out have a character
// of their own (Firebird's muscle-car burble, Meteor's turbo, Nebula's electric whine).
constexpr std::array<CarVoice, kCarVoices> kVoices{{
    {"Dreamer", 104.0f, Wave::Triangle, 0.5f, 0.15f, 0.22f, 0.12f, 900.0f, 1.2f, 0.0f, 0.0f, 3.0f},
    {"Wildfire", 92.0f, Wave::Saw, 0.5f, 0.10f, 0.30f, 0.20f, 1300.0f, 1.7f, 0.0f, 0.0f, 4.0f},
    {"Firebird", 58.0f, Wave::Square, 0.35f, 0.55f, 0.28f, 0.25f, 700.0f, 2.2f, 0.0f, 0.0f, 2.5f},
    {"Meteor", 118.0f, Wave::Square, 0.40f, 0.10f, 0.28f, 0.16f, 1100.0f, 1.4f, 2300.0f, 0.06f, 3.0f},
    {"Slayer", 146.0f, Wave::Saw, 0.5f, 0.06f, 0.36f, 0.16f, 2000.0f, 1.6f, 0.0f, 0.0f, 5.0f},
    {"Nebula", 74.0f, Wave::Sine, 0.5f, 0.20f, 0.14f, 0.06f, 800.0f, 1.0f, 880.0f, 0.16f, 2.0f},
    {"Lightning", 172.0f, Wave::Saw, 0.5f, 0.05f, 0.24f, 0.10f, 2400.0f, 1.3f, 3400.0f, 0.04f, 6.0f},
    {"Poison", 66.0f, Wave::Square, 0.28f, 0.45f, 0.42f, 0.30f, 1000.0f, 3.0f, 0.0f, 0.0f, 3.5f},
}};

const CarVoice& voice(int car) { return kVoices[static_cast<size_t>(std::clamp(car, 0, kCarVoices - 1))]; }

}  // namespace

CarSounds carSounds(int car) {
  const CarVoice& v = voice(car);
  // The hum is built from one period of the tone, repeated: two firing cycles (the
  // half-frequency lump's period) fit a whole number of samples, and the loop a whole
  // number of those periods, so the loop is seamless and costs little to make.
  const size_t period = static_cast<size_t>(std::lround(2.0 * kRate / v.hz));
  const float hz = 2.0f * static_cast<float>(kRate) / static_cast<float>(period);
  const size_t frames = period * static_cast<size_t>(std::lround(1.5 * kRate / static_cast<double>(period)));
  const float loopSeconds = static_cast<float>(frames) / static_cast<float>(kRate);

  sy::Buffer tonal(period), firing(period);
  sy::Oscillator pulse{v.wave, v.duty}, bite{Wave::Saw}, sub{Wave::Sine};
  for (size_t i = 0; i < period; ++i) {
    firing[i] = pulse.next(hz);
    tonal[i] = firing[i] + v.bite * bite.next(2.0f * hz) + v.sub * sub.next(0.5f * hz);
  }
  sy::Buffer noise = sy::noise(loopSeconds, 0x5EED0000u + static_cast<uint32_t>(car));
  noise.resize(frames, 0.0f);
  sy::Buffer whine = v.whine > 0 ? sy::tone(Wave::Sine, loopSeconds, sy::loopFrequency(v.whineHz, loopSeconds), 0.0f, v.whine)
                                 : sy::Buffer();
  SlowSine wobble(sy::loopFrequency(v.wobbleHz, loopSeconds));
  sy::Buffer hum(frames);
  for (size_t i = 0, j = 0; i < frames; ++i, j = j + 1 == period ? 0 : j + 1) {
    // Combustion noise rides on the pulses: it is loudest as each cylinder fires.
    float x = tonal[j] + v.noise * noise[i] * (0.35f + 0.65f * std::max(0.0f, firing[j]));
    if (i < whine.size()) x += whine[i];
    hum[i] = x * (1.0f + 0.07f * wobble.next());
  }
  processLoop(hum, [&](sy::Buffer& b) {
    sy::biquadLowPass(b, v.cutoff, 0.8f);
    softClip(b, v.drive);
    // After the grit: clipping a lopsided pulse leaves an offset, and the high-pass takes
    // it out along with the rumble below hearing.
    sy::highPass(b, 35.0f);
  });
  // Every car about as loud: the gritty ones are dense, the smooth ones peaky.
  levelTo(hum, 0.3f, 0.8f);

  // The start: the starter motor, then the same engine catching, revving once and
  // settling to idle (the hum played back faster and slower).
  constexpr float kLength = 1.9f, kCatch = 0.55f;
  sy::Buffer starter = sy::toneFn(Wave::Saw, kCatch + 0.05f, [](float t) { return 190.0f + 60.0f * t; }, 0.35f);
  sy::mixInto(starter, sy::noise(kCatch + 0.05f, 0xC0FFEEu + static_cast<uint32_t>(car), 0.25f));
  SlowSine chug(9.0f);  // a chug at each compression stroke
  for (float& x : starter) x *= 0.45f + 0.55f * std::max(0.0f, chug.next());
  sy::biquadLowPass(starter, 1600.0f);
  sy::fade(starter, 0.01f, 0.06f);

  sy::Buffer start(sy::framesFor(kLength), 0.0f);
  const size_t catchAt = sy::framesFor(kCatch);
  const float revK = std::exp(-1.0f / (0.3f * static_cast<float>(kRate)));
  double pos = 0.0;
  float fall = 1.0f;
  for (size_t i = catchAt; i < start.size(); ++i) {
    const float u = timeAt(i - catchAt);
    float rev;
    if (u < 0.22f) {
      rev = u / 0.22f;
    } else {
      fall *= revK;
      rev = fall;
    }
    const float rate = 0.55f * (1.0f + 1.1f * rev);  // idle is 0.55 of the cruising pitch
    const size_t a = static_cast<size_t>(pos);
    const float f = static_cast<float>(pos - static_cast<double>(a));
    const float x = hum[a] + (hum[a + 1 == frames ? 0 : a + 1] - hum[a]) * f;
    start[i] = x * std::min(1.0f, u / 0.04f) * (0.6f + 0.4f * rev);
    pos += rate;
    if (pos >= static_cast<double>(frames)) pos -= static_cast<double>(frames);
  }
  sy::mixInto(start, starter, 0.8f);
  sy::fade(start, 0.0f, 0.35f);
  levelTo(start, 0.25f, 0.85f);

  return {sy::toClip(std::string("engine_") + v.name, std::move(hum)),
          sy::toClip(std::string("start_") + v.name, std::move(start))};
}

}  // namespace sounds
