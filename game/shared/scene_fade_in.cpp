#include "game/shared/scene_fade_in.h"

#include "engine/core/json.h"
#include "engine/platform/engine.h"
#include "engine/scene/game_object.h"
#include "engine/ui/sprite_atlas.h"

void SceneFadeIn::start() {
  registerInstance();
  // Any other kind of resource under that name would leave the fade empty; here the only
  // kind is an atlas sprite, so an unregistered name is the missing image.
  fadeIn = engine::SpriteAtlas::shared().contains(kImageName) ? std::string(kImageName) : std::string();
  gameObject().setDontDestroyOnLoad();
}

void SceneFadeIn::reset(float newValue) {
  alpha = 1.0f;
  decreaseValue = newValue;
  rect = engine::ScreenRect{};
  if (engine::Engine* e = engine::Engine::current()) {
    const auto& in = e->input();
    rect = engine::ScreenRect{0.0f, 0.0f, static_cast<float>(in.screenWidth), static_cast<float>(in.screenHeight)};
  }
  gameObject().setActive(true);
}

void SceneFadeIn::update() {
  if (alpha < 0.0f) return;
  alpha -= decreaseValue;
  if (alpha <= 0.0f) gameObject().setActive(false);
}

void SceneFadeIn::drawOverlay(engine::OverlayPainter& painter) {
  if (alpha < 0.0f || fadeIn.empty() || !painter.hasImage(fadeIn)) return;
  // Before the first input of a run the screen size is not known yet: use the drawn one.
  engine::ScreenRect r = rect.w > 0.0f && rect.h > 0.0f ? rect : painter.screen();
  painter.image(fadeIn, r, engine::Vec4(alpha, alpha, alpha, alpha));
}

void SceneFadeIn::describe(engine::JsonWriter& out) const {
  out.field("alpha", alpha);
  out.field("decreaseValue", decreaseValue);
  out.field("image", fadeIn);
}
