// Cost of one race frame of the road on its own: the controller's schedules and cycle, the
// scrolling and recycling pieces, the scenery components, with heap allocations counted.
// No drawing and no physics service: the simulation share of a frame.
#include <benchmark/benchmark.h>

#include <memory>

#include "engine/core/time.h"
#include "engine/platform/engine.h"
#include "engine/platform/platform.h"
#include "game/car/car_controller.h"
#include "game/road/road_controller.h"
#include "game/scenes/road_data.h"
#include "game/shared/game_state.h"
#include "support/alloc_counter.h"

namespace {

void BM_RoadFrame(benchmark::State& state) {
  GameState::resetAll();
  auto eng = std::make_unique<engine::Engine>(std::make_unique<engine::HeadlessPlatform>(60));
  scenes::RoadObjects road = scenes::buildRoad(eng->world(), nullptr);
  // The road alone: the coin creator and the road events it would call go (the race-frame
  // benchmarks run them).
  for (const char* name : {"GoldCreater", "AccelerateRoad", "DecelerateRoad", "Rock"})
    if (engine::GameObject* o = road.controller->gameObject().findDeep(name)) eng->world().destroy(o);
  GameState::state = GameState::State::Tutorial;
  eng->frame();
  road.controller->play();
  GameState::state = GameState::State::Play;
  CarController::carSpeed = 45.0f;
  // Warm up through a first tunnel so that every piece has been shown once.
  for (int i = 0; i < 60 * 60; ++i) eng->frame();

  const uint64_t allocs = testsupport::allocationCount();
  for (auto _ : state) eng->frame();
  state.counters["allocs_per_frame"] = benchmark::Counter(
      static_cast<double>(testsupport::allocationCount() - allocs) / static_cast<double>(state.iterations()));
  state.counters["distance"] = road.controller->distance;
  eng.reset();
  GameState::resetAll();
  CarController::carSpeed = 0.0f;
  engine::Time::resetAll();
}
BENCHMARK(BM_RoadFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
