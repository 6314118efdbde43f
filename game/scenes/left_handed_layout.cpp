#include "game/scenes/left_handed_layout.h"

#include <algorithm>

#include "engine/scene/game_object.h"
#include "engine/ui/widgets.h"

namespace scenes {

namespace {

engine::RectLayout* rectOf(engine::GameObject& root, const char* name) {
  engine::GameObject* o = root.findDeep(name);
  auto* w = o ? o->getComponent<engine::Widget>() : nullptr;
  return w ? &w->rect : nullptr;
}

// The rectangle's mirror image across the middle of its parent.
void mirrorAcrossParent(engine::RectLayout& r) {
  const float minX = r.anchorMin.x;
  r.anchorMin.x = 1.0f - r.anchorMax.x;
  r.anchorMax.x = 1.0f - minX;
  r.pivot.x = 1.0f - r.pivot.x;
  r.anchoredPosition.x = -r.anchoredPosition.x;
}

}  // namespace

void applyLeftHandedLayout(engine::GameObject& uiRoot) {
  for (const char* name : {"WudengContainer", "ProtectContainer"})
    if (engine::RectLayout* r = rectOf(uiRoot, name)) mirrorAcrossParent(*r);

  // The pause button and the camera button make one group in their corner (their parents
  // both span the canvas): mirrored about the group's own middle, along the way they are
  // laid out, each takes the other's end (stacked, the pause comes down off the corner,
  // a step nearer the left thumb).
  engine::RectLayout* pause = rectOf(uiRoot, "PauseBtn");
  engine::RectLayout* cam = rectOf(uiRoot, "ChangeCameraModeBtn");
  if (!pause || !cam || pause->anchorMin != cam->anchorMin || pause->anchorMax != cam->anchorMax) return;
  auto lo = [](const engine::RectLayout& r, int axis) { return r.anchoredPosition[axis] - r.pivot[axis] * r.sizeDelta[axis]; };
  auto hi = [](const engine::RectLayout& r, int axis) {
    return r.anchoredPosition[axis] + (1.0f - r.pivot[axis]) * r.sizeDelta[axis];
  };
  // Side by side when their extents across do not overlap, else one above the other.
  const bool sideBySide = hi(*pause, 0) <= lo(*cam, 0) || hi(*cam, 0) <= lo(*pause, 0);
  const int axis = sideBySide ? 0 : 1;
  const float from = std::min(lo(*pause, axis), lo(*cam, axis)), to = std::max(hi(*pause, axis), hi(*cam, axis));
  for (engine::RectLayout* r : {pause, cam}) {
    // As far in from the group's one end as it was from the other.
    const float newLo = from + to - hi(*r, axis);
    r->anchoredPosition[axis] = newLo + r->pivot[axis] * r->sizeDelta[axis];
  }
}

}  // namespace scenes
