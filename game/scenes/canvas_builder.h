#pragma once
// The building blocks of the game's interface canvases (the hall, the race, the loading
// picture): nodes placed in canvas units (y up) from an anchor point of their parent,
// sprites from the atlas, outlined labels and rounded buttons, all in the hall's style.
//
// The canvases are 720 units high and 960 (4:3) to 1680 (21:9) wide: whatever belongs to
// an edge or a corner is anchored there, keeping kSafeMargin from the left and right
// edges; dialogs are centred and no wider than the narrowest canvas allows.
#include <algorithm>
#include <string>
#include <string_view>

#include "engine/core/math.h"
#include "engine/scene/game_object.h"
#include "engine/scene/world.h"
#include "engine/ui/widgets.h"

namespace scenes {

// The hall's colours: white and gold text with a dark blue outline.
inline const engine::Vec4 kInk{1.0f, 1.0f, 1.0f, 1.0f};
inline const engine::Vec4 kGold{1.0f, 0.84f, 0.2f, 1.0f};
inline const engine::Vec4 kOutline{0.05f, 0.08f, 0.2f, 1.0f};

// Anchor points of a parent's rectangle.
inline const engine::Vec2 kBottomLeft{0.0f, 0.0f}, kBottomMid{0.5f, 0.0f}, kBottomRight{1.0f, 0.0f};
inline const engine::Vec2 kMidLeft{0.0f, 0.5f}, kMiddle{0.5f, 0.5f}, kMidRight{1.0f, 0.5f};
inline const engine::Vec2 kTopLeft{0.0f, 1.0f}, kTopMid{0.5f, 1.0f}, kTopRight{1.0f, 1.0f};
// Clear of a phone's rounded corners and camera cut-out at the left and right edges.
inline constexpr float kSafeMargin = engine::Canvas::kSafeMargin;
// The narrowest canvas (4:3): a centred dialog is at most this wide less the margins.
inline constexpr float kNarrowCanvas = 960.0f;
inline constexpr float kCanvasHeight = 720.0f;

class CanvasBuilder {
 public:
  using GameObject = engine::GameObject;
  using Vec2 = engine::Vec2;
  using Vec4 = engine::Vec4;

  explicit CanvasBuilder(engine::World& w) : w_(w) {}

  // A node at pos (its centre) relative to the anchor point of its parent.
  GameObject* node(GameObject* parent, std::string_view name, Vec2 pos, Vec2 size, Vec2 anchor = Vec2(0.0f)) {
    GameObject* o = w_.create(std::string(name), parent);
    o->addComponent<engine::Widget>()->place(anchor, pos, size);
    return o;
  }
  // Moves a built object's anchor point (its position stays relative to the new anchor).
  GameObject* pin(GameObject* o, Vec2 anchor) {
    auto* w = o->getComponent<engine::Widget>();
    w->rect.anchorMin = w->rect.anchorMax = anchor;
    return o;
  }
  // A node over the whole of its parent, shown or hidden.
  GameObject* layer(GameObject* parent, std::string_view name, bool shown) {
    GameObject* o = w_.create(std::string(name), parent);
    o->addComponent<engine::Widget>()->stretch();
    o->setActive(shown);
    return o;
  }
  // A strip across the whole width of its parent, at its top or bottom edge.
  GameObject* band(GameObject* parent, std::string_view name, std::string_view spriteName, bool top, float height) {
    GameObject* o = w_.create(std::string(name), parent);
    auto* w = o->addComponent<engine::Widget>();
    const float y = top ? 1.0f : 0.0f;
    w->rect.anchorMin = Vec2(0.0f, y);
    w->rect.anchorMax = Vec2(1.0f, y);
    w->rect.pivot = Vec2(0.5f, y);
    w->rect.anchoredPosition = Vec2(0.0f);
    w->rect.sizeDelta = Vec2(0.0f, height);
    sprite(o, spriteName);
    return o;
  }
  engine::Sprite* sprite(GameObject* o, std::string_view name, bool sliced = false, Vec4 color = Vec4(1.0f)) {
    auto* s = o->addComponent<engine::Sprite>();
    s->spriteName = std::string(name);
    s->sliced = sliced;
    s->color = color;
    return s;
  }
  GameObject* image(GameObject* parent, std::string_view name, std::string_view spriteName, Vec2 pos, Vec2 size,
                    Vec4 color = Vec4(1.0f), bool sliced = false) {
    GameObject* o = node(parent, name, pos, size);
    sprite(o, spriteName, sliced, color);
    return o;
  }
  engine::Label* label(GameObject* parent, std::string_view name, std::string_view text, Vec2 pos, Vec2 size,
                       float fontSize, Vec4 color = kInk, engine::HAlign h = engine::HAlign::Center) {
    return dress(node(parent, name, pos, size), text, fontSize, color, h);
  }
  // Outlined text, with a shadow under the larger sizes.
  engine::Label* dress(GameObject* o, std::string_view text, float fontSize, Vec4 color = kInk,
                       engine::HAlign h = engine::HAlign::Center) {
    auto* l = o->addComponent<engine::Label>();
    l->text = std::string(text);
    l->fontSize = fontSize;
    l->color = color;
    l->hAlign = h;
    l->outline = true;
    l->outlineColor = kOutline;
    l->outlineWidth = fontSize > 50 ? 4.0f : 2.5f;
    l->shadow = fontSize > 30;
    return l;
  }
  // A rounded button with an icon, a caption, or the icon left of the caption.
  GameObject* button(GameObject* parent, std::string_view name, std::string_view style, Vec2 pos, Vec2 size,
                     std::string_view icon = {}, std::string_view caption = {}, float fontSize = 40.0f) {
    GameObject* o = node(parent, name, pos, size);
    sprite(o, style, true);
    o->addComponent<engine::Button>();
    decorate(o, size, icon, caption, fontSize);
    return o;
  }
  void decorate(GameObject* o, Vec2 size, std::string_view icon, std::string_view caption, float fontSize) {
    const float iconSize = std::min(size.y * 0.62f, 96.0f);
    if (!icon.empty() && caption.empty()) {
      image(o, "Icon", icon, size * 0.5f + Vec2(0.0f, 3.0f), Vec2(iconSize));
    } else if (!icon.empty()) {
      const float textW = size.x - iconSize - 40.0f;
      image(o, "Icon", icon, Vec2(22.0f + iconSize * 0.5f, size.y * 0.5f + 3.0f), Vec2(iconSize));
      label(o, "Text", caption, Vec2(size.x - 18.0f - textW * 0.5f, size.y * 0.5f + 4.0f), Vec2(textW, size.y), fontSize);
    } else if (!caption.empty()) {
      label(o, "Text", caption, size * 0.5f + Vec2(0.0f, 4.0f), size, fontSize);
    }
  }
  engine::World& world() { return w_; }

 protected:
  engine::World& w_;
};

}  // namespace scenes
