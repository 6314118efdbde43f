#pragma once
// Small components that keep the scenery alive and cheap to draw: a sky whose texture
// drifts, an object that turns about its own vertical axis, and two components that merge
// the meshes of their child objects into one mesh when the scene starts (static models,
// and the skinned seagulls). None of them reads the game state.
#include "engine/scene/component.h"

namespace engine {
class Material;
}

// Drifts the main texture of its renderer's material sideways, a fixed step per physics
// step (not per second); the texture's repeat wraps it.
class skyRotate : public engine::Component {
 public:
  static constexpr float kStep = 0.0005f;
  float initValueOffsetX = 0.0f;
  engine::Material* accMat = nullptr;  // the renderer's own copy of its material

  void start() override;
  void fixedUpdate() override;
  const char* typeName() const override { return "skyRotate"; }
};

// Starts at the Euler angles (15, 210, 5) and turns about its own up axis at 50 degrees a
// second, after all frame updates.
class RotateAround : public engine::Component {
 public:
  static constexpr float kDegreesPerSecond = 50.0f;
  void start() override;
  void lateUpdate() override;
  const char* typeName() const override { return "RotateAround"; }
};

// Merges the meshes of its descendants (itself included) into one mesh on its own object
// when it starts, one sub-mesh per merged mesh drawn with that renderer's material; the
// merged parts are deactivated.
class CombineSceneModel : public engine::Component {
 public:
  void start() override { Test1(); }
  void Test1();
  const char* typeName() const override { return "CombineSceneModel"; }
};

// Merges the skinned meshes below it into one skinned mesh on its own object when it
// starts, keeping every bone: one draw for the whole flock. The source renderers' objects
// are destroyed, so the bones must not sit below them.
class BirdCombine : public engine::Component {
 public:
  void start() override { CombineToOne(); }
  void CombineToOne();
  const char* typeName() const override { return "BirdCombine"; }
};

class Tunnel;

// Keeps the dark plug "TunnelDepth" at the far end of the tunnel's farthest part, so that
// from inside the tube goes on into darkness; hidden once the exit is shown, when the
// daylight beyond the exit is what should be seen. Sits on the tunnel's object.
class TunnelEndCap : public engine::Component {
 public:
  engine::GameObject* cap = nullptr;
  void start() override;
  void lateUpdate() override;
  const char* typeName() const override { return "TunnelEndCap"; }

 private:
  Tunnel* tunnel_ = nullptr;
};
