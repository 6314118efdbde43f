#pragma once
// The loading scene's controller: creates the objects that live for the whole process
// (the screen fade, the audio controller, the pool root, the native-callback receiver),
// loads the saved data, and hands over to the hall. The hand-over is paced: the counted
// progress rises one percent per frame to 99 whatever the real load does, then the
// scene is held 1.5 s of game time before the hall is allowed to replace it. While the
// load runs the splash shows the count on its bar and turns its ring, as the hall's
// race-loading window does, so the 3 s of start-up read as progress, not a frozen picture.
#include <functional>
#include <memory>
#include <string>

#include "engine/routine/routine.h"
#include "engine/scene/component.h"

namespace engine {
class GameObject;
class Sprite;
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

  // --- the splash's readout (scene data; either may be absent) ---
  engine::GameObject* rotate = nullptr;   // the ring, turned 3 degrees a frame
  engine::Sprite* progressSp = nullptr;   // the bar, filled to flag_displayjindu / 100
  static constexpr int kRotateStep = 3;

  // --- state ---
  std::shared_ptr<engine::AsyncLoad> async;
  int flag_jindu = 0;             // target progress, 0..99
  float flag_displayjindu = 0.0f; // counted progress, 0..99
  bool sceneToload = false;
  bool sceneLoadOnce = true;
  int rotateSpeed = 0;  // the ring's angle in degrees

  // Starts the paced load once; later calls do nothing.
  void ShowLoading();

  // --- component ---
  void start() override;
  void update() override;
  const char* typeName() const override { return "LoadingController"; }
  void describe(engine::JsonWriter& out) const override;

 private:
  engine::Routine LoadScene();
};
