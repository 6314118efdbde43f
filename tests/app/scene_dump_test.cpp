// --dump-scene's label fields: alignment, drawn text width and where the drawn text lies,
// so that a layout check sees overflow without measuring glyphs itself.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/scene_dump.h"
#include "engine/ui/text_measure.h"
#include "engine/ui/widgets.h"
#include "support/engine_fixture.h"

namespace {

using engine::GameObject;
using engine::Vec2;

class SceneDump : public testsupport::EngineTest {
 protected:
  // The part of the dump that is the object named `name` (up to the next object).
  static std::string object(const std::string& dump, const std::string& name) {
    const size_t at = dump.find("\"name\":\"" + name + "\"");
    EXPECT_NE(at, std::string::npos) << name;
    if (at == std::string::npos) return {};
    const size_t end = dump.find("\"name\":", at + 1);
    return dump.substr(at, end == std::string::npos ? std::string::npos : end - at);
  }
  // The numbers of `key`'s array, or its one number, in the object named `name`.
  static std::vector<float> numbers(const std::string& dump, const std::string& name, const std::string& key) {
    const std::string obj = object(dump, name);
    size_t p = obj.find("\"" + key + "\":");
    EXPECT_NE(p, std::string::npos) << name << " " << key;
    std::vector<float> out;
    if (p == std::string::npos) return out;
    p += key.size() + 3;
    const bool list = obj[p] == '[';
    if (list) ++p;
    for (;;) {
      size_t used = 0;
      out.push_back(std::stof(obj.substr(p), &used));
      p += used;
      if (!list || obj[p] != ',') break;
      ++p;
    }
    return out;
  }
  static std::string field(const std::string& dump, const std::string& name, const std::string& key) {
    const std::string obj = object(dump, name);
    const std::string head = "\"" + key + "\":\"";
    const size_t p = obj.find(head);
    if (p == std::string::npos) return {};
    const size_t from = p + head.size();
    return obj.substr(from, obj.find('"', from) - from);
  }
};

TEST_F(SceneDump, ALabelTellsItsAlignmentAndWhereItsDrawnTextLies) {
  GameObject* canvas = world().create("Canvas");
  canvas->addComponent<engine::Canvas>();
  struct Case {
    const char* name;
    engine::HAlign align;
    const char* text;
    const char* says;
  };
  const Case cases[] = {
      {"Left", engine::HAlign::Left, "SCORE", "left"},
      {"Middle", engine::HAlign::Center, "SCORE", "center"},
      {"Right", engine::HAlign::Right, "999999", "right"},
      // Wider than its rectangle: the text reaches out on both sides.
      {"Overflow", engine::HAlign::Center, "ROAD BLOCK AHEAD", "center"},
  };
  float y = 100.0f;
  for (const Case& c : cases) {
    GameObject* o = world().create(c.name, canvas);
    o->addComponent<engine::Widget>()->place(Vec2(0.0f), Vec2(400.0f, y), Vec2(200.0f, 50.0f));
    auto* l = o->addComponent<engine::Label>();
    l->text = c.text;
    l->fontSize = 40.0f;
    l->hAlign = c.align;
    y += 100.0f;
  }
  // A 1280x720 window: one canvas unit is one pixel.
  const std::string dump = app::dumpScene(world(), 1280, 720);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(field(dump, c.name, "hAlign"), c.says);
    EXPECT_EQ(field(dump, c.name, "vAlign"), "middle");
    const float width = numbers(dump, c.name, "textWidth").at(0);
    EXPECT_NEAR(width, engine::labelTextWidth(*world().find(c.name)->getComponent<engine::Label>()), 0.01f);
    const std::vector<float> rect = numbers(dump, c.name, "screenRect"), text = numbers(dump, c.name, "textRect");
    ASSERT_EQ(rect.size(), 4u);
    ASSERT_EQ(text.size(), 4u);
    EXPECT_NEAR(text[2], width, 0.01f);
    EXPECT_NEAR(text[1], rect[1], 0.01f);
    const float left = text[0] - rect[0], right = rect[0] + rect[2] - (text[0] + text[2]);
    if (c.align == engine::HAlign::Left) {
      EXPECT_NEAR(left, 0.0f, 0.01f);
    } else if (c.align == engine::HAlign::Right) {
      EXPECT_NEAR(right, 0.0f, 0.01f);
    } else {
      EXPECT_NEAR(left, right, 0.01f);
    }
  }
  EXPECT_GT(numbers(dump, "Overflow", "textWidth").at(0), 200.0f);
  EXPECT_LT(numbers(dump, "Overflow", "textRect").at(0), numbers(dump, "Overflow", "screenRect").at(0));
}

// Characters beyond the font's own ranges are drawn from a fallback font where the build
// has one: the dump counts each one line height wide, so every build dumps the same.
TEST_F(SceneDump, ACharacterFromTheFallbackCountsOneLineHeightWide) {
  GameObject* canvas = world().create("Canvas");
  canvas->addComponent<engine::Canvas>();
  GameObject* o = world().create("Chinese", canvas);
  o->addComponent<engine::Widget>()->place(Vec2(0.0f), Vec2(400.0f, 300.0f), Vec2(200.0f, 50.0f));
  auto* l = o->addComponent<engine::Label>();
  l->text = "\xe9\x87\x91\xe5\xb8\x81";  // two characters of the rate dialog's Chinese text
  l->fontSize = 40.0f;
  EXPECT_NEAR(numbers(app::dumpScene(world(), 1280, 720), "Chinese", "textWidth").at(0), 80.0f, 0.01f);
}

}  // namespace
