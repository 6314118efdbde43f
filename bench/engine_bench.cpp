// Cost of the engine's own frame and of pooled spawning, with heap allocations counted.
#include <benchmark/benchmark.h>

#include <memory>

#include "engine/platform/engine.h"
#include "engine/pool/pool.h"
#include "support/alloc_counter.h"

namespace {

using namespace engine;

// The least a per-frame component can do: every hook runs and touches its own state.
struct Ticker : Component {
  int n = 0;
  void fixedUpdate() override { ++n; }
  void update() override { ++n; }
  void lateUpdate() override { ++n; }
};

// A frame with nothing to draw: 1000 active objects (200 roots of 4 children each, as road
// pieces and their parts), each root carrying a per-frame component.
void BM_EmptyFrame(benchmark::State& state) {
  Engine eng(std::make_unique<HeadlessPlatform>(60));
  World& w = eng.world();
  int tickers = 0;
  for (int r = 0; r < 200; ++r) {
    GameObject* root = w.create("piece");
    for (int c = 0; c < 4; ++c) w.create("part", root);
    root->addComponent<Ticker>();
    ++tickers;
  }
  for (int i = 0; i < 120; ++i) eng.frame();  // warm-up
  uint64_t allocs = testsupport::allocationCount();
  for (auto _ : state) eng.frame();
  state.counters["allocs_per_frame"] = benchmark::Counter(
      static_cast<double>(testsupport::allocationCount() - allocs) / static_cast<double>(state.iterations()));
  state.counters["objects"] = static_cast<double>(w.objectCount());
  state.counters["per_frame_components"] = tickers;
}
BENCHMARK(BM_EmptyFrame)->Unit(benchmark::kNanosecond);

// One spawn and one despawn of a prepared coin (an object with a per-frame component),
// at a position, under the road, as the coin patterns do; the world's end-of-frame
// book-keeping runs every 16 cycles as a frame would.
void BM_SpawnDespawnCycle(benchmark::State& state) {
  Engine eng(std::make_unique<HeadlessPlatform>(60));
  World& w = eng.world();
  GameObject* road = w.create("Road");
  auto* pool = w.create("GoldPool")->addComponent<SpawnPool>();
  pool->poolName = "gold";
  pool->addEntry("gold", [](World& world, GameObject& parent) {
    GameObject* o = world.create("gold(Clone)", &parent);
    o->addComponent<Ticker>();
    return o;
  }, 16);
  pool->prepare();
  for (int i = 0; i < 64; ++i) {
    pool->despawn(pool->spawn("gold", Vec3(0, 0.75f, 200), identityQuat(), road));
    eng.frame();
  }
  uint64_t allocs = testsupport::allocationCount();
  int64_t n = 0;
  for (auto _ : state) {
    GameObject* o = pool->spawn("gold", Vec3(3.9f, 0.75f, 200.0f + static_cast<float>(n % 10) * 8), identityQuat(), road);
    benchmark::DoNotOptimize(o);
    pool->despawn(o);
    if ((++n & 15) == 0) w.finishFrame();
  }
  state.counters["allocs_per_cycle"] = benchmark::Counter(
      static_cast<double>(testsupport::allocationCount() - allocs) / static_cast<double>(state.iterations()));
  state.counters["instances"] = static_cast<double>(pool->instanceCount());
}
BENCHMARK(BM_SpawnDespawnCycle)->Unit(benchmark::kNanosecond);

}  // namespace
