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

  // The pause button and the camera button sit side by side from the same corner (their
  // parents both span the canvas): each takes the other's end of the pair's span.
  engine::RectLayout* pause = rectOf(uiRoot, "PauseBtn");
  engine::RectLayout* cam = rectOf(uiRoot, "ChangeCameraModeBtn");
  if (!pause || !cam || pause->anchorMin != cam->anchorMin || pause->anchorMax != cam->anchorMax) return;
  auto left = [](const engine::RectLayout& r) { return r.anchoredPosition.x - r.pivot.x * r.sizeDelta.x; };
  auto right = [](const engine::RectLayout& r) { return r.anchoredPosition.x + (1.0f - r.pivot.x) * r.sizeDelta.x; };
  const float lo = std::min(left(*pause), left(*cam)), hi = std::max(right(*pause), right(*cam));
  for (engine::RectLayout* r : {pause, cam}) {
    // Mirrored about the span's middle: as far in from the span's left end as it was from its right.
    const float newLeft = lo + hi - right(*r);
    r->anchoredPosition.x = newLeft + r->pivot.x * r->sizeDelta.x;
  }
}

}  // namespace scenes
