/*
 * Synthesizes sounds and looping music as mono float buffers. Oscillators and noise make the
 * samples, the envelope, filter and level functions reshape them in place, and toClip() or
 * toStereoClip() turns the result into a 16-bit clip. For music, hits() and melody() parse text
 * into notes, a Sequence pairs them with instruments, and renderBuffer() adds each note, one
 * straight envelope segment after another, into a buffer that wraps at the loop's end.
 */
#include "engine/audio/synth.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <stdexcept>

namespace engine::synth {

namespace {

constexpr double kTwoPi = 6.283185307179586;
constexpr int kSineBits = 12;
constexpr int kSineSize = 1 << kSineBits;

// A table instead of std::sin per sample: music generation runs at start-up, where every
// millisecond counts, and linear interpolation over 4096 points is far below hearing.
const std::array<float, kSineSize + 1>& sineTable() {
  static const auto table = [] {
    // One entry more than the period, so that t[i + 1] is valid at the last index, 4095.
    std::array<float, kSineSize + 1> t{};
    for (int i = 0; i <= kSineSize; ++i) t[i] = static_cast<float>(std::sin(kTwoPi * i / kSineSize));
    return t;
  }();
  return table;
}

inline float sineAt(double phase) {
  const auto& t = sineTable();
  // Phase 0.25 gives index 1024, the crest of the sine. The mask below wraps a phase of 1 or more
  // back into the table.
  double x = phase * kSineSize;
  int i = static_cast<int>(x);
  float f = static_cast<float>(x - i);
  i &= kSineSize - 1;
  return t[i] + (t[i + 1] - t[i]) * f;
}

// Smooths a unit step at phase 0 over one sample on each side.
inline float polyBlep(double t, double dt) {
  // Just after the step the correction runs from -1 at t = 0 to 0 at t = dt; just before it, from
  // 0 at 1 - dt up to 1. Elsewhere it is 0. dt is the phase step of one sample.
  if (t < dt) {
    t /= dt;
    return static_cast<float>(t + t - t * t - 1.0);
  }
  if (t > 1.0 - dt) {
    t = (t - 1.0) / dt;
    return static_cast<float>(t * t + t + t + 1.0);
  }
  return 0.0f;
}

struct NoiseGen {
  uint32_t state;
  // An xorshift state of 0 would stay 0 for good, so a zero seed is replaced.
  explicit NoiseGen(uint32_t seed) : state(seed ? seed : 0x9E3779B9u) {}
  float next() {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    // Scales the 32-bit state to -1..1.
    return static_cast<float>(state) * (2.0f / 4294967296.0f) - 1.0f;
  }
};

float nyquistClamp(float hz) { return std::clamp(hz, 1.0f, kRate * 0.45f); }

float onePoleCoefficient(float cutoffHz) {
  // The share of the distance to the input that the filter covers per sample, between 0 and 1. A
  // cutoff of one hundredth of kRate gives about 0.061.
  return 1.0f - static_cast<float>(std::exp(-kTwoPi * nyquistClamp(cutoffHz) / kRate));
}

struct Biquad {
  float b0, b1, b2, a1, a2;
  float x1 = 0, x2 = 0, y1 = 0, y2 = 0;
  // The input is copied first because the output overwrites it in place. Each design() starts with
  // a cleared history, as if silence came before the buffer.
  void run(Buffer& buf) {
    for (float& s : buf) {
      float x = s;
      float y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
      x2 = x1; x1 = x; y2 = y1; y1 = y;
      s = y;
    }
  }
};

enum class BiquadKind { Low, High, Band };

// The usual cookbook designs (bilinear transform of the analogue prototypes).
Biquad design(BiquadKind kind, float hz, float q) {
  // The clamp keeps w strictly between 0 and pi, so the sine, and with it alpha, stays positive.
  double w = kTwoPi * nyquistClamp(hz) / kRate;
  double cw = std::cos(w), sw = std::sin(w);
  // The floor on q avoids a division by zero.
  double alpha = sw / (2.0 * std::max(0.05f, q));
  double b0, b1, b2;
  switch (kind) {
    case BiquadKind::Low: b0 = (1 - cw) / 2; b1 = 1 - cw; b2 = (1 - cw) / 2; break;
    case BiquadKind::High: b0 = (1 + cw) / 2; b1 = -(1 + cw); b2 = (1 + cw) / 2; break;
    default: b0 = alpha; b1 = 0; b2 = -alpha; break;
  }
  // Dividing all coefficients by a0 here spares run() that division per sample.
  double a0 = 1 + alpha;
  return Biquad{static_cast<float>(b0 / a0), static_cast<float>(b1 / a0), static_cast<float>(b2 / a0),
                static_cast<float>(-2 * cw / a0), static_cast<float>((1 - alpha) / a0)};
}

}  // namespace

// ---------------------------------------------------------------- units

size_t framesFor(float seconds) {
  // Written as a negation so that NaN gives 0 frames too, like zero and negative lengths.
  if (!(seconds > 0.0f)) return 0;
  return static_cast<size_t>(std::llround(static_cast<double>(seconds) * kRate));
}

// Note 69 is 440 Hz and 12 semitones double it: 81 gives 880 Hz.
float midiToHz(float midiNote) { return 440.0f * std::exp2((midiNote - 69.0f) / 12.0f); }

int noteNumber(std::string_view name) {
  if (name.empty()) return -1;
  static constexpr int kPitch[7] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
  char letter = name[0];
  // Either case works for the letter, while a flat is a lower-case b in second place: "bb3" is B
  // flat 3, note 58.
  if (letter >= 'a' && letter <= 'g') letter = static_cast<char>(letter - 'a' + 'A');
  if (letter < 'A' || letter > 'G') return -1;
  int pc = kPitch[letter - 'A'];
  size_t i = 1;
  if (i < name.size() && (name[i] == '#' || name[i] == 'b')) {
    pc += name[i] == '#' ? 1 : -1;
    ++i;
  }
  if (i >= name.size()) return -1;
  bool negative = false;
  if (name[i] == '-') { negative = true; ++i; }
  if (i >= name.size()) return -1;
  int octave = 0;
  for (; i < name.size(); ++i) {
    if (name[i] < '0' || name[i] > '9') return -1;
    octave = octave * 10 + (name[i] - '0');
    // Stops a long run of digits before the int can overflow.
    if (octave > 20) return -1;
  }
  if (negative) octave = -octave;
  // "C4" gives 5 * 12 + 0 = 60 and "C-1" gives 0. An accidental may cross the octave: "B#4" is 60
  // + 12 = 72, the same as "C5". Results outside 0..127 are refused.
  int n = (octave + 1) * 12 + pc;
  return n >= 0 && n <= 127 ? n : -1;
}

float loopFrequency(float hz, float seconds) {
  if (!(seconds > 0.0f) || !(hz > 0.0f)) return hz;
  // Rounds to whole cycles, so that the wave meets itself at the loop point: 100.3 Hz over 2 s is
  // 200.6 cycles, rounded to 201, which gives 100.5 Hz. At least one cycle is kept.
  float cycles = std::max(1.0f, std::round(hz * seconds));
  return cycles / seconds;
}

// ---------------------------------------------------------------- oscillators

// One sample of wave W at `phase`, the phase stepping dt per sample. A template so
// the note renderer's inner loop carries no switch.
template <Wave W>
inline float waveSample(double p, double dt, double duty) {
  if constexpr (W == Wave::Sine) {
    return sineAt(p);
  } else if constexpr (W == Wave::Saw) {
    float v = static_cast<float>(2.0 * p - 1.0);
    // The correction pulls the drop from 1 to -1 through 0 at the wrap, which softens the aliasing
    // of a hard edge. A phase that stands still has no edge to smooth.
    return dt > 0 ? v - polyBlep(p, dt) : v;
  } else if constexpr (W == Wave::Square) {
    float v = p < duty ? 1.0f : -1.0f;
    if (dt > 0) {
      // q is the phase counted from the falling edge, so the same correction serves both edges:
      // with duty 0.5, p = 0.6 becomes 1.1 and wraps to 0.1.
      double q = p + 1.0 - duty;
      v += polyBlep(p, dt) - polyBlep(q >= 1.0 ? q - 1.0 : q, dt);
    }
    return v;
  } else {
    // Runs from -1 at phase 0 up to 1 at 0.5 and back.
    return static_cast<float>(1.0 - 4.0 * std::abs(p - 0.5));
  }
}

inline double clampDuty(float duty) { return std::clamp(static_cast<double>(duty), 0.01, 0.99); }
// The step is at most half a cycle, so advancePhase() needs just one subtraction to bring the
// phase back below 1.
inline double phaseStep(float hz) { return std::clamp(static_cast<double>(hz) / kRate, 0.0, 0.5); }
inline void advancePhase(double& p, double dt) {
  p += dt;
  if (p >= 1.0) p -= 1.0;
}

float Oscillator::next(float hz) {
  double dt = phaseStep(hz), d = clampDuty(duty);
  float v;
  switch (wave) {
    case Wave::Sine: v = waveSample<Wave::Sine>(phase, dt, d); break;
    case Wave::Saw: v = waveSample<Wave::Saw>(phase, dt, d); break;
    case Wave::Square: v = waveSample<Wave::Square>(phase, dt, d); break;
    default: v = waveSample<Wave::Triangle>(phase, dt, d); break;
  }
  advancePhase(phase, dt);
  return v;
}

Buffer tone(Wave wave, float seconds, float startHz, float endHz, float amplitude) {
  Buffer out(framesFor(seconds));
  if (out.empty()) return out;
  Oscillator osc{wave};
  double hz = startHz;
  double ratio = 1.0;
  // A constant ratio per sample makes the glide even in pitch: from 440 to 880 Hz it passes about
  // 622 Hz halfway. An endHz of 0 or less keeps the start pitch.
  if (endHz > 0.0f && startHz > 0.0f && endHz != startHz)
    ratio = std::pow(static_cast<double>(endHz) / startHz, 1.0 / static_cast<double>(out.size()));
  for (float& s : out) {
    s = amplitude * osc.next(static_cast<float>(hz));
    hz *= ratio;
  }
  return out;
}

Buffer vibrato(Wave wave, float seconds, float centreHz, float depthHz, float rateHz, Wave lfo, float amplitude) {
  Buffer out(framesFor(seconds));
  Oscillator osc{wave};
  // The swing itself must not be band-limited: a square two-tone should jump cleanly.
  double lfoPhase = 0.0, lfoInc = static_cast<double>(rateHz) / kRate;
  for (float& s : out) {
    double p = lfoPhase;
    float m;
    switch (lfo) {
      case Wave::Sine: m = sineAt(p); break;
      case Wave::Square: m = p < 0.5 ? 1.0f : -1.0f; break;
      case Wave::Saw: m = static_cast<float>(2.0 * p - 1.0); break;
      default: m = static_cast<float>(1.0 - 4.0 * std::abs(p - 0.5)); break;
    }
    lfoPhase += lfoInc;
    // floor wraps the phase whatever the size of the step, where a single subtraction would not do
    // for a very fast rate.
    lfoPhase -= std::floor(lfoPhase);
    s = amplitude * osc.next(centreHz + depthHz * m);
  }
  return out;
}

Buffer noise(float seconds, uint32_t seed, float amplitude) {
  Buffer out(framesFor(seconds));
  NoiseGen g(seed);
  for (float& s : out) s = amplitude * g.next();
  return out;
}

Buffer silence(float seconds) { return Buffer(framesFor(seconds), 0.0f); }

// ---------------------------------------------------------------- envelopes

float adsrAt(const Adsr& e, float hold, float t) {
  if (t < 0.0f) return 0.0f;
  // The level while the note is held. With attack 0.1, decay 0.1 and sustain 0.5, x = 0.15 is
  // halfway through the decay and gives 0.75. A stage of zero length fails its comparison, so
  // nothing is divided by zero.
  auto held = [&](float x) {
    if (x < e.attack) return x / e.attack;
    x -= e.attack;
    if (x < e.decay) return 1.0f + (e.sustain - 1.0f) * (x / e.decay);
    return e.sustain;
  };
  if (t < hold) return held(t);
  // The release starts from the level actually reached, so a note let go in mid-attack does not
  // jump: hold 0.05 with attack 0.1 releases from 0.5.
  float level = held(hold);
  float r = t - hold;
  // Also covers a release of 0, which would otherwise divide by zero below.
  if (r >= e.release) return 0.0f;
  return level * (1.0f - r / e.release);
}

void envelope(Buffer& buf, const Adsr& env, float holdSeconds) {
  for (size_t i = 0; i < buf.size(); ++i) buf[i] *= adsrAt(env, holdSeconds, static_cast<float>(i) / kRate);
}

void expDecay(Buffer& buf, float seconds) {
  if (!(seconds > 0.0f)) return;
  // 60 dB is a factor of 1000.
  float k = static_cast<float>(std::pow(0.001, 1.0 / (static_cast<double>(seconds) * kRate)));
  // The gain starts at 1 and is down to 0.001 after `seconds`; later samples go on falling at the
  // same rate.
  float g = 1.0f;
  for (float& s : buf) {
    s *= g;
    g *= k;
  }
}

void fade(Buffer& buf, float inSeconds, float outSeconds) {
  size_t n = buf.size();
  // Each ramp is cut to the buffer's length; where the two overlap, both factors apply. The very
  // first and very last samples become 0 when their ramp is not empty.
  size_t fi = std::min(n, framesFor(inSeconds)), fo = std::min(n, framesFor(outSeconds));
  for (size_t i = 0; i < fi; ++i) buf[i] *= static_cast<float>(i) / static_cast<float>(fi);
  for (size_t i = 0; i < fo; ++i) buf[n - 1 - i] *= static_cast<float>(i) / static_cast<float>(fo);
}

// ---------------------------------------------------------------- filters

void lowPass(Buffer& buf, float cutoffHz) {
  float a = onePoleCoefficient(cutoffHz), y = 0.0f;
  for (float& s : buf) {
    y += a * (s - y);
    s = y;
  }
}

void highPass(Buffer& buf, float cutoffHz) {
  float a = onePoleCoefficient(cutoffHz), y = 0.0f;
  for (float& s : buf) {
    y += a * (s - y);
    // What the low-pass follows is taken away, which leaves the fast part of the signal.
    s -= y;
  }
}

void lowPassSweep(Buffer& buf, float fromHz, float toHz) {
  if (buf.empty()) return;
  fromHz = nyquistClamp(fromHz);
  toHz = nyquistClamp(toHz);
  // The coefficient is refreshed every 16 samples: a glide that fine is smooth to the ear.
  constexpr size_t kBlock = 16;
  // The factor per block: 1600 samples make 100 blocks, and the ratio applied 100 times leads from
  // fromHz to toHz.
  double ratio = std::pow(static_cast<double>(toHz) / fromHz, static_cast<double>(kBlock) / buf.size());
  double hz = fromHz;
  float y = 0.0f;
  for (size_t i = 0; i < buf.size(); i += kBlock) {
    float a = onePoleCoefficient(static_cast<float>(hz));
    size_t end = std::min(buf.size(), i + kBlock);
    for (size_t j = i; j < end; ++j) {
      y += a * (buf[j] - y);
      buf[j] = y;
    }
    hz *= ratio;
  }
}

void biquadLowPass(Buffer& buf, float cutoffHz, float q) { design(BiquadKind::Low, cutoffHz, q).run(buf); }
void biquadHighPass(Buffer& buf, float cutoffHz, float q) { design(BiquadKind::High, cutoffHz, q).run(buf); }
void biquadBandPass(Buffer& buf, float centreHz, float q) { design(BiquadKind::Band, centreHz, q).run(buf); }

// ---------------------------------------------------------------- levels and combining

void gain(Buffer& buf, float g) {
  for (float& s : buf) s *= g;
}

void normalize(Buffer& buf, float peak) {
  float m = 0.0f;
  for (float s : buf) m = std::max(m, std::abs(s));
  // A silent buffer stays as it is, since there is no peak to divide by.
  if (m > 0.0f) gain(buf, peak / m);
}

void saturate(Buffer& buf, float drive) {
  if (!(drive > 0.0f)) return;
  // Scaled so that an input of 1 still comes out as 1. With drive 2, an input of 0.5 rises to
  // about 0.79.
  float norm = 1.0f / std::tanh(drive);
  for (float& s : buf) s = std::tanh(s * drive) * norm;
}

void mixInto(Buffer& dst, const Buffer& src, float g, float atSeconds) {
  size_t at = framesFor(atSeconds);
  // The destination grows to fit and is not shortened. The pointer is taken after the resize,
  // which may move the storage.
  if (dst.size() < at + src.size()) dst.resize(at + src.size(), 0.0f);
  float* d = dst.data() + at;
  for (size_t i = 0; i < src.size(); ++i) d[i] += src[i] * g;
}

Buffer concat(std::initializer_list<const Buffer*> parts) {
  size_t n = 0;
  for (const Buffer* p : parts) n += p ? p->size() : 0;
  Buffer out;
  out.reserve(n);
  for (const Buffer* p : parts)
    if (p) out.insert(out.end(), p->begin(), p->end());
  return out;
}

void loopCrossfade(Buffer& buf, float seconds) {
  // At most half the buffer, so that the head and the tail being blended do not overlap.
  size_t n = std::min(framesFor(seconds), buf.size() / 2);
  if (n == 0) return;
  size_t tail = buf.size() - n;
  for (size_t i = 0; i < n; ++i) {
    float w = static_cast<float>(i) / static_cast<float>(n);
    // The first sample becomes the old buf[tail], which used to follow the new last sample, so the
    // wrap is continuous. With 1000 samples and n = 100, the result has 900 and begins with the
    // old sample 900.
    buf[i] = buf[i] * w + buf[tail + i] * (1.0f - w);
  }
  buf.resize(tail);
}

// ---------------------------------------------------------------- clips

AudioClipPtr toClip(std::string name, Buffer mono) { return AudioClip::mono(std::move(name), mono); }

AudioClipPtr toStereoClip(std::string name, const Buffer& left, const Buffer& right) {
  return AudioClip::stereo(std::move(name), left, right);
}

// ---------------------------------------------------------------- music

std::vector<Note> hits(std::string_view grid, float midi, float velocity) {
  std::vector<Note> out;
  int step = 0;
  for (char c : grid) {
    // Spaces and bars are for reading only and take up no step.
    if (c == ' ' || c == '|') continue;
    // "X-.x" gives a full-velocity note of length 2 at step 0 and a softer one at step 3. A "-"
    // extends a note only if it directly follows it; after a rest it counts as a rest, as does any
    // other character.
    if (c == 'X' || c == 'x') out.push_back({step, 1, midi, c == 'X' ? velocity : 0.6f * velocity});
    else if (c == '-' && !out.empty() && out.back().step + out.back().length == step) ++out.back().length;
    ++step;
  }
  return out;
}

std::vector<Note> melody(std::string_view tokens, float velocity) {
  std::vector<Note> out;
  int step = 0;
  bool holding = false;  // the last step was part of a note, so "-" may extend it
  size_t i = 0;
  while (i < tokens.size()) {
    if (tokens[i] == ' ' || tokens[i] == '|' || tokens[i] == '\n' || tokens[i] == '\t') { ++i; continue; }
    size_t j = i;
    while (j < tokens.size() && tokens[j] != ' ' && tokens[j] != '|' && tokens[j] != '\n' && tokens[j] != '\t') ++j;
    // Each token takes one step: "C4 - . E4" is note 60 at step 0 with length 2, a rest, then note
    // 64 at step 3.
    std::string_view tok = tokens.substr(i, j - i);
    if (tok == ".") {
      holding = false;
    } else if (tok == "-") {
      if (!holding) throw std::invalid_argument("melody: \"-\" at step " + std::to_string(step) + " holds no note");
      ++out.back().length;
    } else {
      int n = noteNumber(tok);
      if (n < 0) throw std::invalid_argument("melody: \"" + std::string(tok) + "\" is not a note name");
      out.push_back({step, 1, static_cast<float>(n), velocity});
      holding = true;
    }
    ++step;
    i = j;
  }
  return out;
}

std::vector<Note> transpose(std::vector<Note> notes, float semitones) {
  for (auto& n : notes) n.midi += semitones;
  return notes;
}

Sequence::Sequence(float bpm, int stepsPerBeat, int steps) : stepSeconds_(0.0f), steps_(steps) {
  if (!(bpm > 0.0f) || stepsPerBeat <= 0 || steps <= 0)
    throw std::invalid_argument("Sequence: tempo, steps per beat and steps must be positive");
  // At 120 bpm with 4 steps per beat, a step lasts 0.125 s.
  stepSeconds_ = 60.0f / bpm / static_cast<float>(stepsPerBeat);
}

Sequence& Sequence::add(const Instrument& instrument, std::vector<Note> notes) {
  // Only the start has to lie inside the loop; a note that rings past the end is kept and wraps
  // round to the beginning when rendered.
  std::erase_if(notes, [&](const Note& n) { return n.step < 0 || n.step >= steps_ || n.length <= 0; });
  tracks_.push_back({instrument, std::move(notes)});
  return *this;
}

namespace {

// A note's envelope as up to four straight segments, so rendering steps a level by a
// constant per sample instead of evaluating the envelope anew.
struct Segment {
  size_t frames;
  float level, slope;
};

int envelopeSegments(const Adsr& e, float hold, Segment (&seg)[4]) {
  int n = 0;
  size_t holdFrames = framesFor(hold), used = 0;
  auto add = [&](size_t frames, float from, float to) {
    // An empty stage adds no segment, which also avoids dividing by zero for the slope. The four
    // calls below fill at most the four entries of seg.
    if (frames == 0) return;
    seg[n++] = {frames, from, (to - from) / static_cast<float>(frames)};
    used += frames;
  };
  // Attack and decay are cut off where the hold ends, so a short note goes straight from there
  // into its release.
  size_t a = std::min(holdFrames, framesFor(e.attack));
  add(a, 0.0f, adsrAt(e, hold, static_cast<float>(a) / kRate));
  size_t d = std::min(holdFrames - used, framesFor(e.decay));
  add(d, adsrAt(e, hold, static_cast<float>(used) / kRate), adsrAt(e, hold, static_cast<float>(used + d) / kRate));
  // Read just before the hold ends, because at the end itself an envelope without release already
  // returns 0.
  float atRelease = adsrAt(e, hold, hold - 1e-6f);
  if (holdFrames > used) add(holdFrames - used, atRelease, atRelease);
  add(framesFor(e.release), atRelease, 0.0f);
  return n;
}

struct NoteVoice {
  // The second oscillator starts at another phase, so a detuned pair does not begin in step.
  double phaseA = 0.0, phaseB = 0.37;
  // Factor on the note's pitch while a pitch drop runs; 1 means the drop is over.
  float dropMul = 1.0f;
};

// Renders `frames` samples of one instrument's note into out at pos (wrapping at
// total), the level moving from `level` by `slope` per sample.
template <Wave W, bool Noise>
void renderSegment(const Instrument& in, NoteVoice& v, NoiseGen& noiseGen, float baseHz, float detune, float dropK, float amp, float level, float slope, size_t frames, float* out, size_t& pos,
                   size_t total) {
  const double duty = clampDuty(in.duty);
  const bool twin = in.detuneCents != 0.0f;
  // The state lives in locals for the loop: written through `out`, it could alias.
  double phaseA = v.phaseA, phaseB = v.phaseB;
  float dropMul = v.dropMul;
  NoiseGen ng = noiseGen;
  double dtA = phaseStep(baseHz * dropMul), dtB = phaseStep(baseHz * dropMul * detune);
  auto sample = [&]() {
    if constexpr (Noise) {
      return ng.next();
    } else {
      float s = waveSample<W>(phaseA, dtA, duty);
      advancePhase(phaseA, dtA);
      if (twin) {
        s = 0.5f * (s + waveSample<W>(phaseB, dtB, duty));
        advancePhase(phaseB, dtB);
      }
      return s;
    }
  };
  size_t i = 0;
  // The pitch drop of a kick lasts a few milliseconds; only that part pays for it.
  for (; i < frames && dropMul > 1.0f; ++i) {
    // The max lands on exactly 1, which ends this loop; the one below continues at the same i with
    // fixed phase steps.
    dropMul = std::max(1.0f, dropMul * dropK);
    dtA = phaseStep(baseHz * dropMul);
    dtB = phaseStep(baseHz * dropMul * detune);
    out[pos] += sample() * level * amp;
    level += slope;
    // Sound past the loop's end is added to its beginning, so tails carry over the seam.
    if (++pos == total) pos = 0;
  }
  for (; i < frames; ++i) {
    out[pos] += sample() * level * amp;
    level += slope;
    if (++pos == total) pos = 0;
  }
  // Handed back so that the note's next segment continues the phases, the drop and the noise
  // without a click.
  v.phaseA = phaseA;
  v.phaseB = phaseB;
  v.dropMul = dropMul;
  noiseGen = ng;
}

// One-pole low- and/or high-pass over a loop, the filters first run over the loop's
// end so that its start continues from there without a seam.
void filterLoop(Buffer& buf, float lowPassHz, float highPassHz) {
  // y = keep * y + a * x: one multiply-add on the sample-to-sample chain, which is what
  // bounds the speed of a recursive filter.
  const size_t n = buf.size(), warm = std::min<size_t>(n, 4096);
  auto run = [&](float a, bool high) {
    const float keep = 1.0f - a;
    float y = 0.0f;
    // Only the filter state is primed here; the samples keep their values until the pass below.
    for (size_t i = n - warm; i < n; ++i) y = keep * y + a * buf[i];
    if (high) {
      for (size_t i = 0; i < n; ++i) {
        float x = buf[i];
        y = keep * y + a * x;
        buf[i] = x - y;
      }
    } else {
      for (size_t i = 0; i < n; ++i) buf[i] = y = keep * y + a * buf[i];
    }
  };
  if (lowPassHz > 0) run(onePoleCoefficient(lowPassHz), false);
  if (highPassHz > 0) run(onePoleCoefficient(highPassHz), true);
}

using SegmentFn = void (*)(const Instrument&, NoteVoice&, NoiseGen&, float, float, float, float, float, float, size_t,
                           float*, size_t&, size_t);

SegmentFn segmentFn(const Instrument& in) {
  // Noise ignores the wave, so the Sine argument has no effect. Choosing once per track keeps this
  // switch out of the note loops.
  if (in.noise) return &renderSegment<Wave::Sine, true>;
  switch (in.wave) {
    case Wave::Sine: return &renderSegment<Wave::Sine, false>;
    case Wave::Saw: return &renderSegment<Wave::Saw, false>;
    case Wave::Square: return &renderSegment<Wave::Square, false>;
    default: return &renderSegment<Wave::Triangle, false>;
  }
}

}  // namespace

Buffer Sequence::renderBuffer() const {
  const size_t total = framesFor(lengthSeconds());
  Buffer out(total, 0.0f);
  if (total == 0) return out;
  // A fixed start value makes every render of the same sequence identical.
  uint32_t noiseSeed = 0x1234567u;
  Buffer scratch;
  for (const Track& tr : tracks_) {
    const Instrument& in = tr.instrument;
    const SegmentFn fn = segmentFn(in);
    // 1200 cents are an octave, so 7 cents give a factor of about 1.004 for the second oscillator.
    const float detune = std::exp2(in.detuneCents / 1200.0f);
    const bool filtered = in.lowPassHz > 0 || in.highPassHz > 0;
    // Filters are linear, so filtering the track once equals filtering every note, and
    // costs one pass over the loop instead of one per overlapping note.
    float* dst = out.data();
    if (filtered) {
      scratch.assign(total, 0.0f);
      dst = scratch.data();
    }
    // The pitch drop glides exponentially down to the note's pitch.
    const float dropStart = in.pitchDrop > 0 ? std::exp2(in.pitchDrop / 12.0f) : 1.0f;
    // The factor per sample that brings dropStart down to 1 in pitchDropSeconds: a drop of 12
    // starts at twice the pitch and is at about 1.41 times halfway. The floor on the time avoids a
    // division by zero.
    const float dropK =
        in.pitchDrop > 0 ? std::exp2(-in.pitchDrop / 12.0f / (std::max(in.pitchDropSeconds, 1e-3f) * kRate)) : 1.0f;
    for (const Note& note : tr.notes) {
      const float hold = static_cast<float>(note.length) * stepSeconds_;
      // The start is rounded to a whole frame, and the modulo keeps it inside the buffer even if
      // rounding reaches total.
      size_t pos = static_cast<size_t>(std::llround(static_cast<double>(note.step) * stepSeconds_ * kRate)) % total;
      Segment seg[4];
      int n = envelopeSegments(in.env, hold, seg);
      NoteVoice v;
      v.dropMul = dropStart;
      // The seed moves on with each note, so successive hits do not repeat the same noise.
      NoiseGen ng(noiseSeed += 0x9E3779B9u);
      // A note longer than the loop would ring over itself: cut it at one loop.
      size_t budget = total;
      for (int k = 0; k < n && budget > 0; ++k) {
        // In a loop of 1000 frames, segments of 700 and 500 are rendered as 700 and 300.
        size_t frames = std::min(budget, seg[k].frames);
        fn(in, v, ng, midiToHz(note.midi), detune, dropK, in.gain * note.velocity, seg[k].level, seg[k].slope, frames,
           dst, pos, total);
        budget -= frames;
      }
    }
    if (filtered) {
      filterLoop(scratch, in.lowPassHz, in.highPassHz);
      // An unfiltered track was written straight into out; a filtered one is added here, so its
      // filter does not touch the other tracks.
      for (size_t i = 0; i < total; ++i) out[i] += scratch[i];
    }
  }
  return out;
}

// The sum is not normalized, so overlapping notes that go beyond -1..1 are clipped in the
// conversion to PCM.
AudioClipPtr Sequence::render(std::string name) const { return toClip(std::move(name), renderBuffer()); }

}  // namespace engine::synth
