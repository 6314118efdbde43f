#pragma once
// What the player car asks of the race camera when it is reset, put back or wrecked.
// CameraMode (game/camera) is the one implementation; `CarCamera::instance` is null while
// no race camera is up, and the car's call is then skipped.
class CarCamera {
 public:
  // The race camera while it is up (set when CameraMode starts, cleared when it goes).
  static inline CarCamera* instance = nullptr;

  // Back to the framing of the current mode behind the car.
  virtual void resetCam() = 0;
  // Ends a camera shake at once.
  virtual void StopShakeCam() = 0;

 protected:
  ~CarCamera() {
    if (instance == this) instance = nullptr;
  }
};
