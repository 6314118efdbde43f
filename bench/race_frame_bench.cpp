// The whole race as the game runs it headless: the real scenes through the loading scene,
// physics, the silent mixer and the interface, measured once the car is in Play.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/audio/mixer.h"
#include "engine/core/time.h"
#include "engine/physics/physics.h"
#include "engine/platform/engine.h"
#include "engine/render/renderer.h"
#include "engine/store/settings_store.h"
#include "engine/ui/ui_system.h"
#include "game/game.h"
#include "game/race/game_state.h"
#include "support/alloc_counter.h"

namespace {

namespace fs = std::filesystem;

// `drawEveryFrame` false is a headless run as the game makes it: no frame is drawn, so no
// render queue is built. True builds the queue each frame, as a window does before drawing.
void raceFrames(benchmark::State& state, bool drawEveryFrame) {
  fs::path dir = fs::temp_directory_path() / ("highway-bench-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  std::string save = (dir / "prefs.sqlite3").string();
  engine::SettingsStore::shared().open(save);
  {
    engine::Engine eng(std::make_unique<engine::HeadlessPlatform>(60));
    eng.setPhysics(std::make_unique<engine::BulletPhysics>());
    eng.setAudio(std::make_unique<engine::Mixer>());
    eng.setUi(std::make_unique<engine::UiSystem>(eng.world()));
    eng.setRenderer(std::make_unique<engine::NullRenderer>());
    eng.setDrawOnRequest(!drawEveryFrame);
    game::Setup setup;
    setup.savePath = save;
    game::registerScenes(eng, setup);
    game::setStartScene("Scene_Game");
    eng.world().loadSceneNow(game::firstScene());
    // Through the loading scene and the countdown, then a while of driving for warm-up.
    for (int i = 0; i < 60 * 30 && GameState::state != GameState::State::Play; ++i) eng.frame();
    for (int i = 0; i < 60 * 20; ++i) eng.frame();
    uint64_t frames = 0;
    testsupport::AllocationScope allocs;
    if (std::getenv("HIGHWAY_TRAP_ALLOCATIONS")) testsupport::trapAllocations(true);
    for (auto _ : state) {
      eng.frame();
      ++frames;
    }
    testsupport::trapAllocations(false);
    state.counters["allocs_per_frame"] = frames ? static_cast<double>(allocs.count()) / static_cast<double>(frames) : 0.0;
    state.counters["in_play"] = GameState::state == GameState::State::Play ? 1 : 0;
    eng.world().destroyAll();
    game::shutdown();
  }
  engine::SettingsStore::shared().close();
  fs::remove_all(dir);
}
void BM_RaceFrame(benchmark::State& state) { raceFrames(state, false); }
void BM_RaceFrameWithQueue(benchmark::State& state) { raceFrames(state, true); }
// Four minutes of race: two tunnels, their light fades and two gear steps.
BENCHMARK(BM_RaceFrame)->Iterations(60 * 240);
BENCHMARK(BM_RaceFrameWithQueue)->Iterations(60 * 240);

}  // namespace
