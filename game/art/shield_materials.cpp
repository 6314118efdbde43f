/*
 * Animates materials in place: two components scroll a texture offset on each fixed step, one of
 * them also pulsing its alpha, and a third swaps textures on a frame-time countdown. start() must
 * find the material first; without one, nothing is drawn differently.
 */
#include "game/art/shield_materials.h"

#include <cmath>

#include "engine/core/time.h"
#include "engine/render/material.h"
#include "engine/render/mesh_renderer.h"
#include "engine/scene/game_object.h"

namespace {
engine::Material* materialOf(engine::GameObject& o) {
  auto* r = o.getComponent<engine::MeshRenderer>();
  return r ? r->sharedMaterial() : nullptr;
}
// Texture offsets repeat every whole unit; kept small so the float keeps its precision
// however long the shield has been shown in a process.
float scroll(float offset, float by) { return std::fmod(offset + by, 1.0f); }
}  // namespace

void CarRepair::start() {
  // A material assigned beforehand is kept.
  if (!protectMat) protectMat = materialOf(gameObject());
}

void CarRepair::fixedUpdate() {
  if (!protectMat) return;
  initValueOffsetY = scroll(initValueOffsetY, -0.05f);
  protectMat->mainTextureOffset.y = initValueOffsetY;
  // Uses the alpha worked out in the previous step.
  protectMat->color = color;
  if (flagDown) {
    if (matA >= 0.1f) matA -= 0.1f;
    else {
      matA = 0.0f;
      flagDown = false;
    }
  } else {
    if (matA <= 0.9f) matA += 0.1f;
    else {
      // Clamping to the exact end stops rounding errors building up over many pulses.
      matA = 1.0f;
      flagDown = true;
    }
  }
  color = engine::Vec4(41.0f / 255.0f, 41.0f / 255.0f, 41.0f / 255.0f, matA);
}

void ProtectChange::start() {
  if (!protectMat) protectMat = materialOf(gameObject());
}

void ProtectChange::fixedUpdate() {
  if (!protectMat) return;
  initValueOffsetY = scroll(initValueOffsetY, -0.05f);
  protectMat->mainTextureOffset.y = initValueOffsetY;
}

void ShowTimeProtect::start() {
  mat_ = materialOf(gameObject());
  showIndex = 0;
  time = timeToChange;
}

void ShowTimeProtect::update() {
  if (time >= 0.0f) {
    time -= engine::Time::deltaTime();
    return;
  }
  // The empty check also prevents a modulo by zero; showIndex may outgrow the list, so with three
  // textures index 4 shows texture 1.
  if (mat_ && !protect_texs.empty()) mat_->mainTexture = protect_texs[static_cast<size_t>(showIndex) % protect_texs.size()];
  ++showIndex;
  time = timeToChange;
}
