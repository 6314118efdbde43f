// The whole race as the game runs it headless: the real scenes through the loading scene,
// physics, the silent mixer and the interface, measured once the car is in Play.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "app/autopilot.h"
#include "engine/audio/mixer.h"
#include "engine/core/time.h"
#include "engine/input/input.h"
#include "engine/physics/physics.h"
#include "engine/platform/engine.h"
#include "engine/render/renderer.h"
#include "engine/store/settings_store.h"
#include "engine/ui/ui_system.h"
#include "game/car/car.h"
#include "game/game.h"
#include "game/pickups/gold_creater.h"
#include "game/pickups/pool_controllers.h"
#include "game/car/car_controller.h"
#include "game/data/control_settings.h"
#include "game/road/road_controller.h"
#include "game/road/road_ex.h"
#include "game/shared/game_state.h"
#include "game/shared/race_stats.h"
#include "game/traffic/ai_controller.h"
#include "game/ui/race/ui_controller.h"
#include "same_start.h"
#include "support/alloc_counter.h"

#include "count_region.h"

namespace {

namespace fs = std::filesystem;

void keepRoadFull();

// `drawEveryFrame` false is a headless run as the game makes it: no frame is drawn, so no
// render queue is built. True builds the queue each frame, as a window does before drawing.
// `withTraffic` false keeps the road empty (the spawner is switched off); true lets the bot
// drive through full traffic (eight cars changing lanes, and now and then a contact).
// `beforeFrame`, when given, runs before every frame (the pickups case keeps the road full).
// `steer` false lets the bot do all but steer: the car holds its lane and runs into the
// traffic ahead, so crashes, wrecks, repairs and restarts come one after another.
// `laneTaps` stores lane-tap steering in the save first: the bot taps its way lane by lane.
void raceFrames(benchmark::State& state, bool drawEveryFrame, bool withTraffic = false, void (*beforeFrame)() = nullptr,
                bool steer = true, bool laneTaps = false) {
  fs::path dir = fs::temp_directory_path() / ("highway-bench-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  std::string save = (dir / "prefs.sqlite3").string();
  engine::SettingsStore::shared().open(save);
  if (laneTaps) engine::SettingsStore::shared().setInt(ControlSettings::kLaneTaps, 1);
  {
    benchstart::startFromTheSameState();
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
    app::Autopilot bot;
    if (withTraffic) eng.inputHook = [&](engine::InputState& in) {
      bot.drive(eng, in);
      if (!steer)
        for (engine::Key k : {engine::Key::Left, engine::Key::Right}) in.setKey(static_cast<int>(k), false);
    };
    auto step = [&] {
      if (beforeFrame) beforeFrame();
      eng.frame();
      if (!withTraffic && AIController::instance && AIController::instance->enabled()) AIController::instance->setEnabled(false);
    };
    // Through the loading scene and the countdown, then a while of driving for warm-up.
    for (int i = 0; i < 60 * 30 && GameState::state != GameState::State::Play; ++i) step();
    // The traffic needs a minute to fill the road.
    for (int i = 0; i < 60 * (withTraffic ? 60 : 20); ++i) step();
    uint64_t frames = 0;
    const int64_t crashesBefore = RaceStats::crashes;
    testsupport::AllocationScope allocs;
    if (std::getenv("HIGHWAY_TRAP_ALLOCATIONS")) testsupport::trapAllocations(true);
    HIGHWAY_COUNT_FROM_HERE();
    for (auto _ : state) {
      if (beforeFrame) beforeFrame();
      eng.frame();
      ++frames;
    }
    HIGHWAY_COUNT_TO_HERE();
    testsupport::trapAllocations(false);
    state.counters["allocs_per_frame"] = frames ? static_cast<double>(allocs.count()) / static_cast<double>(frames) : 0.0;
    state.counters["crashes"] = static_cast<double>(RaceStats::crashes - crashesBefore);
    state.counters["in_play"] = GameState::state == GameState::State::Play ? 1 : 0;
    if (beforeFrame == keepRoadFull) state.counters["coins_out"] = GoldPoolController::instance ? static_cast<double>(GoldPoolController::instance->listCurrent.size()) : 0.0;
    if (auto* traffic = AIController::instance) state.counters["traffic"] = static_cast<double>(traffic->createdAis.size());
    // Where the run got to: equal in every repetition when each one measured the same frames.
    if (auto* road = RoadController::instance) state.counters["distance"] = static_cast<double>(road->distance);
    eng.world().destroyAll();
    game::shutdown();
  }
  engine::SettingsStore::shared().close();
  benchstart::finish();
  fs::remove_all(dir);
}
// The road kept full of pickups: a pattern of twelve coins flying to the car under the
// magnet (a new one when the last coin is gone) and a strip in the centre lane (boost and
// slow in turn, a new one when the last has passed).
void keepRoadFull() {
  if (GoldPoolController::instance && GoldPoolController::instance->listCurrent.empty() && GoldCreater::instance)
    GoldCreater::instance->createGold(GoldCreater::Type_O_Shape, engine::Vec3(0.0f, 0.0f, 45.0f));
  if (auto* ui = UIController::instance; ui && !ui->magnetCanChange()) ui->showMagnet();
  if (!RoadEx::currentRoadEx)
    if (RoadEx* e = RoadController::roadExAt(benchstart::nextStrip++ % 2)) e->show(engine::Vec3(0.0f, 0.0f, 100.0f), 2);
}

void BM_RaceFrame(benchmark::State& state) { raceFrames(state, false); }
void BM_RaceFrameWithQueue(benchmark::State& state) { raceFrames(state, true); }
void BM_RaceFrameWithTraffic(benchmark::State& state) { raceFrames(state, false, true); }
void BM_RaceFrameWithPickups(benchmark::State& state) { raceFrames(state, false, true, keepRoadFull); }
// A car that never runs out of lives: every crash is a wreck and a recovery, and the run
// goes on (a run that ends writes its score to the store, which is disk work, not a frame's).
void keepLives() {
  if (Car* car = CarController::playerCar()) car->blood = std::max(car->blood, 3);
}
void BM_RaceFrameWithCrashes(benchmark::State& state) { raceFrames(state, false, true, keepLives, false); }
void BM_RaceFrameLaneTaps(benchmark::State& state) { raceFrames(state, false, true, keepLives, true, true); }
// Four minutes of race: two tunnels, their light fades and two gear steps.
BENCHMARK(BM_RaceFrame)->Iterations(60 * 240);
BENCHMARK(BM_RaceFrameWithQueue)->Iterations(60 * 240);
// Four minutes of the bot in full traffic, crashes and restarts included.
BENCHMARK(BM_RaceFrameWithTraffic)->Iterations(60 * 240);
// Two minutes of the same with the road full of coins, the magnet and strips.
BENCHMARK(BM_RaceFrameWithPickups)->Iterations(60 * 120);
// Four minutes of the car that never steers: a crash every few seconds, the wreck and the
// recovery, over and over.
BENCHMARK(BM_RaceFrameWithCrashes)->Iterations(60 * 240);
// Four minutes of the bot in full traffic steering by lane taps (with lives to spare: the
// end of a run writes the history, which is the store's work, not the steering's).
BENCHMARK(BM_RaceFrameLaneTaps)->Iterations(60 * 240);

}  // namespace
