/*
 * Finds the object and the button under a window pixel, and lets scripts work buttons by name.
 * hitTest gathers the world's active canvases in drawing order, walks each hierarchy while placing
 * objects as the drawing pass does, and keeps the last one that catches the point; from there it
 * climbs to the nearest enabled button. The name helpers use no geometry: they search the roots
 * depth first and call the button's handlers directly.
 */
#include "engine/ui/ui_input.h"

#include <algorithm>

#include "engine/platform/engine.h"
#include "engine/scene/world.h"
#include "engine/ui/ui_tree.h"

namespace engine {

namespace uitree {

namespace {
// Indices from the root down to the object; returns the depth.
int chainOf(const GameObject& o, size_t* idx, int cap) {
  const GameObject* stack[64];
  int n = 0;
  for (const GameObject* g = &o; g && n < 64; g = g->parent()) stack[n++] = g;
  int d = 0;
  for (int i = n - 1; i >= 0 && d < cap; --i) {
    const GameObject* g = stack[i];
    const auto& sib = g->parent() ? g->parent()->children() : g->world().roots();
    idx[d++] = static_cast<size_t>(std::find(sib.begin(), sib.end(), g) - sib.begin());
  }
  return d;
}
}  // namespace

// Compares sibling indices from the root down, and the first difference decides. For the paths {0,
// 2} and {0, 2, 1} the shared part is equal, so the shorter one, the ancestor, comes first.
bool hierarchyLess(const GameObject& a, const GameObject& b) {
  size_t ia[64], ib[64];
  int na = chainOf(a, ia, 64), nb = chainOf(b, ib, 64);
  for (int i = 0; i < na && i < nb; ++i)
    if (ia[i] != ib[i]) return ia[i] < ib[i];
  return na < nb;
}

void activeCanvases(const World& world, std::vector<const Canvas*>& out) {
  out.clear();
  for (const Canvas* c : Canvas::all()) {
    const GameObject& o = c->gameObject();
    if (&o.world() != &world || o.destroyed() || !o.activeInHierarchy() || !c->enabled()) continue;
    // Insertion in order; there are only ever a few canvases.
    auto before = [&](const Canvas* x) {
      if (c->sortOrder != x->sortOrder) return c->sortOrder < x->sortOrder;
      return hierarchyLess(o, x->gameObject());
    };
    // The search stops at the first canvas that must come after c; with none, c is appended. A
    // canvas of order 3 lands between those of order 0 and 5.
    auto pos = std::find_if(out.begin(), out.end(), before);
    out.insert(pos, c);
  }
}

bool contains(const Placement& p, Vec2 pt) {
  if (p.size.x <= 0.0f || p.size.y <= 0.0f) return false;
  const glm::mat3& m = p.toScreen;
  // A zero determinant means the rectangle is squashed to a line or a point and cannot be
  // inverted. Example: scale 2, origin (100, 50) and point (120, 60) give det 4, offset (20, 10)
  // and local (10, 5).
  float det = m[0][0] * m[1][1] - m[1][0] * m[0][1];
  if (std::fabs(det) < 1e-12f) return false;
  Vec2 d = pt - Vec2(m[2][0], m[2][1]);
  // Inverse of the 2x2 part applied to the offset from the rectangle's origin.
  Vec2 local((m[1][1] * d.x - m[1][0] * d.y) / det, (-m[0][1] * d.x + m[0][0] * d.y) / det);
  return local.x >= 0.0f && local.y >= 0.0f && local.x <= p.size.x && local.y <= p.size.y;
}

}  // namespace uitree

namespace {

struct HitWalk {
  Vec2 point;
  const GameObject* hit = nullptr;

  void visit(const GameObject& o, const Placement& parent, bool root) {
    if (o.destroyed() || !o.activeInHierarchy()) return;
    uitree::Parts parts = uitree::partsOf(o);
    if (!root && parts.canvas) return;  // a canvas of its own
    // The drawing walk passes the held button as the last argument; null here places the object as
    // one that is not held.
    Placement pl = root ? parent : childPlacement(parent, o, parts.widget, nullptr);
    if (pl.tint.a <= 0.0f) return;  // nothing below can be seen
    bool catches = (parts.button && parts.button->enabled()) ||
                   (parts.widget && parts.widget->enabled() && parts.widget->raycastTarget);
    if (catches && uitree::contains(pl, point)) hit = &o;
    // Children are visited after their parent and each catch overwrites hit, so the one drawn last
    // stands.
    for (size_t i = 0; i < o.children().size(); ++i) visit(*o.children()[i], pl, false);
  }
};

}  // namespace

HitResult hitTest(World& world, Vec2 pt, int w, int h) {
  static thread_local std::vector<const Canvas*> canvases;
  uitree::activeCanvases(world, canvases);
  HitWalk walk{pt};
  // Later canvases draw on top, so the last hit over all of them is the top-most.
  for (const Canvas* c : canvases) walk.visit(c->gameObject(), canvasPlacement(*c, w, h), true);
  HitResult r;
  if (!walk.hit) return r;
  r.object = const_cast<GameObject*>(walk.hit);
  // The climb ends at the first enabled button even when it is not interactable, so a button
  // further out does not receive a touch that landed on a greyed-out one.
  for (GameObject* o = r.object; o; o = o->parent()) {
    uitree::Parts parts = uitree::partsOf(*o);
    if (parts.button && parts.button->enabled()) {
      if (parts.button->interactable) r.button = parts.button;
      break;
    }
    if (parts.canvas) break;
  }
  return r;
}

Button* topButtonAt(World& world, Vec2 pt, int w, int h) { return hitTest(world, pt, w, h).button; }

Button* topButtonAt(World& world, Vec2 pt) {
  Engine* e = Engine::current();
  if (e && &e->world() == &world) return topButtonAt(world, pt, e->input().screenWidth, e->input().screenHeight);
  return topButtonAt(world, pt, 960, 540);
}

namespace {
Button* findIn(GameObject& o, std::string_view name) {
  if (o.destroyed() || !o.activeInHierarchy()) return nullptr;
  if (o.name == name)
    if (auto* b = o.getComponent<Button>()) return b;
  for (size_t i = 0; i < o.children().size(); ++i)
    if (auto* b = findIn(*o.children()[i], name)) return b;
  return nullptr;
}
}  // namespace

Button* findButtonByName(World& world, std::string_view name) {
  for (size_t i = 0; i < world.roots().size(); ++i)
    if (auto* b = findIn(*world.roots()[i], name)) return b;
  return nullptr;
}

bool clickByName(World& world, std::string_view name) {
  Button* b = findButtonByName(world, name);
  if (!b) return false;
  // A button that is not interactable fires nothing but still yields true: the result tells
  // whether the name was found, not whether a handler ran.
  if (b->interactable) b->fireClick();
  return true;
}

bool pressByName(World& world, std::string_view name) {
  Button* b = findButtonByName(world, name);
  if (!b) return false;
  if (b->interactable) {
    b->heldByScript_ = true;
    b->firePress();
  }
  return true;
}

bool releaseByName(World& world, std::string_view name) {
  Button* b = findButtonByName(world, name);
  if (!b) return false;
  // A release always goes through, so that whatever the press started (steering) stops.
  b->heldByScript_ = false;
  b->fireRelease();
  return true;
}

}  // namespace engine
