// Pixel work of a drawn frame on llvmpipe at 960x540: how many pixels each pass writes
// per screen pixel (GL_SAMPLES_PASSED around the 3D scene and around the interface), and
// the interface's share by widget (the screen area of each object's triangles, from the
// interface's own draw list). Phones are fill-rate bound: a pixel filled and blended that
// nobody sees costs as much as one that shows.
//
// Counters: scene_px and ui_px are the passes' written pixels per screen pixel, ui_area
// the interface's triangle area per screen pixel (ui_px measured, ui_area counted: they
// agree when the count is right). After the run the widgets that fill the most are
// printed, largest first.
#include <benchmark/benchmark.h>

#include <epoxy/gl.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/mixer.h"
#include "engine/physics/physics.h"
#include "engine/platform/engine.h"
#include "engine/platform/gl_context.h"
#include "engine/render/renderer.h"
#include "engine/scene/game_object.h"
#include "engine/store/settings_store.h"
#include "engine/ui/ui_input.h"
#include "engine/ui/ui_system.h"
#include "game/game.h"
#include "game/shared/game_state.h"

namespace {

namespace fs = std::filesystem;

constexpr int kWidth = 960, kHeight = 540;

// The 3D renderer with the pixels it writes counted; the count of the interface pass
// that follows it runs from the end of the scene until endFrame().
class CountingRenderer : public engine::RenderService {
 public:
  explicit CountingRenderer(std::unique_ptr<engine::RenderService> inner) : inner_(std::move(inner)) {
    glGenQueries(2, queries_);
  }
  ~CountingRenderer() override { glDeleteQueries(2, queries_); }
  void drawFrame(engine::World& world, int w, int h) override {
    glBeginQuery(GL_SAMPLES_PASSED, queries_[0]);
    inner_->drawFrame(world, w, h);
    glEndQuery(GL_SAMPLES_PASSED);
    glBeginQuery(GL_SAMPLES_PASSED, queries_[1]);
    open_ = true;
  }
  uint32_t drawCallsLastFrame() const override { return inner_->drawCallsLastFrame(); }
  // After the interface has drawn: the two counts of the frame.
  void endFrame(double& scene, double& ui) {
    if (!open_) return;
    glEndQuery(GL_SAMPLES_PASSED);
    open_ = false;
    GLuint64 s = 0, u = 0;
    glGetQueryObjectui64v(queries_[0], GL_QUERY_RESULT, &s);
    glGetQueryObjectui64v(queries_[1], GL_QUERY_RESULT, &u);
    scene = static_cast<double>(s);
    ui = static_cast<double>(u);
  }

 private:
  std::unique_ptr<engine::RenderService> inner_;
  GLuint queries_[2] = {0, 0};
  bool open_ = false;
};

// The object's path below its root, for the table.
std::string pathOf(const engine::GameObject* o) {
  std::string p = o->name;
  for (const engine::GameObject* q = o->parent(); q; q = q->parent()) p = q->name + "/" + p;
  return p;
}

void overdraw(benchmark::State& state, const char* scene, bool paused) {
  std::string why;
  std::unique_ptr<engine::GlContext> context = engine::GlContext::create(kWidth, kHeight, &why);
  std::unique_ptr<engine::GlRenderer> gl = context ? engine::GlRenderer::create(&why) : nullptr;
  if (!gl) {
    state.SkipWithError(("no GL renderer: " + why).c_str());
    return;
  }
  fs::path dir = fs::temp_directory_path() / ("highway-overdraw-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  std::string save = (dir / "prefs.sqlite3").string();
  engine::SettingsStore::shared().open(save);
  {
    engine::Engine eng(std::make_unique<engine::HeadlessPlatform>(60, kWidth, kHeight));
    eng.setPhysics(std::make_unique<engine::BulletPhysics>());
    eng.setAudio(std::make_unique<engine::Mixer>());
    auto ui = std::make_unique<engine::UiSystem>(eng.world());
    engine::UiSystem* uiSystem = ui.get();
    eng.setUi(std::move(ui));
    auto counting = std::make_unique<CountingRenderer>(std::move(gl));
    CountingRenderer* counter = counting.get();
    eng.setRenderer(std::move(counting));
    uiSystem->enableDrawing(true);
    game::prepare();
    game::Setup setup;
    setup.savePath = save;
    game::registerScenes(eng, setup);
    game::setStartScene(scene);
    eng.world().loadSceneNow(game::firstScene());
    double scenePx = 0, uiPx = 0;
    auto frame = [&] {
      eng.requestDraw();
      eng.frame();
      counter->endFrame(scenePx, uiPx);
    };
    const bool race = std::string(scene) == "Scene_Game";
    for (int i = 0; i < 60 * 30 && race && GameState::state != GameState::State::Play; ++i) frame();
    for (int i = 0; i < 60 * (race ? 10 : 5); ++i) frame();
    if (paused) {
      engine::clickByName(eng.world(), "PauseBtn");
      for (int i = 0; i < 30; ++i) frame();
    }
    uiSystem->measureCoverage(true);
    double sceneSum = 0, uiSum = 0, areaSum = 0;
    uint64_t frames = 0;
    std::map<const engine::GameObject*, double> byObject;
    for (auto _ : state) {
      frame();
      sceneSum += scenePx;
      uiSum += uiPx;
      for (const auto& c : uiSystem->coverageLastFrame()) {
        areaSum += c.pixels;
        byObject[c.object] += c.pixels;
      }
      ++frames;
    }
    const double screen = static_cast<double>(kWidth) * kHeight * static_cast<double>(std::max<uint64_t>(frames, 1));
    state.counters["scene_px"] = sceneSum / screen;
    state.counters["ui_px"] = uiSum / screen;
    state.counters["ui_area"] = areaSum / screen;
    std::vector<std::pair<double, std::string>> rows;
    for (const auto& [o, px] : byObject) rows.emplace_back(px / screen, pathOf(o));
    std::sort(rows.rbegin(), rows.rend());
    std::printf("%s%s: interface pixels per screen pixel by widget (largest 20 of %zu)\n", scene, paused ? " paused" : "",
                rows.size());
    for (size_t i = 0; i < rows.size() && i < 20; ++i) std::printf("  %6.3f  %s\n", rows[i].first, rows[i].second.c_str());
    uiSystem->measureCoverage(false);
    uiSystem->enableDrawing(false);
    eng.world().destroyAll();
    game::shutdown();
  }
  engine::SettingsStore::shared().close();
  fs::remove_all(dir);
}

void BM_OverdrawRace(benchmark::State& state) { overdraw(state, "Scene_Game", false); }
void BM_OverdrawRacePaused(benchmark::State& state) { overdraw(state, "Scene_Game", true); }
void BM_OverdrawHall(benchmark::State& state) { overdraw(state, "Scene_UI", false); }
BENCHMARK(BM_OverdrawRace)->Iterations(120)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OverdrawRacePaused)->Iterations(60)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OverdrawHall)->Iterations(60)->Unit(benchmark::kMillisecond);

}  // namespace
