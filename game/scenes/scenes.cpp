/*
 * Registers the builders for the game's scenes with the world, so that a scene is assembled from
 * its parts when it is loaded by name. The loading scene receives its factories as callbacks in a
 * struct, while the hall is built in one go. The race is divided into four steps: camera rig,
 * road, controllers with the traffic registry, then the canvas with the sounds and routine memory.
 */
#include "game/scenes/scenes.h"

#include <string>

#include "engine/routine/routine.h"
#include "engine/scene/world.h"
#include "game/audio/audio_controller.h"
#include "game/art/sounds.h"
#include "game/audio/build_audio_controller.h"
#include "game/car/car_controller.h"
#include "game/host/native_host.h"
#include "game/native/android_manager.h"
#include "game/race/game_controller.h"
#include "game/race/loading_controller.h"
#include "game/scenes/hall_ui.h"
#include "game/scenes/loading_scene.h"
#include "game/scenes/pickup_data.h"
#include "game/scenes/race_rig.h"
#include "game/scenes/race_ui.h"
#include "game/scenes/road_data.h"
#include "game/scenes/spawn_pools.h"
#include "game/scenes/traffic_data.h"
#include "game/shared/game_state.h"
#include "game/ui/desktop_back_key.h"
#include "game/ui/hall/ui_car_controller.h"
#include "game/ui/hall/ui_playing.h"

namespace scenes {

namespace {

void buildLoading(engine::World& world) {
  LoadingSceneTemplates t;
  t.audioController = [](engine::World& w) { return buildAudioController(w); };
  // Looks at the instance when the loading scene asks, not when the callback is stored, so an
  // audio controller that outlived an earlier load is noticed.
  t.hasAudioController = [] { return AudioController::instance != nullptr; };
  t.spawnPool = [](engine::World& w) { return buildSpawnPoolRoot(w); };
  t.androidManager = buildAndroidManager;
  buildLoadingScene(world, t);
}

void buildHall(engine::World& world) {
  buildHallShowcase(world, nullptr);
  engine::GameObject* canvas = buildHallCanvas(world, nullptr);
  // Both components sit on the canvas object itself, so they last exactly as long as the hall's
  // canvas does.
  canvas->addComponent<UI_playing>();
  canvas->addComponent<DesktopBackKey>();
}


}  // namespace


void registerGameScenes(engine::World& world) {
  world.registerScene("Scene_Loading", [](engine::SceneBuild& b) { b.step(buildLoading); });
  world.registerScene("Scene_UI", [](engine::SceneBuild& b) { b.step(buildHall); });
  // Splitting or merging these steps alters the load's frame count, which the traces depend on.
  world.registerScene("Scene_Game", [](engine::SceneBuild& b) {
    b.step([](engine::World& w) { buildRaceRig(w, false); });
    b.step([](engine::World& w) { buildRoad(w, nullptr); });
    b.step([](engine::World& w) {
      w.create("GameController")->addComponent<GameController>();
      w.create("CarController")->addComponent<CarController>();
      buildTrafficRegistry(w);
    });
    b.step([](engine::World& w) {
      buildRaceCanvas(w);
      // In this step, not one of its own: the load's frame count is part of every trace.
      makeGameSounds();
      // A race starts routines of sizes the hall never ran (warnings, wrecks, revives).
      engine::RoutineAllocator::reserve(1024, 8);
    });
  });
}

}  // namespace scenes
