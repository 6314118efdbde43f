#include "game/scenes/loading_panel.h"

#include <string>

#include "engine/scene/game_object.h"
#include "engine/scene/world.h"
#include "engine/ui/widgets.h"
#include "game/art/ui_sprites.h"

namespace scenes {

namespace {

using engine::GameObject;
using engine::Vec2;
using engine::Vec4;
namespace sp = ui_sprites;

// The hall's colours: white and gold text with a dark blue outline.
const Vec4 kInk{1.0f, 1.0f, 1.0f, 1.0f};
const Vec4 kGold{1.0f, 0.84f, 0.2f, 1.0f};
const Vec4 kOutline{0.05f, 0.08f, 0.2f, 1.0f};
const Vec4 kTipInk{0.85f, 0.9f, 1.0f, 1.0f};

GameObject* node(engine::World& w, GameObject* parent, std::string_view name, Vec2 pos, Vec2 size) {
  GameObject* o = w.create(std::string(name), parent);
  o->addComponent<engine::Widget>()->place(Vec2(0.0f), pos, size);
  return o;
}

engine::Sprite* sprite(GameObject* o, std::string_view name, bool sliced = false) {
  auto* s = o->addComponent<engine::Sprite>();
  s->spriteName = std::string(name);
  s->sliced = sliced;
  return s;
}

engine::Label* label(engine::World& w, GameObject* parent, std::string_view name, std::string_view text, Vec2 pos,
                     Vec2 size, float fontSize, Vec4 color) {
  auto* l = node(w, parent, name, pos, size)->addComponent<engine::Label>();
  l->text = std::string(text);
  l->fontSize = fontSize;
  l->color = color;
  l->outline = true;
  l->outlineColor = kOutline;
  l->outlineWidth = fontSize > 50 ? 4.0f : 2.5f;
  l->shadow = fontSize > 30;
  return l;
}

}  // namespace

void buildLoadingPanel(engine::World& w, GameObject* parent) {
  label(w, parent, "Title", "HIGHWAY", Vec2(360, 1090), Vec2(700, 130), 110, kGold)->outlineWidth = 5.0f;
  sprite(node(w, parent, "Rotate", Vec2(360, 800), Vec2(190)), sp::kLoadingRing);
  label(w, parent, "LoadingText", "LOADING...", Vec2(360, 640), Vec2(500, 60), 48, kInk);
  sprite(node(w, parent, "ProgressBack", Vec2(360, 560), Vec2(560, 52)), sp::kBarBack, true);
  engine::Sprite* front = sprite(node(w, parent, "ProgressFront", Vec2(360, 560), Vec2(540, 34)), sp::kBarFill);
  front->fillMethod = engine::FillMethod::Horizontal;
  front->fillAmount = 0.0f;
  label(w, parent, "Tip", kLoadingTip, Vec2(360, 160), Vec2(680, 100), 28, kTipInk);
}

}  // namespace scenes
