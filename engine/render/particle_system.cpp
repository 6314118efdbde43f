/*
 * Runs a particle system on the CPU from a fixed pool whose first count_ entries are the live
 * particles. Each update passes the frame time to simulate, which ages and moves the live ones and
 * then, while playing, emits new ones through spawnOne. play, emit, setState and simulate size the
 * pool with ensureStorage before anything is put into it. Random draws come from the system's own
 * generator, whose state travels in State with the live particles and the cycle time, so a
 * restored system with the same settings continues the same sequence.
 */
#include "engine/render/particle_system.h"

#include <algorithm>

#include "engine/core/json.h"
#include "engine/core/time.h"
#include "engine/render/registry.h"
#include "engine/scene/game_object.h"

namespace engine {

namespace {
std::shared_ptr<Material> defaultParticleMaterial() {
  static std::shared_ptr<Material> m = [] {
    constexpr int n = 32;
    std::vector<uint8_t> px(n * n * 4);
    for (int y = 0; y < n; ++y)
      for (int x = 0; x < n; ++x) {
        // Maps pixel centres to -1..1, so the distance is 0 in the middle and 1 at the rim; the
        // corners lie beyond 1 and clamp to alpha 0. Halfway out a is 0.5, and squaring it gives
        // alpha 63 of 255, a softer edge than a straight ramp.
        float dx = (x + 0.5f) / n * 2 - 1, dy = (y + 0.5f) / n * 2 - 1;
        float a = clamp01(1.0f - std::sqrt(dx * dx + dy * dy));
        uint8_t* p = &px[(y * n + x) * 4];
        p[0] = p[1] = p[2] = 255;
        p[3] = static_cast<uint8_t>(a * a * 255.0f);
      }
    auto mat = std::make_shared<Material>("Default-Particle");
    mat->mainTexture = std::make_shared<Texture>(n, n, std::move(px), "Default-Particle");
    mat->mainTexture->wrap = Texture::Wrap::Clamp;
    mat->lit = false;
    mat->transparent = true;
    mat->additive = true;
    return mat;
  }();
  return m;
}
}  // namespace

void ParticleSystem::awake() {
  // Each system gets its own stream: particles never draw from the game's shared
  // generator, so they cannot change the game's random sequence.
  seedCounter_ = seedCounter_ * 1664525u + 1013904223u;
  // The low bit is forced on because the generator in random01 can never leave a state of 0.
  rng_ = seedCounter_ | 1u;
}

void ParticleSystem::start() {
  if (playOnAwake && !controlled_) play();
}

void ParticleSystem::ensureStorage() {
  size_t want = static_cast<size_t>(std::clamp(maxParticles, 1, 100000));
  if (particles_.size() == want) return;
  particles_.resize(want);
  // Shrinking cuts off the tail, so count_ must follow: with 300 live and a new limit of 100, the
  // first 100 survive.
  count_ = std::min(count_, static_cast<int>(want));
}

// Xorshift over 32 bits. The top 24 bits are divided by 2^24, which a float holds exactly, so the
// result runs from 0 up to but not including 1.
float ParticleSystem::random01() {
  rng_ ^= rng_ << 13;
  rng_ ^= rng_ >> 17;
  rng_ ^= rng_ << 5;
  return static_cast<float>(rng_ >> 8) / 16777216.0f;
}

void ParticleSystem::play() {
  controlled_ = true;
  ensureStorage();
  // Only a stopped system starts a fresh cycle; calling play() on a running one leaves its time
  // and emission debt alone.
  if (!playing_) { time_ = 0.0f; emitDebt_ = 0.0f; }
  playing_ = true;
}

void ParticleSystem::stop() {
  controlled_ = true;
  playing_ = false;
}
void ParticleSystem::clear() { count_ = 0; }

ParticleSystem::State ParticleSystem::state() const {
  State s;
  s.particles.assign(particles_.begin(), particles_.begin() + count_);
  s.playing = playing_;
  s.controlled = controlled_;
  s.time = time_;
  s.emitDebt = emitDebt_;
  s.rng = rng_;
  return s;
}

void ParticleSystem::setState(const State& s) {
  ensureStorage();
  // The pool follows the current maxParticles, so saved particles that no longer fit are dropped
  // from the end.
  count_ = static_cast<int>(std::min(s.particles.size(), particles_.size()));
  std::copy(s.particles.begin(), s.particles.begin() + count_, particles_.begin());
  playing_ = s.playing;
  controlled_ = s.controlled;
  time_ = s.time;
  emitDebt_ = s.emitDebt;
  rng_ = s.rng;
}

Mat4 ParticleSystem::simulationToWorld() const { return worldSpace ? Mat4(1.0f) : transform().localToWorld(); }

void ParticleSystem::spawnOne() {
  // A full pool drops the new particle without drawing any random numbers; each one that is
  // spawned draws exactly four, in a fixed order.
  if (count_ >= static_cast<int>(particles_.size())) return;
  Particle& p = particles_[static_cast<size_t>(count_++)];
  // A direction inside the cone around +z, and a point on the emitter disc.
  float cosMax = std::cos(std::clamp(coneAngle, 0.0f, 180.0f) * kDeg2Rad);
  // An even spread in z covers the cone's cap of directions evenly, where an even spread in angle
  // would crowd its middle. At 25 degrees z lies between about 0.906 and 1; at 0 degrees it is
  // always 1.
  float z = 1.0f - random01() * (1.0f - cosMax);
  float phi = random01() * 2.0f * kPi;
  float s = std::sqrt(std::max(0.0f, 1.0f - z * z));
  Vec3 dir(s * std::cos(phi), s * std::sin(phi), z);
  // The square root spreads points evenly over the disc's area: a draw of 0.25 gives half the
  // radius, which encloses a quarter of the area.
  float r = shapeRadius * std::sqrt(random01());
  float phi2 = random01() * 2.0f * kPi;
  Vec3 local(r * std::cos(phi2), r * std::sin(phi2), 0.0f);
  if (worldSpace) {
    Mat4 m = transform().localToWorld();
    p.position = Vec3(m * Vec4(local, 1.0f));
    // Normalised after the matrix, so the object's scale does not change the launch speed.
    p.velocity = glm::normalize(glm::mat3(m) * dir) * startSpeed;
  } else {
    p.position = local;
    p.velocity = dir * startSpeed;
  }
  p.color = startColor;
  p.size = startSize;
  p.age = 0.0f;
  // Kept above zero because currentSize and currentColor divide by it.
  p.lifetime = std::max(startLifetime, 1e-3f);
}

void ParticleSystem::emit(int n) {
  ensureStorage();
  for (int i = 0; i < n; ++i) spawnOne();
}

void ParticleSystem::simulate(float dt) {
  if (dt <= 0.0f) return;
  // Age and move; dead particles are replaced by the last one (order does not matter).
  Vec3 g(0.0f, -9.81f * gravityModifier * dt, 0.0f);
  for (int i = 0; i < count_;) {
    Particle& p = particles_[static_cast<size_t>(i)];
    p.age += dt;
    if (p.age >= p.lifetime) {
      // i stays put, since the particle moved into this slot has not had its step yet. With three
      // live and the first one dead, the third moves to slot 0 and is handled next.
      p = particles_[static_cast<size_t>(--count_)];
      continue;
    }
    p.velocity += g;
    p.position += p.velocity * dt;
    ++i;
  }
  // Particles already in flight have moved by now, so a stopped system still plays out its last
  // ones.
  if (!playing_) return;
  ensureStorage();
  time_ += dt;
  if (time_ >= duration) {
    if (loop) {
      // Keeps the overshoot so cycles do not drift: with a duration of 5, a time of 5.02 becomes
      // 0.02.
      time_ = duration > 0 ? std::fmod(time_, duration) : 0.0f;
    } else {
      playing_ = false;
      return;
    }
  }
  // At 10 per second and a step of 0.16 s the debt is 1.6: one particle now, 0.6 carried over. The
  // whole part is paid off even when the pool is full, so no burst follows once room appears.
  emitDebt_ += rateOverTime * dt;
  int n = static_cast<int>(emitDebt_);
  emitDebt_ -= static_cast<float>(n);
  for (int i = 0; i < n; ++i) spawnOne();
}

void ParticleSystem::update() { simulate(Time::deltaTime()); }

float ParticleSystem::currentSize(const Particle& p) const {
  float t = clamp01(p.age / p.lifetime);
  // Linear over the life: an endSizeScale of 2 gives 1.5 times the start size at half life.
  return p.size * (1.0f + (endSizeScale - 1.0f) * t);
}

Vec4 ParticleSystem::currentColor(const Particle& p) const {
  float t = clamp01(p.age / p.lifetime);
  Vec4 c = p.color;
  c.a *= 1.0f + (endAlpha - 1.0f) * t;
  return c;
}

const Material& ParticleSystem::drawMaterial() const { return material ? *material : *defaultParticleMaterial(); }

// The registry stores the bare pointer that RenderQueue::build walks, so each add must be matched
// by a remove before the system is destroyed.
void ParticleSystem::onEnable() { Registry<ParticleSystem>::add(this); }
void ParticleSystem::onDisable() { Registry<ParticleSystem>::remove(this); }

void ParticleSystem::describe(JsonWriter& out) const {
  out.field("enabled", enabled());
  out.field("playing", playing_);
  out.field("particles", count_);
  out.field("startSize", startSize);
  out.key("startColor").beginArray();
  for (int i = 0; i < 4; ++i) out.value(startColor[i]);
  out.endArray();
}

}  // namespace engine
