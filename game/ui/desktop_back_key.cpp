#include "game/ui/desktop_back_key.h"

#include "engine/input/input.h"
#include "engine/platform/engine.h"
#include "engine/scene/game_object.h"
#include "engine/ui/widgets.h"

namespace {
// The hall's windows with a back button, in the order they lie over one another.
// (Records is the hall's own window of stored runs.)
constexpr const char* kWindows[] = {"GameWindow_Set", "GameWindow_Records", "GameWindow_Choose"};
}  // namespace

bool DesktopBackKey::back() {
  for (const char* name : kWindows) {
    engine::GameObject* win = gameObject().findDeep(name);
    if (!win || !win->activeInHierarchy()) continue;
    engine::GameObject* btn = win->findDeep("BackBtn");
    auto* b = btn && btn->activeInHierarchy() ? btn->getComponent<engine::Button>() : nullptr;
    if (!b || !b->interactable) continue;
    b->fireClick();
    return true;
  }
  return false;
}

void DesktopBackKey::update() {
  auto* eng = engine::Engine::current();
  if (!eng) return;
  const auto& in = eng->input();
  if (in.keyDown(engine::Key::Escape) || in.buttonDown(engine::PadButton::Back)) back();
}
