/*
 * Times the sound code from two sides: mixing voices that are already playing, and synthesising
 * clips from nothing. The mixer benchmarks share a rig that starts looping sources on a headless
 * engine and then call the mixer directly, so no sound device takes part. The synthesis ones build
 * their sounds anew in each iteration, because the filters and envelopes change the buffers in
 * place.
 */
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "engine/audio/audio_source.h"
#include "engine/audio/mixer.h"
#include "engine/audio/synth.h"
#include "engine/platform/engine.h"
#include "engine/scene/game_object.h"

using namespace engine;
namespace sy = engine::synth;

namespace {

// An engine with `voices` sources playing: half looping 2 s clips at their own pitch,
// half at other pitches (the interpolating path), a quarter of them stereo.
struct MixRig {
  explicit MixRig(int voices) : eng(std::make_unique<HeadlessPlatform>(60)) {
    eng.setAudio(std::make_unique<Mixer>());
    // Fetched back through current() because the engine has taken ownership; the pointer is good
    // only as long as `eng`.
    mixer = Mixer::current();
    auto mono = sy::toClip("mono", sy::tone(sy::Wave::Saw, 2.0f, 110.0f, 0.0f, 0.1f));
    auto st = sy::toStereoClip("stereo", sy::tone(sy::Wave::Sine, 2.0f, 220.0f, 0.0f, 0.1f),
                               sy::tone(sy::Wave::Sine, 2.0f, 330.0f, 0.0f, 0.1f));
    for (int i = 0; i < voices; ++i) {
      auto* s = eng.world().create("v")->addComponent<AudioSource>();
      // Stereo falls on i = 3, 7, 11 and so on, which are odd, so each stereo voice also takes the
      // interpolating path.
      s->setClip(i % 4 == 3 ? st : mono);
      // Looping keeps the voice count steady however many iterations the benchmark runs; a 2 s
      // clip played once would soon drop out.
      s->loop = true;
      // Odd voices run from 0.85 at i = 1 to 2.25 at i = 29 and never land on exactly 1.0, which
      // would need i = 4.
      s->setPitch(i % 2 == 0 ? 1.0f : 0.8f + 0.05f * static_cast<float>(i));
      s->setVolume(0.5f);
      s->play();
    }
    // One frame runs before any timing, so that the sources just started are handed to the render
    // side.
    eng.frame();
  }
  Engine eng;
  Mixer* mixer;
};

void BM_MixOneSecond16Voices(benchmark::State& state) {
  MixRig rig(16);
  std::vector<float> out(2 * 1024);
  for (auto _ : state) {
    // Mixes whole blocks of 1024 frames, two floats each, so it overshoots the second a little
    // unless the rate is a multiple of 1024. At 48000, for example, it would take 47 calls and
    // 48128 frames.
    for (int done = 0; done < AudioClip::kSampleRate; done += 1024) rig.mixer->render(out.data(), 1024);
    benchmark::DoNotOptimize(out.data());
  }
  // Reports the voices really playing, so a result far from 16 shows that the timing did not
  // measure what its name says.
  state.counters["voices"] = rig.mixer->activeVoices();
}
BENCHMARK(BM_MixOneSecond16Voices)->Unit(benchmark::kMicrosecond);

// Times a single block. Running it with 16 and 31 voices shows how the cost grows with their
// number.
void BM_MixCallback1024Frames(benchmark::State& state) {
  MixRig rig(static_cast<int>(state.range(0)));
  std::vector<float> out(2 * 1024);
  for (auto _ : state) {
    rig.mixer->render(out.data(), 1024);
    benchmark::DoNotOptimize(out.data());
  }
}
BENCHMARK(BM_MixCallback1024Frames)->Arg(16)->Arg(31)->Unit(benchmark::kMicrosecond);

// The main-thread share of a frame: the game's 31 sources advanced and copied to the
// render side.
void BM_MixerUpdate31Sources(benchmark::State& state) {
  MixRig rig(31);
  for (auto _ : state) rig.mixer->update(1.0f / 60.0f);
}
BENCHMARK(BM_MixerUpdate31Sources)->Unit(benchmark::kNanosecond);

// A typical music loop: 80 sixteenths at 120 bpm (10 s), drums, bass, chords and lead.
sy::Sequence musicLoop() {
  sy::Sequence seq(120.0f, 4, 80);
  sy::Instrument kick{sy::Wave::Sine, false, {0.001f, 0.12f, 0.0f, 0.05f}, 0.8f};
  kick.pitchDrop = 24.0f;
  kick.pitchDropSeconds = 0.04f;
  sy::Instrument snare{sy::Wave::Sine, true, {0.001f, 0.1f, 0.0f, 0.05f}, 0.35f};
  snare.highPassHz = 1500.0f;
  sy::Instrument hat{sy::Wave::Sine, true, {0.001f, 0.03f, 0.0f, 0.02f}, 0.15f};
  hat.highPassHz = 7000.0f;
  sy::Instrument bass{sy::Wave::Saw, false, {0.005f, 0.1f, 0.6f, 0.05f}, 0.3f};
  bass.lowPassHz = 600.0f;
  sy::Instrument pad{sy::Wave::Saw, false, {0.2f, 0.3f, 0.7f, 0.4f}, 0.08f};
  pad.detuneCents = 9.0f;
  pad.lowPassHz = 2000.0f;
  sy::Instrument lead{sy::Wave::Square, false, {0.01f, 0.1f, 0.7f, 0.15f}, 0.15f};
  lead.detuneCents = 6.0f;
  lead.duty = 0.3f;

  // One character per step: 16 make a bar, and five bars fill the sequence's 80 steps. All three
  // patterns must keep this length to stay in time with each other.
  const char* bar = "X...x...X.X.x...";
  std::string drums, snares, hats;
  for (int i = 0; i < 5; ++i) { drums += bar; snares += "....X.......X..."; hats += "x.x.x.x.x.x.x.x."; }
  seq.add(kick, sy::hits(drums, 36));
  seq.add(snare, sy::hits(snares));
  seq.add(hat, sy::hits(hats));
  std::vector<sy::Note> bassLine, chords;
  const int roots[5] = {45, 41, 48, 43, 45};  // A F C G A
  for (int b = 0; b < 5; ++b) {
    // Eight notes a bar, on every second step, an octave below the root: 45 becomes 33.
    for (int s = 0; s < 16; s += 2) bassLine.push_back({b * 16 + s, 1, static_cast<float>(roots[b] - 12), 1.0f});
    // A major triad an octave above the root, held for the whole bar: root 45 gives 57, 61 and 64.
    for (int off : {12, 16, 19}) chords.push_back({b * 16, 16, static_cast<float>(roots[b] + off), 1.0f});
  }
  seq.add(bass, bassLine);
  seq.add(pad, chords);
  // Each row is one bar of 16 tokens. The pieces are joined into one string, so the space at the
  // end of a row keeps its last token apart from the next row's first.
  seq.add(lead, sy::melody("A4 - C5 - E5 - D5 C5 A4 - - - G4 - E4 - "
                           "F4 - A4 - C5 - A4 - F4 - - - E4 - F4 - "
                           "G4 - C5 - E5 - G5 - E5 - C5 - D5 - E5 - "
                           "D5 - B4 - G4 - - - B4 - D5 - G5 - F5 - "
                           "E5 - C5 - A4 - - - - - - - - - - - "));
  return seq;
}

void BM_SynthMusicLoop10s(benchmark::State& state) {
  for (auto _ : state) {
    // The sequence is rebuilt here as well, so the time covers reading the patterns and building
    // the note lists along with the rendering.
    auto clip = musicLoop().render("music");
    benchmark::DoNotOptimize(clip.get());
  }
}
BENCHMARK(BM_SynthMusicLoop10s)->Unit(benchmark::kMillisecond);

// A handful of the game's kinds of effect: engine hum loop, crash, chime, siren, beep.
void BM_SynthEffects(benchmark::State& state) {
  for (auto _ : state) {
    const float hum = 1.0f;
    auto h = sy::tone(sy::Wave::Saw, hum, sy::loopFrequency(55.0f, hum), 0.0f, 0.5f);
    sy::mixInto(h, sy::tone(sy::Wave::Square, hum, sy::loopFrequency(110.0f, hum), 0.0f, 0.2f));
    sy::biquadLowPass(h, 400.0f, 1.2f);
    auto crash = sy::noise(0.8f, 42);
    sy::lowPassSweep(crash, 8000.0f, 200.0f);
    sy::expDecay(crash, 0.8f);
    // Saturation comes after the decay, so the loud start is distorted more than the fading tail;
    // swapping the two would change the sound.
    sy::saturate(crash, 2.0f);
    auto chime = sy::tone(sy::Wave::Sine, 0.4f, 1318.5f);
    sy::mixInto(chime, sy::tone(sy::Wave::Sine, 0.3f, 1975.5f, 0.0f, 0.6f), 1.0f, 0.08f);
    sy::expDecay(chime, 0.4f);
    auto siren = sy::vibrato(sy::Wave::Saw, 2.0f, 750.0f, 200.0f, 0.5f);
    sy::biquadLowPass(siren, 2500.0f);
    auto beep = sy::tone(sy::Wave::Square, 0.2f, 880.0f, 0.0f, 0.4f);
    sy::envelope(beep, {0.005f, 0.02f, 0.8f, 0.05f}, 0.15f);
    // Each buffer is marked as used, or the compiler could drop the work behind one that nothing
    // reads.
    benchmark::DoNotOptimize(h.data());
    benchmark::DoNotOptimize(crash.data());
    benchmark::DoNotOptimize(chime.data());
    benchmark::DoNotOptimize(siren.data());
    benchmark::DoNotOptimize(beep.data());
  }
}
BENCHMARK(BM_SynthEffects)->Unit(benchmark::kMillisecond);

}  // namespace
