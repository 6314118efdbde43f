// Interface costs: hit testing and touch handling (headless), and building plus drawing a
// race-HUD-sized interface on llvmpipe, with the heap allocations a steady frame makes.
#include <benchmark/benchmark.h>

#include <SDL.h>
#include <epoxy/gl.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "engine/platform/engine.h"
#include "engine/ui/ui_input.h"
#include "engine/ui/ui_system.h"
#include "engine/ui/widgets.h"

using namespace engine;

// Counts heap allocations. Weak, so that another benchmark file of this binary may bring
// its own counter without a clash.
namespace {
// Atomic because operator new can run on several threads at once; relaxed order is enough for a
// plain count.
std::atomic<long> gAllocs{0};
}
__attribute__((weak)) void* operator new(size_t n) {
  gAllocs.fetch_add(1, std::memory_order_relaxed);
  // malloc(0) may return null, which would look like a failure here, so an empty request asks for
  // one byte.
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
__attribute__((weak)) void operator delete(void* p) noexcept { std::free(p); }
// The compiler may call this sized form instead, so it too must hand the block back to free,
// matching the malloc above.
__attribute__((weak)) void operator delete(void* p, size_t) noexcept { std::free(p); }

namespace {

// About the size of the race interface: a dozen windows and readouts, 40 buttons, 60
// labels, 100 sprites.
void buildHud(World& w) {
  GameObject* root = w.create("Canvas");
  root->addComponent<Canvas>();
  auto& atlas = SpriteAtlas::shared();
  for (int i = 0; i < 10; ++i)
    atlas.add("Bench_" + std::to_string(i), 64, 64, [](SpriteBitmap& b) {
      // The inset of 2 plus the radius of 14 ends at 16, exactly the sprite border, so the corners
      // lie wholly within the border when a button is drawn sliced.
      paint::roundedRect(b, {2, 2}, {62, 62}, 14, {1, 0.8f, 0.2f, 1});
    }, SpriteBorder{16, 16, 16, 16});
  for (int win = 0; win < 10; ++win) {
    GameObject* wo = w.create("Window" + std::to_string(win), root);
    wo->addComponent<Widget>()->stretch(10.0f * win);
    for (int k = 0; k < 4; ++k) {
      // Numbers run on across windows: window 3 with k = 2 gives Btn14, and the last is Btn39.
      GameObject* b = w.create("Btn" + std::to_string(win * 4 + k), wo);
      b->addComponent<Widget>()->place(Vec2(0.1f + 0.2f * k, 0.1f + 0.08f * win), Vec2(0), Vec2(130, 90));
      auto* s = b->addComponent<Sprite>();
      s->spriteName = "Bench_" + std::to_string(k);
      s->sliced = true;
      b->addComponent<Button>();
      GameObject* l = w.create("label", b);
      l->addComponent<Widget>()->stretch();
      auto* lab = l->addComponent<Label>();
      lab->text = "BTN " + std::to_string(win * 4 + k);
      lab->fontSize = 28;
      // Only the first button of each window is outlined, so 10 of the 40 button labels take that
      // path.
      lab->outline = (k == 0);
      GameObject* icon = w.create("icon", b);
      icon->addComponent<Widget>()->place(Vec2(1.0f), Vec2(0), Vec2(30, 30));
      auto* is = icon->addComponent<Sprite>();
      is->spriteName = "Bench_9";
      is->fillMethod = FillMethod::Radial360;
      is->fillAmount = 0.3f + 0.05f * k;
    }
    // Brings the totals to 60 labels (40 on buttons, 20 readouts) and 100 sprites (40 buttons, 40
    // icons, 20 decorations).
    for (int k = 0; k < 2; ++k) {
      GameObject* l = w.create("readout", wo);
      l->addComponent<Widget>()->place(Vec2(0.5f, 0.95f - 0.05f * k), Vec2(0), Vec2(400, 50));
      l->addComponent<Label>()->text = "1234.5 km";
      GameObject* s = w.create("deco", wo);
      s->addComponent<Widget>()->place(Vec2(0.2f, 0.9f), Vec2(0), Vec2(80, 80));
      s->addComponent<Sprite>()->spriteName = "Bench_5";
    }
  }
}

void BM_UiHitTest(benchmark::State& st) {
  Engine eng(std::make_unique<HeadlessPlatform>(60, 540, 960));
  buildHud(eng.world());
  int i = 0;
  for (auto _ : st) {
    // Steps the point over the whole screen without random numbers, so each run tests the same
    // sequence. At i = 20 it is (740 % 540, 1820 % 960) = (200, 860).
    Vec2 p(static_cast<float>((i * 37) % 540), static_cast<float>((i * 91) % 960));
    // Without this the unused result could let the compiler drop the call.
    benchmark::DoNotOptimize(topButtonAt(eng.world(), p, 540, 960));
    ++i;
  }
}
BENCHMARK(BM_UiHitTest);

// The touch goes down once, before timing, and is never released, so the loop measures frames with
// a finger resting on the screen rather than the press itself.
void BM_UiProcessInputFingerHeld(benchmark::State& st) {
  Engine eng(std::make_unique<HeadlessPlatform>(60, 540, 960));
  buildHud(eng.world());
  UiSystem ui(eng.world());
  InputState in;
  in.touchDown(1, Vec2(100, 100));
  ui.processInput(in);
  in.beginFrame();
  // Taken after the setup and the first touch, so their allocations stay out of the per-frame
  // figure.
  long before = gAllocs.load();
  for (auto _ : st) {
    ui.processInput(in);
    in.beginFrame();
  }
  st.counters["allocs/frame"] = static_cast<double>(gAllocs.load() - before) / static_cast<double>(st.iterations());
}
BENCHMARK(BM_UiProcessInputFingerHeld);

void BM_UiDrawHud540x960(benchmark::State& st) {
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  if (SDL_Init(SDL_INIT_VIDEO) != 0) { st.SkipWithError("no video"); return; }
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_Window* win = SDL_CreateWindow("bench", 0, 0, 540, 960, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
  SDL_GLContext ctx = win ? SDL_GL_CreateContext(win) : nullptr;
  // A failed window also leaves ctx null, so this one check covers both failures, and the window
  // is destroyed only if it exists.
  if (!ctx) { st.SkipWithError("no GL context"); if (win) SDL_DestroyWindow(win); return; }
  {
    Engine eng(std::make_unique<HeadlessPlatform>(60, 540, 960));
    buildHud(eng.world());
    UiSystem ui(eng.world());
    ui.enableDrawing(true);
    for (int i = 0; i < 3; ++i) ui.draw(eng.world(), 540, 960);  // atlas, font, buffers warmed up
    glFinish();
    long before = gAllocs.load();
    for (auto _ : st) {
      glClear(GL_COLOR_BUFFER_BIT);
      ui.draw(eng.world(), 540, 960);
      // Waits for the drawing to finish, so each iteration's time includes rasterising and not
      // just issuing the calls.
      glFinish();
    }
    st.counters["allocs/frame"] = static_cast<double>(gAllocs.load() - before) / static_cast<double>(st.iterations());
    st.counters["drawCalls"] = ui.drawCallsLastFrame();
    st.counters["vertices"] = static_cast<double>(ui.verticesLastFrame());
    // The context is deleted only after this block, so the interface and engine are gone while it
    // still exists.
    ui.enableDrawing(false);
  }
  SDL_GL_DeleteContext(ctx);
  SDL_DestroyWindow(win);
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}
BENCHMARK(BM_UiDrawHud540x960)->Unit(benchmark::kMillisecond);

}  // namespace
