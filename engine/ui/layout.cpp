/*
 * Turns anchors, pivots and transforms into window-pixel rectangles. A canvas is first fitted to
 * the window, which gives the root placement; a child's placement is then built from its parent's,
 * so matrices and tints accumulate on the way down. Resolving a single object means climbing to
 * its canvas and replaying those steps from the top. Nothing is cached: results follow the layout
 * values at the time of the call.
 */
#include "engine/ui/layout.h"

#include "engine/core/screen_shape.h"
#include "engine/scene/game_object.h"

namespace engine {

CanvasFit fitCanvas(Vec2 ref, int w, int h) {
  CanvasFit f;
  // A zero scale marks a canvas that cannot be shown; toCanvas tests for it before dividing.
  if (ref.x <= 0.0f || ref.y <= 0.0f || w <= 0 || h <= 0) { f.scale = 0.0f; return f; }
  const PixelArea area = gameArea(w, h);
  f.scale = static_cast<float>(area.h) / ref.y;
  // With an area of 1920x1080 and a reference height of 720, the scale is 1.5 and the width 1280
  // units, inside the allowed 960 to 1680.
  const float width = std::clamp(static_cast<float>(area.w) / f.scale, ref.y * kMinScreenAspect, ref.y * kMaxScreenAspect);
  f.size = Vec2(width, ref.y);
  f.offset = (Vec2(static_cast<float>(w), static_cast<float>(h)) - f.size * f.scale) * 0.5f;
  return f;
}

Placement canvasPlacement(const Canvas& canvas, int w, int h) {
  CanvasFit f = fitCanvas(canvas.referenceSize, w, h);
  Placement p;
  p.toScreen = glm::mat3(f.scale, 0.0f, 0.0f, 0.0f, f.scale, 0.0f, f.offset.x, f.offset.y, 1.0f);
  p.size = f.size;
  p.canvas = &canvas;
  const Widget* w0 = canvas.gameObject().getComponent<Widget>();
  if (w0) p.tint = w0->tint();
  return p;
}

namespace {
glm::mat3 translate2(Vec2 t) { return glm::mat3(1, 0, 0, 0, 1, 0, t.x, t.y, 1); }
}  // namespace

Placement childPlacement(const Placement& parent, const GameObject& child, const Widget* widget, const Button* held) {
  Placement p;
  p.canvas = parent.canvas;
  Vec2 ps = parent.size;
  Vec2 pivotPos, pivot;
  if (widget) {
    const RectLayout& r = widget->rect;
    Vec2 area = (r.anchorMax - r.anchorMin) * ps;
    p.size = area + r.sizeDelta;
    pivot = r.pivot;
    // In a 200x100 parent with both anchors and the pivot at 0.5, sizeDelta 40x20 and
    // anchoredPosition (10, 0), area is zero, the pivot lands on (110, 50) and the rectangle spans
    // x 90 to 130.
    pivotPos = r.anchorMin * ps + area * r.pivot + r.anchoredPosition;
    p.tint = parent.tint * widget->tint();
  } else {
    p.size = ps;
    pivot = Vec2(0.5f);
    pivotPos = ps * 0.5f;
    p.tint = parent.tint;
  }
  // Rotation and scale of the transform, seen along the view axis: the 2x2 part of the
  // 3D basis, so a turn about y mirrors and a turn about z spins.
  const Transform& t = child.transform();
  glm::mat3 basis = glm::mat3_cast(t.localRotation());
  Vec3 s = t.localScale();
  float k = 1.0f;
  if (held && held->held()) {
    k = held->pressedScale;
    float b = held->pressedBrightness;
    p.tint = Vec4(Vec3(p.tint) * b, p.tint.a);
  }
  glm::mat3 lin(basis[0][0] * s.x * k, basis[0][1] * s.x * k, 0.0f,
                basis[1][0] * s.y * k, basis[1][1] * s.y * k, 0.0f,
                0.0f, 0.0f, 1.0f);
  // Read from right to left: the pivot moves to the origin, so that rotation, scale and the
  // pressed shrink work about it, then goes to its place in the parent.
  p.toScreen = parent.toScreen * translate2(pivotPos) * lin * translate2(-pivot * p.size);
  return p;
}

const Canvas* canvasOf(const GameObject& obj) {
  for (const GameObject* o = &obj; o; o = o->parent())
    if (auto* c = o->getComponent<Canvas>()) return c;
  return nullptr;
}

bool placeObject(const GameObject& obj, int w, int h, Placement& out, bool pressedLook) {
  constexpr int kMaxDepth = 64;
  const GameObject* chain[kMaxDepth];
  int n = 0;
  const Canvas* canvas = nullptr;
  for (const GameObject* o = &obj; o; o = o->parent()) {
    if ((canvas = o->getComponent<Canvas>())) break;
    // Tested after the canvas check, so a chain of exactly 64 objects below the canvas still
    // resolves; a deeper one fails and leaves `out` untouched.
    if (n == kMaxDepth) return false;
    chain[n++] = o;
  }
  if (!canvas) return false;
  Placement p = canvasPlacement(*canvas, w, h);
  for (int i = n - 1; i >= 0; --i) {
    const Button* b = pressedLook ? chain[i]->getComponent<Button>() : nullptr;
    p = childPlacement(p, *chain[i], chain[i]->getComponent<Widget>(), b);
  }
  out = p;
  return true;
}

ScreenRect screenBounds(const GameObject& obj, int w, int h) {
  Placement p;
  if (!placeObject(obj, w, h, p)) return {};
  // All four corners are needed, since a rotated rectangle can have its extremes at any of them.
  Vec2 corners[4] = {Vec2(0.0f), Vec2(p.size.x, 0.0f), p.size, Vec2(0.0f, p.size.y)};
  Vec2 lo(1e30f), hi(-1e30f);
  for (Vec2 c : corners) {
    Vec2 s = Vec2(p.toScreen * Vec3(c, 1.0f));
    lo = glm::min(lo, s);
    hi = glm::max(hi, s);
  }
  return ScreenRect{lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
}

Vec4 inheritedTint(const GameObject& obj) {
  Vec4 t(1.0f);
  for (const GameObject* o = &obj; o; o = o->parent()) {
    // The tint is taken before the canvas check, so a Widget on the canvas object itself counts
    // too, as in canvasPlacement.
    if (auto* w = o->getComponent<Widget>()) t *= w->tint();
    if (o->getComponent<Canvas>()) break;
  }
  return t;
}

}  // namespace engine
