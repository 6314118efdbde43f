#pragma once
// Simple CPU particles: emitted from the object's position into a cone around its +z,
// moving in a straight line (plus gravity), fading out over their life. Drawn as quads
// facing the camera, all of one system in one draw. Storage is made once for
// maxParticles, so a playing system allocates nothing. With playOnAwake it starts
// playing before its first frame (after the scene builder has set it up).
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/render/material.h"
#include "engine/scene/component.h"

namespace engine {

class ParticleSystem : public Component {
 public:
  struct Particle {
    Vec3 position{0.0f};
    Vec3 velocity{0.0f};
    Vec4 color{1.0f};
    float size = 1.0f;
    float age = 0.0f;
    float lifetime = 1.0f;
  };

  // --- main settings ---
  float duration = 5.0f;           // one cycle of emission, seconds
  bool loop = true;                // start a new cycle after each one
  bool playOnAwake = true;
  float startLifetime = 1.0f;
  float startSpeed = 5.0f;
  float startSize = 1.0f;          // the game reads and writes this
  Vec4 startColor{1.0f};
  float gravityModifier = 0.0f;    // times 9.81 units/s^2 downwards
  bool worldSpace = true;          // particles stay where emitted when the object moves
  int maxParticles = 256;          // storage is made when this changes, never while it holds
  // --- emission and shape ---
  float rateOverTime = 10.0f;      // particles per second
  float coneAngle = 25.0f;         // degrees around +z; 0 is a straight jet
  float shapeRadius = 0.0f;        // emitted from a disc of this radius
  // --- over the lifetime ---
  float endSizeScale = 1.0f;       // size at the end of life, times the start size
  float endAlpha = 0.0f;           // alpha at the end of life, times the start alpha

  std::shared_ptr<Material> material;  // none: an additive soft dot

  // --- control ---
  void play();
  // Stops emitting; live particles finish their lives (clear() drops them).
  void stop();
  void clear();
  bool isPlaying() const { return playing_; }
  bool isAlive() const { return playing_ || count_ > 0; }
  // Emits n particles now, whether playing or not.
  void emit(int n);
  // Advances the simulation by dt seconds (the per-frame hook does this with the frame time).
  void simulate(float dt);

  int particleCount() const { return count_; }
  const Particle& particle(int i) const { return particles_[static_cast<size_t>(i)]; }
  // Particle size and colour at the current age.
  float currentSize(const Particle& p) const;
  Vec4 currentColor(const Particle& p) const;
  // Where particle positions are measured from: identity in world space, else the object's matrix.
  Mat4 simulationToWorld() const;
  // The material drawn (a shared default when none is set).
  const Material& drawMaterial() const;

  // --- where the system stands (a replay puts a long-lived one back) ---
  struct State {
    std::vector<Particle> particles;  // the live ones
    bool playing = false, controlled = false;
    float time = 0.0f, emitDebt = 0.0f;
    uint32_t rng = 0;
  };
  State state() const;
  void setState(const State& s);

  void awake() override;
  void start() override;
  void update() override;
  void onEnable() override;
  void onDisable() override;
  const char* typeName() const override { return "ParticleSystem"; }
  void describe(JsonWriter& out) const override;

 private:
  float random01();
  void spawnOne();
  void ensureStorage();
  bool controlled_ = false;  // play() or stop() was called: start() leaves it be
  std::vector<Particle> particles_;
  int count_ = 0;
  bool playing_ = false;
  float time_ = 0.0f;      // time into the current cycle
  float emitDebt_ = 0.0f;  // fractional particles carried to the next frame
  uint32_t rng_ = 0x12345679u;
  static inline uint32_t seedCounter_ = 0x9E3779B9u;
};

}  // namespace engine
