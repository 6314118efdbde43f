/*
 * Brings the game up from the loading scene: makes the long-lived objects, reads the saved data,
 * then loads the target scene with its activation held back. start() resets the counters before
 * ShowLoading() launches the routine; the routine advances the count, and update() draws it.
 */
#include "game/race/loading_controller.h"
#include "game/shared/load_count.h"

#include "engine/core/json.h"
#include "engine/core/log.h"
#include "engine/scene/game_object.h"
#include "engine/scene/world.h"
#include "engine/ui/widgets.h"
#include "game/data/game_date.h"
#include "game/pools/all_spawn_pool_root.h"
#include "game/shared/scene_fade_in.h"

namespace {

// Long-lived objects survive every later scene load, whether or not their own start-up
// marks them: the loading scene itself is about to go.
void makeLongLived(const LoadingController::ObjectTemplate& make, engine::World& world) {
  // An unset template makes nothing, and a template that returns null leaves nothing to mark.
  if (!make) return;
  if (engine::GameObject* o = make(world)) o->setDontDestroyOnLoad();
}

}  // namespace

void LoadingController::start() {
  registerInstance();
  if (!keepLogOutput) engine::Log::enabled = false;
  if (keepScreenOn) keepScreenOn();

  engine::World& world = gameObject().world();
  if (!SceneFadeIn::instance) makeLongLived(sceneFadeIn, world);
  if (!(hasAudioController && hasAudioController())) makeLongLived(audioController, world);
  if (!AllSpawnPoolRoot::instance) makeLongLived(spawnPool, world);
  makeLongLived(androidManager, world);

  GameDate::init();

  flag_jindu = 0;
  flag_displayjindu = 0.0f;
  sceneToload = false;
  // Must be true before ShowLoading(), which returns at once when it is false.
  sceneLoadOnce = true;
  rotateSpeed = 0;

  ShowLoading();
}

void LoadingController::update() {
  if (!sceneToload) return;
  rotateSpeed += kRotateStep;
  if (rotate) rotate->transform().setLocalEulerAngles(engine::Vec3(0.0f, 180.0f, static_cast<float>(rotateSpeed)));
  // The count ends at 99, so the bar stops at 0.99 and stays there through the hold.
  if (progressSp) progressSp->fillAmount = flag_displayjindu / 100.0f;
}

void LoadingController::ShowLoading() {
  if (!sceneLoadOnce) return;
  gameObject().setActive(true);
  sceneToload = true;
  startRoutine(LoadScene(), "LoadScene");
  sceneLoadOnce = false;
}

engine::Routine LoadingController::LoadScene() {
  async = gameObject().world().loadSceneAsync(targetScene);
  // Without this the target scene could replace the splash as soon as it is loaded, cutting off
  // the count and the hold.
  async->allowSceneActivation = false;
  flag_jindu = LoadCount::target(*async);
  while (!LoadCount::step(*async, flag_jindu, flag_displayjindu)) co_await engine::wait_end_of_frame();
  co_await engine::wait_seconds(kHoldSeconds);
  async->allowSceneActivation = true;
  // The scene change ends this routine with the loading scene; until then, wait.
  while (!async->isDone) co_await engine::next_frame();
}

void LoadingController::describe(engine::JsonWriter& out) const {
  out.field("flag_jindu", flag_jindu);
  out.field("flag_displayjindu", flag_displayjindu);
  out.field("sceneToload", sceneToload);
}
