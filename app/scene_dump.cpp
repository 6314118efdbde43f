/*
 * Walks the world object by object and writes each as one JSON object in a single array, with its
 * components nested inside. Each component is handed the open writer to add its own fields, so the
 * pairing of begin and end calls is what keeps the nesting right.
 */
#include "app/scene_dump.h"

#include "engine/core/json.h"
#include "engine/scene/world.h"
#include "engine/ui/layout.h"
#include "engine/ui/widgets.h"

namespace app {

std::string dumpScene(const engine::World& world, int screenWidth, int screenHeight) {
  engine::JsonWriter w;
  w.beginArray();
  world.forEachObject([&](const engine::GameObject& o) {
    w.beginObject();
    w.field("name", std::string_view(o.name));
    w.field("path", o.path());
    w.field("tag", std::string_view(o.tag));
    w.field("layer", o.layer);
    w.field("activeSelf", o.activeSelf());
    w.field("activeInHierarchy", o.activeInHierarchy());
    engine::Vec3 p = o.transform().position();
    w.key("position").beginArray().value(p.x).value(p.y).value(p.z).endArray();
    if (engine::canvasOf(o) && (o.getComponent<engine::Canvas>() || o.getComponent<engine::Widget>())) {
      const engine::ScreenRect r = engine::screenBounds(o, screenWidth, screenHeight);
      // The rectangle's y is its bottom edge measured upwards: at height 960, y 100 and h 50 give
      // 960 - 150 = 810 from the top.
      const float top = static_cast<float>(screenHeight) - (r.y + r.h);
      w.key("screenRect").beginArray().value(r.x).value(top).value(r.w).value(r.h).endArray();
    }
    w.key("components").beginArray();
    for (auto& c : o.components()) {
      w.beginObject();
      w.field("type", c->typeName());
      w.field("enabled", c->enabled());
      c->describe(w);
      w.endObject();
    }
    w.endArray();
    w.endObject();
  });
  w.endArray();
  return w.str();
}

}  // namespace app
