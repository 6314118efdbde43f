#pragma once
// The pieces of the loading scene "Scene_Loading": its splash canvas and the object
// "LoadingController" with the templates of the long-lived objects. The scene builder
// (game/scenes/scenes.cpp) calls buildLoadingScene with the templates of the objects that
// other subsystems own.
#include <functional>

#include "game/race/loading_controller.h"

namespace engine {
class GameObject;
class World;
}  // namespace engine

namespace scenes {

struct LoadingSceneTemplates {
  // Empty templates create nothing.
  LoadingController::ObjectTemplate audioController;  // the AudioController object with its sources
  LoadingController::ObjectTemplate spawnPool;        // "AllSpawnPoolRoot" with every pool
  LoadingController::ObjectTemplate androidManager;   // the receiver "AndroidManager"
  // Default: makeSceneFadeIn.
  LoadingController::ObjectTemplate sceneFadeIn;
  // [] { return AudioController::instance != nullptr; }
  std::function<bool()> hasAudioController;
  // Platform screen-sleep setting. Default: the running engine's platform keeps the
  // screen on until the game ends.
  std::function<void()> keepScreenOn;
};

// The fade's template: a root object "SceneFadeIn" carrying the SceneFadeIn overlay, drawn
// above every other overlay. Registers the fade image "100" if needed.
engine::GameObject* makeSceneFadeIn(engine::World& world);

// The splash canvas "LoadingCanvas" (the loading picture of game/scenes/loading_panel.h,
// whose ring and bar the controller drives) and the object "LoadingController" (its
// controller starts the hand-over on its first frame). Returns the controller.
LoadingController* buildLoadingScene(engine::World& world, const LoadingSceneTemplates& templates);

}  // namespace scenes
