// Capturing and restoring the long-lived objects' looks at a session's start.
#include "game/replay/long_lived_looks.h"

#include "engine/render/material.h"
#include "engine/render/mesh_renderer.h"
#include "engine/scene/game_object.h"
#include "game/art/shield_materials.h"
#include "game/car/player_pool_controller.h"

namespace replay {

namespace {

constexpr uint64_t kMaxCars = 64;

struct ShieldParts {
  std::vector<CarRepair*> shells;
  std::vector<ProtectChange*> flows;
  std::vector<ShowTimeProtect*> rings;
};

ShieldParts findShields() {
  ShieldParts p;
  if (auto* pool = PlayerPoolController::instance) {
    pool->gameObject().getComponentsInChildren(p.shells, true);
    pool->gameObject().getComponentsInChildren(p.flows, true);
    pool->gameObject().getComponentsInChildren(p.rings, true);
  }
  return p;
}

engine::Material* materialOf(engine::Component& c) {
  auto* r = c.gameObject().getComponent<engine::MeshRenderer>();
  return r ? r->sharedMaterial() : nullptr;
}

}  // namespace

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
    if (engine::Material* m = materialOf(*p.rings[i]))
      for (size_t t = 0; t < p.rings[i]->protect_texs.size(); ++t)
        if (p.rings[i]->protect_texs[t] == m->mainTexture) s.flipTexture = static_cast<int>(t);
    looks.shields.push_back(s);
  }
  return looks;
}

void LongLivedLooks::apply() const {
  const ShieldParts p = findShields();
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
      m->mainTextureOffset.y = s.shellOffset;
      m->color = s.shellColor;
    }
    ProtectChange& flow = *p.flows[i];
    flow.initValueOffsetY = s.flowOffset;
    if (engine::Material* m = materialOf(flow)) m->mainTextureOffset.y = s.flowOffset;
    ShowTimeProtect& ring = *p.rings[i];
    ring.showIndex = s.flipIndex;
    ring.time = s.flipTime;
    engine::Material* m = materialOf(ring);
    if (m && s.flipTexture >= 0 && static_cast<size_t>(s.flipTexture) < ring.protect_texs.size())
      m->mainTexture = ring.protect_texs[static_cast<size_t>(s.flipTexture)];
  }
}

void LongLivedLooks::write(std::string& out) const {
  putVarint(out, shields.size());
  for (const Shield& s : shields) {
    for (float v : {s.shellOffset, s.pulse, s.shellColor.x, s.shellColor.y, s.shellColor.z, s.shellColor.w, s.flowOffset, s.flipTime})
      putFloat(out, v);
    out.push_back(s.pulseDown ? 1 : 0);
    putSigned(out, s.flipIndex);
    putSigned(out, s.flipTexture);
  }
}

bool LongLivedLooks::read(Reader& r) {
  const uint64_t n = r.varint();
  if (!r.ok() || n > kMaxCars) return false;
  shields.assign(static_cast<size_t>(n), Shield{});
  for (Shield& s : shields) {
    for (float* v : {&s.shellOffset, &s.pulse, &s.shellColor.x, &s.shellColor.y, &s.shellColor.z, &s.shellColor.w, &s.flowOffset, &s.flipTime})
      *v = r.f32();
    s.pulseDown = r.byte() != 0;
    s.flipIndex = static_cast<int>(r.signedVarint());
    s.flipTexture = static_cast<int>(r.signedVarint());
  }
  return r.ok();
}

}  // namespace replay
