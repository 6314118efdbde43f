// Leaving the race for the hall: the pools take their objects back, the loading window
// shows and the hall scene loads at the paced count.
#include "game/ui/race/ui_controller.h"

#include "engine/scene/game_object.h"
#include "engine/scene/world.h"
#include "engine/ui/widgets.h"
#include "game/audio/audio_controller.h"
#include "game/pools/all_spawn_pool_root.h"
#include "game/shared/load_count.h"
#include "game/ui/hall/ui_playing.h"
#include "game/ui/race/ui_controller_parts.h"

using namespace ui_controller_parts;

// ============================================================== return to the hall

void UIController::leaveForHall(bool changeMusic, int sceneName) {
  // startLoadingHall clears sceneLoadOnce, so a second press while the hall loads stops here and
  // cannot add another history entry or start a second load.
  if (!sceneLoadOnce) return;
  if (auto* pools = AllSpawnPoolRoot::instance) {
    pools->retry();
    pools->resetPlayer();
  }
  if (auto* a = audio()) {
    a->stopAllClip();
    if (changeMusic) a->ChangeMusicClip();
  }
  addHistoryEntry();
  UI_playing::currentScene = static_cast<CurrentSceneName>(sceneName);
  startLoadingHall();
}

// Shared by leaveForHall and Pause_MenuBtnClick. sceneToload switches stepLoading on and makes
// onBackKey do nothing, while the cleared sceneLoadOnce shuts both ways in.
void UIController::startLoadingHall() {
  show(GameWindow_Loading);
  rotateSpeed = 0;
  sceneToload = true;
  startRoutine(loadScene(), kRoutineLoad);
  sceneLoadOnce = false;
}

// The loaded scene is held back by allowSceneActivation until LoadCount::step, called once a
// frame, reports the count done. stepLoading draws flag_displayjindu in the meantime.
engine::Routine UIController::loadScene() {
  async = gameObject().world().loadSceneAsync(kHallScene);
  async->allowSceneActivation = false;
  flag_jindu = LoadCount::target(*async);
  flag_displayjindu = 0.0f;
  while (!LoadCount::step(*async, flag_jindu, flag_displayjindu)) co_await engine::wait_end_of_frame();
  async->allowSceneActivation = true;
}

void UIController::stepLoading() {
  if (!sceneToload) return;
  // Despite its name this is the angle itself: it grows 3 degrees per call whatever the frame
  // time. A displayed count of 45 fills the bar to 0.45.
  rotateSpeed += 3;
  if (rotate) rotate->transform().setLocalEulerAngles(engine::Vec3(0.0f, 180.0f, static_cast<float>(rotateSpeed)));
  if (progressSp) progressSp->fillAmount = flag_displayjindu / 100.0f;
}
