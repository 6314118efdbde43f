#pragma once
// Internal to engine/ui: the pieces of the interface walk that drawing and hit testing
// share, so both see the same order and the same rectangles.
#include <vector>

#include "engine/scene/game_object.h"
#include "engine/ui/layout.h"
#include "engine/ui/widgets.h"

namespace engine::uitree {

struct Parts {
  Canvas* canvas = nullptr;
  Widget* widget = nullptr;
  Label* label = nullptr;
  Sprite* sprite = nullptr;
  Button* button = nullptr;
};

inline Parts partsOf(const GameObject& o) {
  Parts p;
  for (auto& c : o.components()) {
    auto* u = dynamic_cast<UiElement*>(c.get());
    if (!u) continue;
    switch (u->uiKind()) {
      case UiElement::Kind::Canvas: if (!p.canvas) p.canvas = static_cast<Canvas*>(u); break;
      case UiElement::Kind::Widget: if (!p.widget) p.widget = static_cast<Widget*>(u); break;
      case UiElement::Kind::Label: if (!p.label) p.label = static_cast<Label*>(u); break;
      case UiElement::Kind::Sprite: if (!p.sprite) p.sprite = static_cast<Sprite*>(u); break;
      case UiElement::Kind::Button: if (!p.button) p.button = static_cast<Button*>(u); break;
    }
  }
  return p;
}

// True when `a` comes before `b` in hierarchy order (pre-order over the world's roots).
bool hierarchyLess(const GameObject& a, const GameObject& b);

// The active canvases of a world in drawing order: ascending sort order, then hierarchy
// order. `out` is cleared and refilled (its capacity is kept).
void activeCanvases(const World& world, std::vector<const Canvas*>& out);

// Whether a window pixel lies inside a placed rectangle.
bool contains(const Placement& p, Vec2 screenPixel);

}  // namespace engine::uitree
