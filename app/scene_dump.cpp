#include "app/scene_dump.h"

#include "engine/core/json.h"
#include "engine/scene/world.h"

namespace app {

std::string dumpScene(const engine::World& world) {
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
