#pragma once
// The loading scene's controller: creates the objects that live for the whole process
// (the screen fade, the audio controller, the pool root, the native-callback receiver),
// loads the saved data, and hands over to the hall. The hand-over is paced: the counted
// progress rises one percent per frame to 99 whatever the real load does, then the
// scene is held 1.5 s of game time before the hall is allowed to replace it.
#include <functional>
#include <memory>
#include <string>

#include "engine/routine/routine.h"
#include "engine/scene/component.h"

namespace engine {
class GameObject;
class World;
struct AsyncLoad;
}  // namespace engine

class LoadingController : public engine::Component, public engine::Singleton<LoadingController> {
 public:
  // Builds one long-lived object (scene data sets these); returns the object's root.
  using ObjectTemplate = std::function<engine::GameObject*(engine::World&)>;

  // The scene the hand-over loads. "Scene_UI" unless the app was asked to go straight to
  // another scene (--scene).
  static inline std::string targetScene = "Scene_UI";
  // Seconds of scaled game time the loading scene stays after the count reached 99.
  static constexpr float kHoldSeconds = 1.5f;
  // The app's --verbose keeps the engine's log output on; otherwise the loading scene
  // switches it off, as the game ships.
  static inline bool keepLogOutput = false;

  // --- templates (scene data) ---
  ObjectTemplate sceneFadeIn;       // made when SceneFadeIn::instance is unset
  ObjectTemplate audioController;   // made when hasAudioController() is false (or unset)
  ObjectTemplate spawnPool;         // made when AllSpawnPoolRoot::instance is unset
  ObjectTemplate androidManager;    // made every time the loading scene starts
  // Whether the process already has an audio controller (AudioController::instance).
  std::function<bool()> hasAudioController;
  // Keeps the device screen awake (sleep timeout: never); empty where the platform has
  // no such setting.
  std::function<void()> keepScreenOn;

  // --- state ---
  std::shared_ptr<engine::AsyncLoad> async;
  int flag_jindu = 0;             // target progress, 0..99
  float flag_displayjindu = 0.0f; // counted progress, 0..99
  bool sceneToload = false;
  bool sceneLoadOnce = true;

  // Starts the paced load once; later calls do nothing.
  void ShowLoading();

  // --- component ---
  void start() override;
  const char* typeName() const override { return "LoadingController"; }
  void describe(engine::JsonWriter& out) const override;

 private:
  engine::Routine LoadScene();
};
