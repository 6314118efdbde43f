// Undrawn race controls while a replay is shown.
#include "game/replay/hud_veil.h"

#include "engine/scene/game_object.h"
#include "engine/scene/world.h"
#include "engine/ui/widgets.h"

namespace replay {

void HudVeil::find(engine::World& world) {
  hidden_.clear();
  // A control that is missing or has no widget is skipped. The pointers are not owned, so they
  // must be found again or cleared once the scene's widgets are gone.
  for (const char* name : kControls)
    if (engine::GameObject* o = world.find(name, true))
      if (auto* w = o->getComponent<engine::Widget>()) hidden_.emplace_back(w, 0.0f);
}

void HudVeil::beforeDraw() {
  // A second call before afterDraw would save the 0 as the control's own alpha.
  if (drawn_) return;
  for (auto& [w, own] : hidden_) {
    own = w->alpha;
    w->alpha = 0.0f;
  }
  drawn_ = true;
}

void HudVeil::afterDraw() {
  if (!drawn_) return;
  for (auto& [w, own] : hidden_) w->alpha = own;
  drawn_ = false;
}

}  // namespace replay
