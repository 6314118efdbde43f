// Capturing and restoring the long-lived objects' looks at a session's start.
#include "game/replay/long_lived_looks.h"

#include <algorithm>

#include "engine/render/material.h"
#include "engine/render/mesh_renderer.h"
#include "engine/scene/game_object.h"
#include "game/art/shield_materials.h"
#include "game/car/danqi_controller.h"
#include "game/car/player_pool_controller.h"

namespace replay {

namespace {

// A damaged count must not make a reader reserve gigabytes.
constexpr uint64_t kMaxCars = 64;
// Bounds the particle systems and, in read(), the flames as well.
constexpr uint64_t kMaxSystems = 256;
constexpr uint64_t kMaxParticles = 4096;

// Borrowed pointers into the scene. Shells, flows and rings run in parallel, index i being one car
// in all three; particles and flames are flat lists across the cars, with lengths of their own.
struct ShieldParts {
  std::vector<CarRepair*> shells;
  std::vector<ProtectChange*> flows;
  std::vector<ShowTimeProtect*> rings;
  std::vector<engine::ParticleSystem*> particles;
  std::vector<danqiScaleChange*> flames;
};

// The pooled cars, those in the pool and the one out on the road, by name: the order
// does not depend on which car was driven last.
ShieldParts findShields() {
  ShieldParts p;
  auto* pool = PlayerPoolController::instance;
  // Without a pool controller the lists are empty, so capture() gives empty looks.
  if (!pool) return p;
  // A copy, so that adding cars and sorting them leaves the scene's own child list alone.
  std::vector<engine::GameObject*> cars(pool->gameObject().children().begin(), pool->gameObject().children().end());
  // Those out on the road as the pool knows them (it forgets a destroyed one).
  if (engine::SpawnPool* spawn = pool->playerSpawnPool)
    for (int e = 0; e < spawn->entryCount(); ++e)
      for (engine::GameObject* car : spawn->spawned(e))
        if (std::find(cars.begin(), cars.end(), car) == cars.end()) cars.push_back(car);
  // Both capture() and apply() pair entries by position, so the order must come out the same in
  // each. Cars with equal names keep the order they were gathered in.
  std::stable_sort(cars.begin(), cars.end(), [](const engine::GameObject* a, const engine::GameObject* b) { return a->name < b->name; });
  for (engine::GameObject* car : cars) {
    auto* shell = car->getComponentInChildren<CarRepair>(true);
    auto* flow = car->getComponentInChildren<ProtectChange>(true);
    auto* ring = car->getComponentInChildren<ShowTimeProtect>(true);
    // Searched ahead of the test below, so a car without a complete shield is not passed over for
    // its particles and flames.
    car->getComponentsInChildren(p.particles, true);
    car->getComponentsInChildren(p.flames, true);
    // All three or none: adding just some would shift the later cars' entries against each other.
    if (!shell || !flow || !ring) continue;
    p.shells.push_back(shell);
    p.flows.push_back(flow);
    p.rings.push_back(ring);
  }
  return p;
}

// Null when the object has no mesh renderer, so callers test the result before using it.
engine::Material* materialOf(engine::Component& c) {
  auto* r = c.gameObject().getComponent<engine::MeshRenderer>();
  return r ? r->sharedMaterial() : nullptr;
}

}  // namespace

// Records plain values in the order findShields() gives and keeps no pointers to cars, so the
// result can be written out and applied to another session's objects.
LongLivedLooks LongLivedLooks::capture() {
  LongLivedLooks looks;
  const ShieldParts p = findShields();
  if (p.shells.size() != p.flows.size() || p.shells.size() != p.rings.size()) return looks;
  for (size_t i = 0; i < p.shells.size(); ++i) {
    Shield s;
    s.shellOffset = p.shells[i]->initValueOffsetY;
    s.pulse = p.shells[i]->matA;
    s.pulseDown = p.shells[i]->flagDown;
    s.shellColor = p.shells[i]->color;
    s.flowOffset = p.flows[i]->initValueOffsetY;
    s.flipIndex = p.rings[i]->showIndex;
    s.flipTime = p.rings[i]->time;
    s.flipStarted = p.rings[i]->started();
    // The texture is kept as its index in protect_texs, since a pointer would mean nothing in
    // another session. If none matches, flipTexture keeps its default; if several do, the last one
    // wins.
    if (engine::Material* m = materialOf(*p.rings[i]))
      for (size_t t = 0; t < p.rings[i]->protect_texs.size(); ++t)
        if (p.rings[i]->protect_texs[t] == m->mainTexture) s.flipTexture = static_cast<int>(t);
    looks.shields.push_back(s);
  }
  for (engine::ParticleSystem* ps : p.particles) looks.particles.push_back(ps->state());
  for (danqiScaleChange* f : p.flames)
    looks.flames.push_back({f->decrease, f->increase, f->transform().localPosition(), f->transform().localScale()});
  return looks;
}

// Puts the captured values back by position. Each group is restored only when its count equals the
// present one: three recorded flames against four in the scene leave all four untouched. The
// shields come last because their mismatch ends the function, and by then the other two groups are
// done.
void LongLivedLooks::apply() const {
  const ShieldParts p = findShields();
  if (p.particles.size() == particles.size())
    for (size_t i = 0; i < particles.size(); ++i) p.particles[i]->setState(particles[i]);
  if (p.flames.size() == flames.size())
    for (size_t i = 0; i < flames.size(); ++i) {
      p.flames[i]->decrease = flames[i].decrease;
      p.flames[i]->increase = flames[i].increase;
      p.flames[i]->transform().setLocalPosition(flames[i].position);
      p.flames[i]->transform().setLocalScale(flames[i].scale);
    }
  if (p.shells.size() != shields.size() || p.flows.size() != shields.size() || p.rings.size() != shields.size()) return;
  for (size_t i = 0; i < shields.size(); ++i) {
    const Shield& s = shields[i];
    CarRepair& shell = *p.shells[i];
    shell.initValueOffsetY = s.shellOffset;
    shell.matA = s.pulse;
    shell.flagDown = s.pulseDown;
    shell.color = s.shellColor;
    // The materials show what the last step of each gave them.
    if (engine::Material* m = materialOf(shell)) {
      // Changes y alone; the material's x offset stays as it is.
      m->mainTextureOffset.y = s.shellOffset;
      m->color = s.shellColor;
    }
    ProtectChange& flow = *p.flows[i];
    flow.initValueOffsetY = s.flowOffset;
    if (engine::Material* m = materialOf(flow)) m->mainTextureOffset.y = s.flowOffset;
    ShowTimeProtect& ring = *p.rings[i];
    ring.showIndex = s.flipIndex;
    ring.time = s.flipTime;
    // The index may come from recorded bytes, so it is tested at both ends; one outside the list
    // leaves the texture unchanged.
    engine::Material* m = materialOf(ring);
    if (m && s.flipTexture >= 0 && static_cast<size_t>(s.flipTexture) < ring.protect_texs.size())
      m->mainTexture = ring.protect_texs[static_cast<size_t>(s.flipTexture)];
    // The ring had not been shown yet: its first showing started it afresh, which this
    // one, started by a later session, will not do by itself.
    if (!s.flipStarted && ring.started()) ring.start();
  }
}

// Each list goes out as a count and then its entries. Nothing in the bytes names a field, so
// read() must take the same fields in the same order, and a change here needs its twin there.
void LongLivedLooks::write(std::string& out) const {
  putVarint(out, shields.size());
  for (const Shield& s : shields) {
    for (float v : {s.shellOffset, s.pulse, s.shellColor.x, s.shellColor.y, s.shellColor.z, s.shellColor.w, s.flowOffset, s.flipTime})
      putFloat(out, v);
    // Two flags in one byte: bit 0 for pulseDown, bit 1 for flipStarted, so both set gives 3.
    out.push_back(static_cast<char>((s.pulseDown ? 1 : 0) | (s.flipStarted ? 2 : 0)));
    putSigned(out, s.flipIndex);
    // Signed, because the index can be negative for no texture; -1 then takes one byte.
    putSigned(out, s.flipTexture);
  }
  putVarint(out, particles.size());
  for (const auto& ps : particles) {
    out.push_back(static_cast<char>((ps.playing ? 1 : 0) | (ps.controlled ? 2 : 0)));
    putFloat(out, ps.time);
    putFloat(out, ps.emitDebt);
    putVarint(out, ps.rng);
    putVarint(out, ps.particles.size());
    // Thirteen floats a particle, 52 bytes, so a system at the reader's limit of 4096 takes
    // 212,992 bytes.
    for (const auto& q : ps.particles)
      for (float v : {q.position.x, q.position.y, q.position.z, q.velocity.x, q.velocity.y, q.velocity.z, q.color.x, q.color.y,
                      q.color.z, q.color.w, q.size, q.age, q.lifetime})
        putFloat(out, v);
  }
  putVarint(out, flames.size());
  for (const Flame& f : flames) {
    out.push_back(static_cast<char>((f.decrease ? 1 : 0) | (f.increase ? 2 : 0)));
    for (float v : {f.position.x, f.position.y, f.position.z, f.scale.x, f.scale.y, f.scale.z}) putFloat(out, v);
  }
}

// Overwrites this object as it goes, so after false it may be partly filled and should not be
// applied. Within a list a short stream yields zeros, and the next ok() test catches it.
bool LongLivedLooks::read(Reader& r) {
  const uint64_t n = r.varint();
  // Both tests are needed: a failed varint returns 0, which would pass for an empty list, and a
  // huge count must be stopped before assign() allocates for it.
  if (!r.ok() || n > kMaxCars) return false;
  shields.assign(static_cast<size_t>(n), Shield{});
  for (Shield& s : shields) {
    for (float* v : {&s.shellOffset, &s.pulse, &s.shellColor.x, &s.shellColor.y, &s.shellColor.z, &s.shellColor.w, &s.flowOffset, &s.flipTime})
      *v = r.f32();
    const uint8_t flags = r.byte();
    s.pulseDown = flags & 1;
    // Tests the bit write() set: a flags byte of 2 gives flipStarted true and pulseDown false.
    s.flipStarted = flags & 2;
    s.flipIndex = static_cast<int>(r.signedVarint());
    s.flipTexture = static_cast<int>(r.signedVarint());
  }
  const uint64_t systems = r.varint();
  if (!r.ok() || systems > kMaxSystems) return false;
  particles.assign(static_cast<size_t>(systems), engine::ParticleSystem::State{});
  for (auto& ps : particles) {
    const uint8_t flags = r.byte();
    ps.playing = flags & 1;
    ps.controlled = flags & 2;
    ps.time = r.f32();
    ps.emitDebt = r.f32();
    ps.rng = static_cast<uint32_t>(r.varint());
    const uint64_t n = r.varint();
    // This n counts one system's particles. Testing inside the loop ends a truncated read here
    // instead of running through the systems that remain.
    if (!r.ok() || n > kMaxParticles) return false;
    ps.particles.assign(static_cast<size_t>(n), engine::ParticleSystem::Particle{});
    for (auto& q : ps.particles)
      for (float* v : {&q.position.x, &q.position.y, &q.position.z, &q.velocity.x, &q.velocity.y, &q.velocity.z, &q.color.x,
                       &q.color.y, &q.color.z, &q.color.w, &q.size, &q.age, &q.lifetime})
        *v = r.f32();
  }
  const uint64_t pulses = r.varint();
  if (!r.ok() || pulses > kMaxSystems) return false;
  flames.assign(static_cast<size_t>(pulses), Flame{});
  for (Flame& f : flames) {
    const uint8_t flags = r.byte();
    f.decrease = flags & 1;
    f.increase = flags & 2;
    for (float* v : {&f.position.x, &f.position.y, &f.position.z, &f.scale.x, &f.scale.y, &f.scale.z}) *v = r.f32();
  }
  // Catches a stream that ended inside the last list. Bytes left over are not an error here, so
  // other data may follow.
  return r.ok();
}

}  // namespace replay
