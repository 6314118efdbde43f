#include "game/scenes/loading_scene.h"

#include "engine/platform/engine.h"
#include "engine/scene/game_object.h"
#include "engine/scene/world.h"
#include "engine/ui/sprite_atlas.h"
#include "engine/ui/widgets.h"
#include "game/art/ui_sprites.h"
#include "game/scenes/loading_panel.h"
#include "game/shared/scene_fade_in.h"
#include "game/ui/hall/control_settings_panel.h"

namespace scenes {

namespace {

// Above every other full-screen overlay (the desktop host's notices included).
constexpr int kFadeOverlayOrder = 1000;

// The splash in the hall's style: its background with the loading picture of the hall's
// race-loading window. Returns the canvas.
engine::GameObject* buildSplash(engine::World& world) {
  engine::GameObject* canvas = world.create("LoadingCanvas");
  canvas->addComponent<engine::Canvas>();
  engine::GameObject* bg = world.create("Background", canvas);
  bg->addComponent<engine::Widget>()->stretch();
  bg->addComponent<engine::Sprite>()->spriteName = std::string(ui_sprites::kLoadingBg);
  buildLoadingPanel(world, canvas);
  // Lane-tap steering has its own tip, known once the save is read.
  if (engine::GameObject* tip = canvas->findDeep("Tip")) {
    auto* fit = canvas->addComponent<SteeringTipOnceLoaded>();
    fit->tip = tip->getComponent<engine::Label>();
    fit->plainTip = kLoadingTip;
  }
  return canvas;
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
  engine::GameObject* splash = buildSplash(world);
  auto* c = world.create("LoadingController")->addComponent<LoadingController>();
  c->rotate = splash->findDeep("Rotate");
  if (engine::GameObject* bar = splash->findDeep("ProgressFront")) c->progressSp = bar->getComponent<engine::Sprite>();
  c->sceneFadeIn = templates.sceneFadeIn ? templates.sceneFadeIn : LoadingController::ObjectTemplate(makeSceneFadeIn);
  c->audioController = templates.audioController;
  c->spawnPool = templates.spawnPool;
  c->androidManager = templates.androidManager;
  c->hasAudioController = templates.hasAudioController;
  c->keepScreenOn = templates.keepScreenOn ? templates.keepScreenOn : keepPlatformScreenOn;
  return c;
}

}  // namespace scenes
