// The race interface drawn on llvmpipe over whole race frames: the HUD while driving
// (distance, score, speed and coins change every frame) and with the pause window open.
// Reports the interface's draw calls and the heap allocations of a steady frame.
#include <benchmark/benchmark.h>

#include <SDL.h>
#include <sys/resource.h>
#include <epoxy/gl.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/audio/mixer.h"
#include "engine/physics/physics.h"
#include "engine/platform/engine.h"
#include "engine/render/renderer.h"
#include "engine/store/settings_store.h"
#include "engine/ui/ui_input.h"
#include "engine/ui/ui_system.h"
#include "game/game.h"
#include "game/shared/game_state.h"
#include "game/ui/race/ui_controller.h"
#include "count_region.h"
#include "same_start.h"
#include "support/alloc_counter.h"

namespace {

namespace fs = std::filesystem;

// Sums user and system time over all threads of the process, with microseconds scaled to seconds:
// 2 s plus 500000 us gives 2.5. The total runs from process start, so only the difference of two
// calls measures a stretch of work.
double processCpuSeconds() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  auto sec = [](const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) * 1e-6; };
  return sec(u.ru_utime) + sec(u.ru_stime);
}

// Warms the race up to a steady state, opens the pause window if asked, then measures whole
// frames. The GL context is made before the interface and outlives the inner block, so the engine
// and its interface are torn down while it still exists.
void raceUiFrames(benchmark::State& state, bool paused) {
  // The final 0 keeps a video driver already set in the environment.
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  if (SDL_Init(SDL_INIT_VIDEO) != 0) { state.SkipWithError("no video"); return; }
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_Window* win = SDL_CreateWindow("bench", 0, 0, 960, 540, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
  SDL_GLContext ctx = win ? SDL_GL_CreateContext(win) : nullptr;
  // A null context covers both failures, a missing window and a refused context, so the window is
  // destroyed only if it was made.
  if (!ctx) {
    state.SkipWithError("no GL context");
    if (win) SDL_DestroyWindow(win);
    return;
  }
  fs::path dir = fs::temp_directory_path() / ("highway-uibench-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  std::string save = (dir / "prefs.sqlite3").string();
  engine::SettingsStore::shared().open(save);
  {
    benchstart::startFromTheSameState();
    // The platform's size matches the 960x540 window, so the interface is laid out for the surface
    // it draws on.
    engine::Engine eng(std::make_unique<engine::HeadlessPlatform>(60, 960, 540));
    eng.setPhysics(std::make_unique<engine::BulletPhysics>());
    eng.setAudio(std::make_unique<engine::Mixer>());
    auto ui = std::make_unique<engine::UiSystem>(eng.world());
    // Taken before ownership moves to the engine; valid only inside this block.
    engine::UiSystem* uiSystem = ui.get();
    eng.setUi(std::move(ui));
    eng.setRenderer(std::make_unique<engine::NullRenderer>());
    uiSystem->enableDrawing(true);
    game::prepare();
    game::Setup setup;
    setup.savePath = save;
    game::registerScenes(eng, setup);
    game::setStartScene("Scene_Game");
    eng.world().loadSceneNow(game::firstScene());
    auto frame = [&] {
      eng.requestDraw();
      eng.frame();
    };
    // Gives up after 1800 frames, 30 s at 60 per second. The run then goes on regardless, and
    // state_play shows whether the race was in Play at the end.
    for (int i = 0; i < 60 * 30 && GameState::state != GameState::State::Play; ++i) frame();
    for (int i = 0; i < 60 * 10; ++i) frame();
    if (paused) {
      engine::clickByName(eng.world(), "PauseBtn");
      // Half a second of frames after the click, so that the window's opening stays out of the
      // measurement.
      for (int i = 0; i < 30; ++i) frame();
    }
    // Drains the GL work queued by the warm-up, which would otherwise be charged to the first
    // measured frames.
    glFinish();
    uint64_t frames = 0;
    const double cpuBefore = processCpuSeconds();
    testsupport::AllocationScope allocs;
    if (std::getenv("HIGHWAY_TRAP_ALLOCATIONS")) testsupport::trapAllocations(true);
    HIGHWAY_COUNT_FROM_HERE();
    for (auto _ : state) {
      // A coin every tenth frame keeps the coin readout and its pulse moving too.
      if (frames % 10 == 0) ++UIController::goldGetCount;
      frame();
      // Waits for the rasterizing, so each iteration pays for its own pixels and not just for
      // submitting them.
      glFinish();
      ++frames;
    }
    HIGHWAY_COUNT_TO_HERE();
    testsupport::trapAllocations(false);
    // Every thread's CPU, llvmpipe's rasterizers included: steadier than the wall time on
    // a busy machine, and what a phone's battery pays.
    state.counters["cpu_ms_per_frame"] = frames ? 1000.0 * (processCpuSeconds() - cpuBefore) / static_cast<double>(frames) : 0.0;
    state.counters["allocs_per_frame"] = frames ? static_cast<double>(allocs.count()) / static_cast<double>(frames) : 0.0;
    // A reading of the last frame alone, not an average like the two counters above.
    state.counters["ui_draw_calls"] = uiSystem->drawCallsLastFrame();
    state.counters["ui_vertices"] = static_cast<double>(uiSystem->verticesLastFrame());
    state.counters["state_play"] = GameState::state == GameState::State::Play ? 1 : 0;
    state.counters["state_pause"] = GameState::state == GameState::State::Pause ? 1 : 0;
    uiSystem->enableDrawing(false);
    eng.world().destroyAll();
    game::shutdown();
  }
  engine::SettingsStore::shared().close();
  benchstart::finish();
  fs::remove_all(dir);
  SDL_GL_DeleteContext(ctx);
  SDL_DestroyWindow(win);
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void BM_RaceHudDriving(benchmark::State& state) { raceUiFrames(state, false); }
void BM_RaceHudPauseWindow(benchmark::State& state) { raceUiFrames(state, true); }
// Fixed counts make every run cover the same stretch: 600 frames are 10 s of driving and add 60
// coins.
BENCHMARK(BM_RaceHudDriving)->Iterations(600)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RaceHudPauseWindow)->Iterations(300)->Unit(benchmark::kMillisecond);

}  // namespace
