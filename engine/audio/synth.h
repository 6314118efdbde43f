#pragma once
// Sound synthesis: every sound and music loop of the game is built from these at start.
// Buffers are mono floats at AudioClip::kSampleRate; the functions are pure (a buffer in,
// a buffer out, or one buffer changed in place) and allocate only the buffers they return.
//
// A typical sound: tone() or noise(), shaped by envelope(), coloured by a filter, then
// toClip(). Music: a Sequence of instruments playing notes on a step grid, rendered so its
// end runs seamlessly into its start.
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/audio_clip.h"

namespace engine::synth {

using Buffer = std::vector<float>;
constexpr int kRate = AudioClip::kSampleRate;

// --- units ---
size_t framesFor(float seconds);
float midiToHz(float midiNote);
// "C4" = 60, "A4" = 69, sharps "F#3", flats "Bb2". -1 for anything else.
int noteNumber(std::string_view name);
// The frequency nearest to hz that fits a whole number of cycles into `seconds`, so a
// looping tone of that length has no click at the seam.
float loopFrequency(float hz, float seconds);

// --- oscillators ---
enum class Wave { Sine, Square, Saw, Triangle };

// A phase-accumulating oscillator for hand-written generators. Square and saw are
// band-limited (PolyBLEP) so high notes do not alias into hiss.
struct Oscillator {
  Wave wave = Wave::Sine;
  float duty = 0.5f;   // square: fraction of the cycle spent high
  double phase = 0.0;  // 0..1
  // One sample at `hz`, then advances the phase.
  float next(float hz);
};

// `seconds` of a wave gliding exponentially from startHz to endHz (endHz <= 0: steady).
Buffer tone(Wave wave, float seconds, float startHz, float endHz = 0.0f, float amplitude = 1.0f);
// A wave whose frequency swings around centreHz by ±depthHz, rateHz times a second, the
// swing itself shaped by `lfo` (a sine wail, a square two-tone, a saw whoop).
Buffer vibrato(Wave wave, float seconds, float centreHz, float depthHz, float rateHz, Wave lfo = Wave::Sine,
               float amplitude = 1.0f);
// A wave whose frequency follows hzAt(t), t in seconds from the start.
template <class F>
Buffer toneFn(Wave wave, float seconds, F&& hzAt, float amplitude = 1.0f) {
  Buffer out(framesFor(seconds));
  Oscillator osc{wave};
  for (size_t i = 0; i < out.size(); ++i)
    out[i] = amplitude * osc.next(hzAt(static_cast<float>(i) / kRate));
  return out;
}
// White noise in [-amplitude, amplitude]; the same seed gives the same noise.
Buffer noise(float seconds, uint32_t seed, float amplitude = 1.0f);
Buffer silence(float seconds);

// --- envelopes ---
struct Adsr {
  float attack = 0.005f;  // seconds from 0 to 1
  float decay = 0.05f;    // seconds from 1 to sustain
  float sustain = 0.8f;   // level while held
  float release = 0.1f;   // seconds from the level at release to 0
};
// Gain of the envelope at time t for a note held `hold` seconds.
float adsrAt(const Adsr& env, float hold, float t);
// Shapes the buffer by the envelope; everything after the release is silenced.
void envelope(Buffer& buf, const Adsr& env, float holdSeconds);
// Exponential fall by 60 dB over `seconds`: bells, chimes, plucks, hits.
void expDecay(Buffer& buf, float seconds);
// Linear fades at the ends, against clicks.
void fade(Buffer& buf, float inSeconds, float outSeconds);

// --- filters (in place; cutoffs are clamped below the Nyquist frequency) ---
void lowPass(Buffer& buf, float cutoffHz);                  // one-pole, gentle
void highPass(Buffer& buf, float cutoffHz);                 // one-pole
// One-pole low-pass whose cutoff glides exponentially from fromHz to toHz.
void lowPassSweep(Buffer& buf, float fromHz, float toHz);
void biquadLowPass(Buffer& buf, float cutoffHz, float q = 0.7071f);
void biquadHighPass(Buffer& buf, float cutoffHz, float q = 0.7071f);
void biquadBandPass(Buffer& buf, float centreHz, float q = 1.0f);

// --- levels and combining ---
void gain(Buffer& buf, float g);
// Scales so the loudest sample is `peak` (a silent buffer stays silent).
void normalize(Buffer& buf, float peak = 0.9f);
// tanh saturation: grit for engines and crashes; drive 1 is mild.
void saturate(Buffer& buf, float drive);
// Adds src × g into dst starting at `atSeconds`, growing dst when src runs past its end.
void mixInto(Buffer& dst, const Buffer& src, float g = 1.0f, float atSeconds = 0.0f);
// The buffers one after another.
Buffer concat(std::initializer_list<const Buffer*> parts);
// Blends the last `seconds` into the first ones and drops them, so the buffer loops
// without a seam.
void loopCrossfade(Buffer& buf, float seconds);

// --- clips ---
AudioClipPtr toClip(std::string name, Buffer mono);
AudioClipPtr toStereoClip(std::string name, const Buffer& left, const Buffer& right);

// --- music: notes on a step grid ---
struct Instrument {
  Wave wave = Wave::Square;
  bool noise = false;           // noise instead of the wave: snares and hats
  Adsr env{};
  float gain = 0.3f;
  float duty = 0.5f;            // square only
  float detuneCents = 0.0f;     // > 0 adds a second, detuned voice: fuller leads and pads
  float pitchDrop = 0.0f;       // semitones the pitch falls from the note's start: kicks, toms
  float pitchDropSeconds = 0.05f;
  float lowPassHz = 0.0f;       // one-pole low-pass per note, 0 = none
  float highPassHz = 0.0f;      // one-pole high-pass per note, 0 = none
};

struct Note {
  int step = 0;         // grid position
  int length = 1;       // steps held (the release rings on after)
  float midi = 60.0f;   // pitch as a MIDI note number; ignored by noise instruments
  float velocity = 1.0f;
};

// Hits of one pitch from a grid string, one character per step: 'X' a hit at full
// velocity, 'x' a softer one (0.6), '-' holds the previous note a step longer, '.' a rest;
// spaces and '|' are only for reading and take no step.
std::vector<Note> hits(std::string_view grid, float midi = 60.0f, float velocity = 1.0f);
// A line of notes from space-separated tokens, one step each: a note name ("E4",
// "F#3"), "-" to hold the previous note, "." for a rest. Throws std::invalid_argument
// naming the bad token.
std::vector<Note> melody(std::string_view tokens, float velocity = 1.0f);
// Moves every note by `semitones`.
std::vector<Note> transpose(std::vector<Note> notes, float semitones);

class Sequence {
 public:
  // `steps` grid steps at `stepsPerBeat` per beat; throws std::invalid_argument for a
  // non-positive tempo or size.
  Sequence(float bpm, int stepsPerBeat, int steps);
  float stepSeconds() const { return stepSeconds_; }
  float lengthSeconds() const { return stepSeconds_ * static_cast<float>(steps_); }
  int steps() const { return steps_; }

  // Adds a track; notes outside the grid are dropped.
  Sequence& add(const Instrument& instrument, std::vector<Note> notes);
  // The mix, exactly lengthSeconds() long; tails that ring past the end wrap round to
  // the start, so the loop is seamless.
  Buffer renderBuffer() const;
  AudioClipPtr render(std::string name) const;

 private:
  struct Track { Instrument instrument; std::vector<Note> notes; };
  float stepSeconds_;
  int steps_;
  std::vector<Track> tracks_;
};

}  // namespace engine::synth
