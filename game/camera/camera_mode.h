#pragma once
// The race camera: holds one of three framings behind and above the player's car,
// follows the car's sideways position one frame late with an exponential lag, and owns
// the full-screen speed-streak effect ("FxSpeed_color") that the boost strip switches on.
// The framing index is saved (GameDate::CameraMode), so a new run starts in the last one.
#include <array>

#include "engine/core/math.h"
#include "engine/scene/component.h"
#include "game/car/car_camera.h"

namespace engine {
class Animation;
class GameObject;
}  // namespace engine

class CameraMode : public engine::Component, public engine::Singleton<CameraMode>, public CarCamera {
 public:
  using engine::Singleton<CameraMode>::instance;

  static constexpr int kModeCount = 3;
  // The framing used when the saved index is not one of the three (a damaged store).
  static constexpr int kDefaultMode = 2;
  static constexpr float kRotationRate = 3.0f;  // slerp fraction per smoothed second
  static constexpr float kPositionRate = 5.0f;  // lerp fraction per smoothed second

  // --- framings, by index: position relative to the car's resting x of 0, rotation ---
  std::array<engine::Vec3, kModeCount> CamPosArray{engine::Vec3(0, 10, -5), engine::Vec3(0, 12, -6), engine::Vec3(0, 7, -2)};
  std::array<engine::Quat, kModeCount> CamRotArray{engine::eulerDegrees(35, 0, 0), engine::eulerDegrees(35, 0, 0),
                                                   engine::eulerDegrees(34, 0, 0)};
  // Euler angles (degrees) the rotation target is rebuilt from after every frame.
  std::array<engine::Vec3, kModeCount> CamRotShake{engine::Vec3(35, 0, 0), engine::Vec3(35, 0, 0), engine::Vec3(34, 0, 0)};

  // --- follow state ---
  engine::Vec3 targetPos{0.0f};
  engine::Quat targetRot = engine::identityQuat();
  // Shake offsets, driven only by the camera's own animation clips; shakeY adds to the yaw.
  float shakeX = 0.0f;
  float shakeY = 0.0f;
  engine::Animation* camAnimation = nullptr;
  float carPrePosition = 0.0f;        // the car's world x as read after the previous frame
  engine::GameObject* speed = nullptr;  // the descendant "FxSpeed_color"

  // The framing in use: GameDate::CameraMode, or kDefaultMode when that is out of range.
  static int currentMode();

  // Snaps the camera into its framing's resting pose; hides the speed streaks, stops a shake.
  void resetCam() override;
  // Next framing (2, 0, 1, 2, ...), saved at once; the camera glides there.
  void ChangeCameraMode();
  void StopShakeCam() override;
  void ShowSpeedEffect();
  void HideSpeedEffect();

  void start() override;
  // Desktop stand-in for the framing button: the C key cycles the framing.
  void update() override;
  void lateUpdate() override;
  const char* typeName() const override { return "CameraMode"; }
  void describe(engine::JsonWriter& out) const override;
};
