#include "engine/platform/main_loop.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>

#include <string>

#include "engine/core/time.h"
#include "engine/platform/web_page.h"
#endif

namespace engine {

#ifdef __EMSCRIPTEN__
namespace {
struct PageLoop {
  Engine* engine = nullptr;
  std::function<void()> finished;
  std::string scene;
  int paused = -1;  // as last announced; -1 before the first frame
};
PageLoop pageLoop;

void pageFrame(void*) {
  pageLoop.engine->frame();
  const std::string& scene = pageLoop.engine->world().activeScene();
  if (scene != pageLoop.scene) {
    pageLoop.scene = scene;
    web::announceScene(scene.c_str());
  }
  const int paused = Time::timeScale <= 0.0f ? 1 : 0;
  if (paused != pageLoop.paused) {
    pageLoop.paused = paused;
    web::announcePaused(paused != 0);
  }
  if (!pageLoop.engine->quitting()) return;
  emscripten_cancel_main_loop();
  auto finished = std::move(pageLoop.finished);
  if (finished) finished();
  web::announceEnd();
}
}  // namespace
#endif

bool runUntilQuit(Engine& engine, std::function<void()> finished) {
#ifdef __EMSCRIPTEN__
  if (web::inPage() && !engine.platform().isHeadless() && !engine.quitting()) {
    pageLoop = {&engine, std::move(finished), {}};
    // 0 fps: one frame per animation frame (the display's rate); no simulated infinite
    // loop, so nothing on the caller's stack is unwound.
    emscripten_set_main_loop_arg(pageFrame, nullptr, 0, 0);
    return true;
  }
#endif
  engine.run();
  if (finished) finished();
  return false;
}

}  // namespace engine
