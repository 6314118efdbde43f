// Start-up cost of the game's sound generation, and a way to listen to it.
//
// HIGHWAY_SOUND_DUMP=<folder> also writes every clip as a 16-bit WAV there, plus
// "race_moment.wav": four seconds of a busy race (music, engine hum, a boost, passes,
// coins and a crash) mixed by the real mixer at the builder's volumes, to check the
// levels and the headroom with `sox <file> -n stat`.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/audio/audio_source.h"
#include "engine/audio/mixer.h"
#include "engine/platform/engine.h"
#include "engine/platform/platform.h"
#include "game/art/sounds.h"
#include "game/audio/audio_controller.h"
#include "game/audio/build_audio_controller.h"
#include "game/data/game_date.h"

namespace {

template <class Sample>
void writeWav(const std::filesystem::path& path, int channels, const Sample* data, size_t frames) {
  FILE* f = std::fopen(path.string().c_str(), "wb");
  if (!f) return;
  auto u32 = [f](uint32_t v) { std::fwrite(&v, 4, 1, f); };
  auto u16 = [f](uint16_t v) { std::fwrite(&v, 2, 1, f); };
  const uint32_t bytes = static_cast<uint32_t>(frames * static_cast<size_t>(channels) * 2);
  std::fwrite("RIFF", 1, 4, f);
  u32(36 + bytes);
  std::fwrite("WAVEfmt ", 1, 8, f);
  u32(16);
  u16(1);
  u16(static_cast<uint16_t>(channels));
  u32(engine::AudioClip::kSampleRate);
  u32(static_cast<uint32_t>(engine::AudioClip::kSampleRate * channels * 2));
  u16(static_cast<uint16_t>(channels * 2));
  u16(16);
  std::fwrite("data", 1, 4, f);
  u32(bytes);
  for (size_t i = 0; i < frames * static_cast<size_t>(channels); ++i) {
    int16_t v;
    if constexpr (std::is_same_v<Sample, int16_t>) v = data[i];  // the clips are 16-bit already
    else v = engine::AudioClip::toPcm(data[i]);
    std::fwrite(&v, 2, 1, f);
  }
  std::fclose(f);
}

// Four seconds of a race at its loudest, through the mixer as the device would hear it.
std::vector<float> raceMoment(const GameSounds& sounds) {
  engine::Engine eng(std::make_unique<engine::HeadlessPlatform>(60));
  eng.setAudio(std::make_unique<engine::Mixer>());
  auto* ctrl = buildAudioController(eng.world(), sounds)->getComponent<AudioController>();
  eng.frame();
  GameDate::isSounding = true;
  GameDate::EquippedCar = 7;
  ctrl->musicPlay();
  ctrl->playClip(AudioName::speedUp);
  std::vector<float> out;
  const int perFrame = engine::AudioClip::kSampleRate / 60;
  for (int f = 0; f < 240; ++f) {
    if (f == 30) ctrl->playClip(AudioName::carPass1);
    if (f == 45) ctrl->playClip(AudioName::accelerate);
    if (f >= 60 && f < 100) ctrl->playClip(AudioName::getGold);
    if (f == 70) ctrl->playClip(AudioName::eatDaoJu);
    if (f == 100) ctrl->playClip(AudioName::carPass2);
    if (f == 120) { ctrl->stopClip(AudioName::accelerate); ctrl->playClip(AudioName::penqi); }
    if (f == 150) ctrl->playClip(AudioName::police);
    if (f == 170) { ctrl->playWhichHit = 2; ctrl->playClip(AudioName::crash); }
    eng.frame();
    std::vector<float> block(2 * static_cast<size_t>(perFrame));
    engine::Mixer::current()->render(block.data(), perFrame);
    out.insert(out.end(), block.begin(), block.end());
  }
  return out;
}

void dumpIfAsked(const GameSounds& sounds) {
  static bool done = false;
  const char* dir = std::getenv("HIGHWAY_SOUND_DUMP");
  if (done || !dir) return;
  done = true;
  std::filesystem::create_directories(dir);
  for (const auto& c : sounds.all())
    writeWav(std::filesystem::path(dir) / (c->name() + ".wav"), c->channels(), c->data(), c->sampleCount());
  std::vector<float> mix = raceMoment(sounds);
  writeWav(std::filesystem::path(dir) / "race_moment.wav", 2, mix.data(), mix.size() / 2);
}

// Everything the game synthesizes at start, music on worker threads.
void BM_SynthesizeGameSounds(benchmark::State& state) {
  size_t frames = 0;
  for (auto _ : state) {
    GameSounds g = synthesizeGameSounds();
    frames = 0;
    for (const auto& c : g.all()) frames += c->sampleCount();
    benchmark::DoNotOptimize(g);
    state.PauseTiming();
    dumpIfAsked(g);
    state.ResumeTiming();
  }
  state.counters["audio_seconds"] = static_cast<double>(frames) / engine::AudioClip::kSampleRate;
}
BENCHMARK(BM_SynthesizeGameSounds)->Unit(benchmark::kMillisecond)->UseRealTime();

// The parts alone, on one thread.
void BM_SynthesizeEffects(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(synthesizeEffects());
}
BENCHMARK(BM_SynthesizeEffects)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SynthesizeMusicPiece(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(synthesizeMusicPiece(static_cast<int>(state.range(0))));
}
BENCHMARK(BM_SynthesizeMusicPiece)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SynthesizeMusicParallel(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(synthesizeMusic());
}
BENCHMARK(BM_SynthesizeMusicParallel)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
