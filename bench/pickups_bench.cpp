// The race frame with the road full of pickups: a coin pattern of twelve coins flying to
// the car under the magnet and a road event on the road, kept that way for the whole run
// (a new pattern when the last coin is taken, a new strip when the last one has passed,
// boost and slow strips in turn).
// The real scenes through the loading scene, physics, the silent mixer and the interface.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

#include "engine/audio/mixer.h"
#include "engine/physics/physics.h"
#include "engine/platform/engine.h"
#include "engine/render/renderer.h"
#include "engine/store/settings_store.h"
#include "engine/ui/ui_system.h"
#include "game/game.h"
#include "game/pickups/gold_creater.h"
#include "game/pickups/pool_controllers.h"
#include "game/race/game_state.h"
#include "game/road/road_ex.h"
#include "game/road/road_hooks.h"
#include "support/alloc_counter.h"

namespace {

namespace fs = std::filesystem;

void keepRoadFull() {
  auto& h = RoadHooks::get();
  if (GoldPoolController::instance && GoldPoolController::instance->listCurrent.empty() && GoldCreater::instance)
    GoldCreater::instance->createGold(GoldCreater::Type_O_Shape, engine::Vec3(0.0f, 0.0f, 45.0f));
  if (h.showMagnet && !(h.magnetCanChange && h.magnetCanChange())) h.showMagnet();
  // Boost and slow strips in turn, in the car's lane, so that the car drives over them.
  static int next = 0;
  if (!RoadEx::currentRoadEx && h.showRoadEx) h.showRoadEx(next++ % 2, engine::Vec3(0.0f, 0.0f, 100.0f), 2);
}

void BM_RaceFrameWithPickups(benchmark::State& state) {
  fs::path dir = fs::temp_directory_path() / ("highway-bench-pickups-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  std::string save = (dir / "prefs.sqlite3").string();
  engine::SettingsStore::shared().open(save);
  {
    engine::Engine eng(std::make_unique<engine::HeadlessPlatform>(60));
    eng.setPhysics(std::make_unique<engine::BulletPhysics>());
    eng.setAudio(std::make_unique<engine::Mixer>());
    eng.setUi(std::make_unique<engine::UiSystem>(eng.world()));
    eng.setRenderer(std::make_unique<engine::NullRenderer>());
    game::Setup setup;
    setup.savePath = save;
    game::registerScenes(eng, setup);
    game::setStartScene("Scene_Game");
    eng.world().loadSceneNow(game::firstScene());
    for (int i = 0; i < 60 * 30 && GameState::state != GameState::State::Play; ++i) eng.frame();
    // Warm-up with the road full, so every pool instance and routine frame exists already.
    for (int i = 0; i < 60 * 20; ++i) {
      keepRoadFull();
      eng.frame();
    }
    uint64_t frames = 0, coinFrames = 0;
    testsupport::AllocationScope allocs;
    if (std::getenv("HIGHWAY_TRAP_ALLOCATIONS")) testsupport::trapAllocations(true);
    for (auto _ : state) {
      keepRoadFull();
      eng.frame();
      ++frames;
      coinFrames += GoldPoolController::instance && !GoldPoolController::instance->listCurrent.empty();
    }
    testsupport::trapAllocations(false);
    state.counters["allocs_per_frame"] = frames ? static_cast<double>(allocs.count()) / static_cast<double>(frames) : 0.0;
    state.counters["coin_frames"] = frames ? static_cast<double>(coinFrames) / static_cast<double>(frames) : 0.0;
    state.counters["in_play"] = GameState::state == GameState::State::Play ? 1 : 0;
    eng.world().destroyAll();
    game::shutdown();
  }
  engine::SettingsStore::shared().close();
  fs::remove_all(dir);
}
BENCHMARK(BM_RaceFrameWithPickups)->Iterations(60 * 120);

}  // namespace
