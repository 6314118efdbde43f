// What the web page may ask the running game directly (its tests read the scene through
// it): the loaded scene objects as --dump-scene writes them. The browser build links it
// by name (EXPORTED_FUNCTIONS); other builds have nothing here.
#ifdef __EMSCRIPTEN__
#include <emscripten.h>

#include <string>

#include "app/scene_dump.h"
#include "engine/platform/engine.h"

extern "C" EMSCRIPTEN_KEEPALIVE const char* highway_scene_dump() {
  // One buffer: the page copies the text out before it asks again.
  static std::string text;
  engine::Engine* e = engine::Engine::current();
  text = e ? app::dumpScene(e->world(), e->platform().width(), e->platform().height()) : "[]";
  return text.c_str();
}
#endif
