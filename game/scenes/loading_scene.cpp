#include "game/scenes/loading_scene.h"

#include "engine/platform/engine.h"
#include "engine/scene/game_object.h"
#include "engine/scene/world.h"
#include "engine/ui/sprite_atlas.h"
#include "engine/ui/widgets.h"
#include "game/art/ui_sprites.h"
#include "game/race/scene_fade_in.h"

namespace scenes {

namespace {

// Above every other full-screen overlay (the desktop host's notices included).
constexpr int kFadeOverlayOrder = 1000;

void buildSplash(engine::World& world) {
  engine::GameObject* canvas = world.create("LoadingCanvas");
  canvas->addComponent<engine::Canvas>();
  engine::GameObject* bg = world.create("Background", canvas);
  bg->addComponent<engine::Widget>()->stretch();
  bg->addComponent<engine::Sprite>()->spriteName = std::string(ui_sprites::kLoadingBg);

  engine::GameObject* title = world.create("Title", canvas);
  title->addComponent<engine::Widget>()->place(engine::Vec2(0.0f), engine::Vec2(360, 1000), engine::Vec2(700, 160));
  auto* l = title->addComponent<engine::Label>();
  l->text = "HIGHWAY";
  l->fontSize = 140.0f;
  l->color = engine::Vec4(1.0f, 0.84f, 0.2f, 1.0f);
  l->outline = true;
  l->outlineColor = engine::Vec4(0.05f, 0.08f, 0.2f, 1.0f);
  l->outlineWidth = 6.0f;
  l->shadow = true;

  engine::GameObject* text = world.create("LoadingText", canvas);
  text->addComponent<engine::Widget>()->place(engine::Vec2(0.0f), engine::Vec2(360, 260), engine::Vec2(600, 60));
  auto* t = text->addComponent<engine::Label>();
  t->text = "LOADING...";
  t->fontSize = 48.0f;
  t->outline = true;
  t->outlineColor = l->outlineColor;
}

// The platform lets the screen go again when the game ends.
void keepPlatformScreenOn() {
  if (engine::Engine* e = engine::Engine::current()) e->platform().setKeepScreenOn(true);
}

}  // namespace

engine::GameObject* makeSceneFadeIn(engine::World& world) {
  ui_sprites::registerUiSprites(engine::SpriteAtlas::shared());
  engine::GameObject* o = world.create("SceneFadeIn");
  o->addComponent<SceneFadeIn>()->overlayOrder = kFadeOverlayOrder;
  return o;
}

LoadingController* buildLoadingScene(engine::World& world, const LoadingSceneTemplates& templates) {
  ui_sprites::registerUiSprites(engine::SpriteAtlas::shared());
  buildSplash(world);
  auto* c = world.create("LoadingController")->addComponent<LoadingController>();
  c->sceneFadeIn = templates.sceneFadeIn ? templates.sceneFadeIn : LoadingController::ObjectTemplate(makeSceneFadeIn);
  c->audioController = templates.audioController;
  c->spawnPool = templates.spawnPool;
  c->androidManager = templates.androidManager;
  c->hasAudioController = templates.hasAudioController;
  c->keepScreenOn = templates.keepScreenOn ? templates.keepScreenOn : keepPlatformScreenOn;
  return c;
}

}  // namespace scenes
