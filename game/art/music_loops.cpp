// The three music loops of the hall and the race: 16-step bars, each loop ending where it
// began so the music source can loop it forever. Each piece is rendered as four stems
// (the middle: drums and bass; a left and a right group; the lead with its echo), mixed
// into stereo with the instruments placed apart.
#include <algorithm>
#include <cmath>
#include <future>
#include <string>
#include <vector>

#include "engine/audio/synth.h"
#include "engine/platform/background.h"
#include "game/art/sound_kit.h"
#include "game/art/sound_parts.h"

namespace sounds {

namespace sy = engine::synth;
using sy::Buffer;
using sy::Instrument;
using sy::Note;
using sy::Sequence;
using sy::Wave;

namespace {

constexpr int kBar = 16;

// --- instruments ---
Instrument kick() {
  Instrument i;
  i.wave = Wave::Sine;
  i.env = {0.001f, 0.22f, 0.0f, 0.02f};
  i.gain = 0.85f;
  i.pitchDrop = 26.0f;
  i.pitchDropSeconds = 0.035f;
  return i;
}
Instrument snare(float gain = 0.32f) {
  Instrument i;
  i.noise = true;
  i.env = {0.001f, 0.14f, 0.0f, 0.03f};
  i.gain = gain;
  i.highPassHz = 900.0f;
  i.lowPassHz = 9000.0f;
  return i;
}
Instrument snareBody() {
  Instrument i;
  i.wave = Wave::Triangle;
  i.env = {0.001f, 0.08f, 0.0f, 0.02f};
  i.gain = 0.25f;
  i.pitchDrop = 5.0f;
  i.pitchDropSeconds = 0.03f;
  return i;
}
Instrument hat(float gain, float decay) {
  Instrument i;
  i.noise = true;
  i.env = {0.001f, decay, 0.0f, 0.01f};
  i.gain = gain;
  i.highPassHz = 7000.0f;
  i.lowPassHz = 12000.0f;  // bright, but no hiss at the top
  return i;
}
Instrument bass(Wave w, float cutoff, float gain) {
  Instrument i;
  i.wave = w;
  i.env = {0.004f, 0.18f, 0.55f, 0.05f};
  i.gain = gain;
  i.lowPassHz = cutoff;
  i.highPassHz = 30.0f;
  return i;
}
Instrument pad(float cutoff, float gain) {
  Instrument i;
  i.wave = Wave::Saw;
  i.env = {0.25f, 0.6f, 0.65f, 0.5f};
  i.gain = gain;
  i.detuneCents = 11.0f;
  i.lowPassHz = cutoff;
  return i;
}
Instrument pluck(Wave w, float duty, float cutoff, float gain, float decay = 0.12f) {
  Instrument i;
  i.wave = w;
  i.duty = duty;
  i.env = {0.002f, decay, 0.0f, 0.04f};
  i.gain = gain;
  i.lowPassHz = cutoff;
  return i;
}
Instrument leadSynth(Wave w, float cutoff, float gain, float detune) {
  Instrument i;
  i.wave = w;
  i.env = {0.012f, 0.2f, 0.6f, 0.14f};
  i.gain = gain;
  i.detuneCents = detune;
  i.lowPassHz = cutoff;
  return i;
}
Instrument keys(float gain) {  // an electric-piano stab: sine-like body, quick decay
  Instrument i;
  i.wave = Wave::Triangle;
  i.env = {0.004f, 0.9f, 0.2f, 0.35f};
  i.gain = gain;
  i.lowPassHz = 2500.0f;
  return i;
}

// --- note helpers ---
// A chord per bar, each chord tone held `length` steps from every step of `rhythm`.
std::vector<Note> chords(const std::vector<std::vector<const char*>>& perBar, std::string_view rhythm, int length,
                         float velocity = 1.0f) {
  std::vector<Note> out;
  for (size_t bar = 0; bar < perBar.size(); ++bar) {
    std::vector<Note> hitsOfBar = sy::hits(rhythm);
    for (const Note& h : hitsOfBar)
      for (const char* tone : perBar[bar])
        out.push_back({static_cast<int>(bar) * kBar + h.step, length, static_cast<float>(sy::noteNumber(tone)),
                       velocity * h.velocity});
  }
  return out;
}
// The same hit pattern every bar, on the bar's own pitch (bass roots).
std::vector<Note> perBarHits(std::string_view rhythm, const std::vector<const char*>& roots, bool octaveUp = false,
                             float velocity = 1.0f) {
  std::vector<Note> out;
  for (size_t bar = 0; bar < roots.size(); ++bar) {
    float root = static_cast<float>(sy::noteNumber(roots[bar]));
    int k = 0;
    for (const Note& h : sy::hits(rhythm, root, velocity)) {
      Note n = h;
      n.step += static_cast<int>(bar) * kBar;
      if (octaveUp && (k++ % 2) == 1) n.midi += 12.0f;
      out.push_back(n);
    }
  }
  return out;
}
// Broken chords in 16ths: the bar's tones walked by `order` (indices into the chord).
std::vector<Note> arpeggio(const std::vector<std::vector<const char*>>& perBar, const std::vector<int>& order,
                           float velocity = 1.0f) {
  std::vector<Note> out;
  for (size_t bar = 0; bar < perBar.size(); ++bar)
    for (int s = 0; s < kBar; ++s) {
      const auto& tones = perBar[bar];
      int idx = order[static_cast<size_t>(s) % order.size()];
      float midi = static_cast<float>(sy::noteNumber(tones[static_cast<size_t>(idx) % tones.size()]));
      if (static_cast<size_t>(idx) >= tones.size()) midi += 12.0f;
      out.push_back({static_cast<int>(bar) * kBar + s, 1, midi, velocity * (s % 4 == 0 ? 1.0f : 0.75f)});
    }
  return out;
}
// A melody written in 8ths (one token per half beat).
std::vector<Note> eighths(std::string_view tokens, float velocity = 1.0f) {
  std::vector<Note> out = sy::melody(tokens, velocity);
  for (Note& n : out) {
    n.step *= 2;
    n.length *= 2;
  }
  return out;
}
std::vector<Note> repeatBars(std::string_view grid, int bars, float midi = 60.0f, float velocity = 1.0f) {
  std::string all;
  for (int i = 0; i < bars; ++i) all += grid;
  return sy::hits(all, midi, velocity);
}

// --- stems to stereo ---
// The accompaniment stems may be a whole fraction of the lead's length (four bars under
// an eight-bar tune): they repeat under it, at half the cost of rendering them out.
struct Stems {
  Buffer centre, left, right, lead;
};

// The pad stem costs about as much as the other three together: it renders on a
// thread of its own.
Stems renderStems(const Sequence& centre, const Sequence& left, const Sequence& right, const Sequence& lead) {
  auto pads = std::async(engine::kBackground, [&right] { return right.renderBuffer(); });
  Stems st;
  st.centre = centre.renderBuffer();
  st.left = left.renderBuffer();
  st.lead = lead.renderBuffer();
  st.right = pads.get();
  return st;
}

AudioClipPtr mixPiece(const char* name, const Stems& st, float echoSeconds) {
  const size_t n = std::max({st.centre.size(), st.left.size(), st.right.size(), st.lead.size()});
  // Ping-pong echoes of the lead: the first repeat on the left, the second on the right.
  const Buffer echoL = loopEcho(st.lead, echoSeconds, 0.38f, 1);
  const Buffer echoR = loopEcho(st.lead, 2.0f * echoSeconds, 0.30f, 1);
  Buffer left(n, 0.0f), right(n, 0.0f);
  auto add = [n](Buffer& dst, const Buffer& src, float g) {
    if (src.empty()) return;
    for (size_t at = 0; at < n; at += src.size()) {
      const size_t len = std::min(src.size(), n - at);
      float* d = dst.data() + at;
      for (size_t i = 0; i < len; ++i) d[i] += g * src[i];
    }
  };
  add(left, st.centre, 1.0f);
  add(left, st.left, 0.8f);
  add(left, st.right, 0.35f);
  add(left, st.lead, 0.9f);
  add(left, echoL, 1.0f);
  add(right, st.centre, 1.0f);
  add(right, st.left, 0.35f);
  add(right, st.right, 0.8f);
  add(right, st.lead, 0.9f);
  add(right, echoR, 1.0f);
  const float p = std::max(peak(left), peak(right));
  if (p > 0.0f) {
    sy::gain(left, 0.85f / p);
    sy::gain(right, 0.85f / p);
  }
  return sy::toStereoClip(name, left, right);
}

// ------------------------------------------------------------------ "Coastline"
// Bright synth-pop, D major, 120 bpm: an eight-bar tune (16 s) over four bars of D, A,
// Bm, G played twice. The hall's sunny default.
AudioClipPtr coastline() {
  const float bpm = 120.0f;
  const int steps = 4 * kBar;
  const std::vector<std::vector<const char*>> harmony{
      {"D4", "F#4", "A4"}, {"C#4", "E4", "A4"}, {"D4", "F#4", "B4"}, {"D4", "G4", "B4"}};
  const std::vector<const char*> roots{"D2", "A1", "B1", "G1"};

  Sequence centre(bpm, 4, steps), left(bpm, 4, steps), right(bpm, 4, steps), lead(bpm, 4, 2 * steps);
  centre.add(kick(), repeatBars("X...X...X...X...", 4, 31.0f));
  centre.add(snare(), repeatBars("....X.......X...", 4));
  centre.add(snareBody(), repeatBars("....X.......X...", 4, 55.0f));
  centre.add(bass(Wave::Saw, 650.0f, 0.30f), perBarHits("X.X.X.X.X.X.X.Xx", roots, true));
  left.add(hat(0.10f, 0.035f), repeatBars("x.X.x.X.x.X.x.X.", 4));
  left.add(pluck(Wave::Square, 0.3f, 2800.0f, 0.07f), arpeggio(harmony, {0, 1, 2, 3, 2, 1, 0, 1}, 0.9f));
  right.add(pad(1600.0f, 0.055f), chords(harmony, "X...............", 16));
  right.add(hat(0.05f, 0.12f), repeatBars("......X.......X.", 4));  // open hat on the off-beat
  lead.add(leadSynth(Wave::Square, 3200.0f, 0.13f, 7.0f),
           eighths("A4 - D5 - E5 F#5 - E5 | C#5 - - - A4 - B4 C#5 | D5 - C#5 B4 - F#4 - A4 | B4 - - - G4 A4 B4 D5 |"
                   "F#5 - E5 D5 - A4 - D5 | E5 - - - C#5 - A4 - | B4 - D5 - F#5 - E5 D5 | D5 - - - B4 - . ."));
  const Stems st = renderStems(centre, left, right, lead);
  return mixPiece("music_coastline", st, 0.375f);  // a dotted eighth
}

// ------------------------------------------------------------------ "Sunset Cruise"
// Laid-back, C major seventh chords, 96 bpm, 4 bars (10 s): half-time drums and a bell.
AudioClipPtr sunsetCruise() {
  const float bpm = 96.0f;
  const int steps = 4 * kBar;
  const std::vector<std::vector<const char*>> harmony{
      {"C4", "E4", "G4", "B4"}, {"A3", "C4", "E4", "G4"}, {"F3", "A3", "C4", "E4"}, {"G3", "B3", "D4", "E4"}};
  const std::vector<const char*> roots{"C2", "A1", "F1", "G1"};

  Sequence centre(bpm, 4, steps), left(bpm, 4, steps), right(bpm, 4, steps), lead(bpm, 4, steps);
  centre.add(kick(), repeatBars("X......X..X.....", 4, 31.0f, 0.9f));
  centre.add(snare(0.26f), repeatBars("........X.......", 4));
  centre.add(snareBody(), repeatBars("........X.......", 4, 52.0f));
  Instrument round = bass(Wave::Triangle, 500.0f, 0.42f);
  round.env = {0.006f, 0.3f, 0.6f, 0.12f};
  centre.add(round, perBarHits("X-----X-..X-X---", roots));
  left.add(hat(0.05f, 0.025f), repeatBars("xxXxxxXxxxXxxxXx", 4));
  left.add(keys(0.07f), chords(harmony, "X.....X...X.....", 3));
  right.add(pad(1100.0f, 0.04f), chords(harmony, "X...............", 16));
  Instrument bellLead = leadSynth(Wave::Sine, 0.0f, 0.2f, 0.0f);
  bellLead.env = {0.003f, 0.6f, 0.15f, 0.4f};
  lead.add(bellLead, eighths("G5 - E5 - . D5 E5 G5 | A5 - - - G5 - E5 - | C6 - A5 - . G5 A5 C6 | B5 - - - D5 - . ."));
  Instrument bellOctave = bellLead;  // a faint octave gives the bell its shine
  bellOctave.gain = 0.045f;
  lead.add(bellOctave, sy::transpose(eighths("G5 - E5 - . D5 E5 G5 | A5 - - - G5 - E5 - | C6 - A5 - . G5 A5 C6 | B5 - - - D5 - . ."), 12.0f));
  const Stems st = renderStems(centre, left, right, lead);
  return mixPiece("music_sunset", st, 0.46875f);  // a dotted eighth at 96 bpm
}

// ------------------------------------------------------------------ "Nitro Night"
// Driving, A minor, 140 bpm: an eight-bar saw lead (13.7 s) over four bars of Am, F, C,
// G played twice, with a pulsing sixteenth bass.
AudioClipPtr nitroNight() {
  const float bpm = 140.0f;
  const int steps = 4 * kBar;
  const std::vector<std::vector<const char*>> harmony{
      {"A4", "C5", "E5"}, {"F4", "A4", "C5"}, {"G4", "C5", "E5"}, {"G4", "B4", "D5"}};
  const std::vector<const char*> roots{"A1", "F1", "C2", "G1"};

  Sequence centre(bpm, 4, steps), left(bpm, 4, steps), right(bpm, 4, steps), lead(bpm, 4, 2 * steps);
  centre.add(kick(), repeatBars("X...X...X...X...", 4, 31.0f));
  centre.add(snare(0.34f), repeatBars("....X.......X..x", 4));
  centre.add(snareBody(), repeatBars("....X.......X...", 4, 57.0f));
  Instrument pulse = bass(Wave::Saw, 480.0f, 0.30f);
  pulse.env = {0.003f, 0.09f, 0.3f, 0.03f};
  centre.add(pulse, perBarHits("xXxXxXxXxXxXxXxX", roots));
  left.add(pluck(Wave::Square, 0.25f, 3000.0f, 0.055f, 0.09f), arpeggio(harmony, {0, 1, 2, 1, 3, 2, 1, 2}, 1.0f));
  left.add(hat(0.06f, 0.02f), repeatBars("xxxxxxxxxxxxxxxx", 4));
  right.add(hat(0.07f, 0.09f), repeatBars("..X...X...X...X.", 4));
  right.add(pad(1300.0f, 0.045f), chords(harmony, "X...............", 16));
  lead.add(leadSynth(Wave::Saw, 3000.0f, 0.12f, 9.0f),
           eighths("A4 - C5 - E5 - D5 C5 | C5 - - - A4 - - - | G4 - C5 - E5 - G5 - | F5 - E5 - D5 - - - |"
                   "E5 - A5 - G5 - E5 - | F5 - E5 - C5 - A4 - | C5 - E5 - G5 - E5 - | D5 - - - B4 - G4 -"));
  const Stems st = renderStems(centre, left, right, lead);
  return mixPiece("music_nitro", st, 60.0f / bpm * 0.75f);
}

}  // namespace

AudioClipPtr musicPiece(int index) {
  switch (std::clamp(index, 0, kMusicPieces - 1)) {
    case 0: return coastline();
    case 1: return sunsetCruise();
    default: return nitroNight();
  }
}

}  // namespace sounds
