#include "app/scene_dump.h"

#include <algorithm>
#include <string_view>

#include "engine/core/json.h"
#include "engine/scene/world.h"
#include "engine/ui/layout.h"
#include "engine/ui/text_measure.h"
#include "engine/ui/widgets.h"

namespace app {

namespace {

const char* alignName(engine::HAlign a) {
  return a == engine::HAlign::Left ? "left" : a == engine::HAlign::Right ? "right" : "center";
}
const char* alignName(engine::VAlign a) {
  return a == engine::VAlign::Top ? "top" : a == engine::VAlign::Bottom ? "bottom" : "middle";
}

// What a layout check needs of a label beyond its text: how it is aligned in its
// rectangle, how wide its text is drawn (canvas units) and where the drawn text lies on
// the screen: its width at its alignment, the rectangle's height ([x, y, w, h] in pixels,
// y down, as "screenRect"). The text may be wider than its rectangle: that is overflow.
void describeText(engine::JsonWriter& w, const engine::GameObject& o, const engine::Label& l, int screenW, int screenH) {
  w.field("hAlign", alignName(l.hAlign));
  w.field("vAlign", alignName(l.vAlign));
  const float width = engine::labelTextWidth(l);
  w.field("textWidth", width);
  const engine::Canvas* canvas = engine::canvasOf(o);
  if (!canvas || !o.getComponent<engine::Widget>()) return;
  const engine::ScreenRect r = engine::screenBounds(o, screenW, screenH);
  const float tw = width * engine::fitCanvas(canvas->referenceSize, screenW, screenH).scale;
  const float x = l.hAlign == engine::HAlign::Left    ? r.x
                  : l.hAlign == engine::HAlign::Right ? r.x + r.w - tw
                                                      : r.x + (r.w - tw) * 0.5f;
  const float top = static_cast<float>(screenH) - (r.y + r.h);
  w.key("textRect").beginArray().value(x).value(top).value(tw).value(r.h).endArray();
}

}  // namespace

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
      const float top = static_cast<float>(screenHeight) - (r.y + r.h);
      w.key("screenRect").beginArray().value(r.x).value(top).value(r.w).value(r.h).endArray();
    }
    w.key("components").beginArray();
    for (auto& c : o.components()) {
      w.beginObject();
      w.field("type", c->typeName());
      w.field("enabled", c->enabled());
      c->describe(w);
      if (std::string_view(c->typeName()) == "Label")
        describeText(w, o, static_cast<const engine::Label&>(*c), screenWidth, screenHeight);
      w.endObject();
    }
    w.endArray();
    w.endObject();
  });
  w.endArray();
  return w.str();
}

}  // namespace app
