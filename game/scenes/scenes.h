#pragma once
// The game's three scenes, assembled from the pieces each subsystem builds:
//   "Scene_Loading"  splash and LoadingController, which creates the long-lived objects
//                    (fade, AudioController, AllSpawnPoolRoot with the pools, AndroidManager)
//   "Scene_UI"       the hall: its canvas with UI_playing, the 3D car showcase
//   "Scene_Game"     the race: GameController, CarController, camera rig, road
namespace engine { class World; }

namespace scenes {

void registerGameScenes(engine::World& world);

}  // namespace scenes
