/*
 * Moves scenery each step or frame and merges child meshes once at start. Both merges take the
 * same path: gather the renderers below the object, turn their meshes into CombineInstance
 * records, pass those to combineMeshes and put the result on the object's own renderer, which is
 * added if absent. The sky and the tunnel cap look up their targets in start() and change nothing
 * on screen without them.
 */
#include "game/road/scenery.h"

#include <memory>
#include <vector>

#include "engine/core/time.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/skinned_mesh_renderer.h"
#include "engine/scene/game_object.h"
#include "engine/scene/world.h"
#include "game/road/road.h"

using engine::CombineInstance;
using engine::GameObject;
using engine::Material;
using engine::Mesh;
using engine::MeshRenderer;
using engine::SkinnedMeshRenderer;

// ------------------------------------------------------------------ skyRotate

void skyRotate::start() {
  initValueOffsetX = 0.0f;
  auto* r = gameObject().getComponent<MeshRenderer>();
  accMat = r ? r->material() : nullptr;
}

// The offset is not reset while running: 2000 steps of 0.0005 add up to 1.0, one full width of the
// texture, where the repeat begins again.
void skyRotate::fixedUpdate() {
  initValueOffsetX += kStep;
  if (accMat) accMat->mainTextureOffset = engine::Vec2(initValueOffsetX, 0.0f);
}

// ------------------------------------------------------------------ RotateAround

void RotateAround::start() { transform().setEulerAngles(engine::Vec3(15.0f, 210.0f, 5.0f)); }

// A frame of 0.02 s turns it by 1 degree; the tilt set in start() stays.
void RotateAround::lateUpdate() {
  const float deg = kDegreesPerSecond * engine::Time::deltaTime();
  // About the object's own up axis: a local rotation applied on the right.
  transform().setRotation(transform().rotation() * glm::angleAxis(deg * engine::kDeg2Rad, engine::Vec3(0, 1, 0)));
}

// ------------------------------------------------------------------ CombineSceneModel

void CombineSceneModel::Test1() {
  std::vector<MeshRenderer*> renderers;
  gameObject().getComponentsInChildren(renderers, true);

  // Only renderers that draw a mesh take part, so that sub-mesh k and material k always
  // come from the same renderer.
  std::vector<std::shared_ptr<Material>> materials;
  std::vector<CombineInstance> parts;
  // The parts hold raw mesh pointers; these shared pointers keep the source meshes alive until
  // combineMeshes has read them.
  std::vector<std::shared_ptr<Mesh>> keepAlive;
  // The parts' world matrices are taken into this object's space: the merged mesh is
  // drawn at this object's transform and must land where the parts were.
  const engine::Mat4 toLocal = transform().worldToLocal();
  for (MeshRenderer* r : renderers) {
    if (!r->mesh || r->mesh->subMeshCount() == 0) continue;
    // A renderer without materials still takes a slot, as a null entry; leaving it out would shift
    // later materials onto the wrong sub-meshes.
    materials.push_back(r->materials.empty() ? nullptr : r->materials[0]);
    parts.push_back(CombineInstance{r->mesh.get(), 0, toLocal * r->transform().localToWorld(), 0});
    keepAlive.push_back(r->mesh);
    r->gameObject().setActive(false);
  }

  auto* self = gameObject().getComponent<MeshRenderer>();
  if (!self) self = gameObject().addComponent<MeshRenderer>();
  self->mesh = parts.empty() ? std::make_shared<Mesh>(gameObject().name + "_Combined")
                             : engine::combineMeshes(parts, false, true, gameObject().name + "_Combined");
  // The search includes this object, so the loop may have switched it off along with the parts.
  gameObject().setActive(true);
  self->materials = std::move(materials);
}

// ------------------------------------------------------------------ BirdCombine

void BirdCombine::CombineToOne() {
  std::vector<SkinnedMeshRenderer*> renderers;
  gameObject().getComponentsInChildren(renderers, true);

  std::vector<std::shared_ptr<Material>> materials;
  std::vector<engine::Transform*> bones;
  std::vector<CombineInstance> parts;
  std::vector<std::shared_ptr<Mesh>> keepAlive;
  std::vector<GameObject*> sources;
  for (SkinnedMeshRenderer* r : renderers) {
    // Its own renderer is the target, never a source.
    if (&r->gameObject() == &gameObject()) continue;
    materials.insert(materials.end(), r->materials.begin(), r->materials.end());
    // Bone indices in a mesh count from 0 within its own renderer, so each mesh is shifted by the
    // bones gathered before it: after a renderer with 20 bones, index 3 of the next one means
    // entry 23 here.
    const int boneOffset = static_cast<int>(bones.size());
    bones.insert(bones.end(), r->bones.begin(), r->bones.end());
    if (r->mesh) {
      for (int s = 0; s < r->mesh->subMeshCount(); ++s) parts.push_back(CombineInstance{r->mesh.get(), s, engine::Mat4(1.0f), boneOffset});
      keepAlive.push_back(r->mesh);
    }
    sources.push_back(&r->gameObject());
  }

  auto* self = gameObject().getComponent<SkinnedMeshRenderer>();
  if (!self) self = gameObject().addComponent<SkinnedMeshRenderer>();
  self->mesh = parts.empty() ? std::make_shared<Mesh>(gameObject().name + "_Combined")
                             : engine::combineMeshes(parts, true, false, gameObject().name + "_Combined");
  self->bones = std::move(bones);
  self->materials.clear();
  if (!materials.empty()) self->materials.push_back(materials.front());

  // Destroyed only after the merge, so the loop above works on live renderers; objects whose
  // renderer had no mesh go too.
  for (GameObject* o : sources) gameObject().world().destroy(o);
}

// ------------------------------------------------------------------ TunnelEndCap

void TunnelEndCap::start() {
  tunnel_ = gameObject().getComponent<Tunnel>();
  if (!cap) cap = gameObject().findDeep("TunnelDepth");
}

void TunnelEndCap::lateUpdate() {
  if (!cap || !tunnel_) return;
  const bool show = tunnel_->isShow && !tunnel_->showChuKou;
  if (cap->activeSelf() != show) cap->setActive(show);
  if (!show) return;
  // The parts form a ring, so the one just before the current index lies farthest ahead: with 3
  // parts and current 0, (0 + 2) % 3 gives 2. Adding the count first keeps the index from going
  // negative.
  const int farthest = (tunnel_->currentPartIndex + Road::kPartCount - 1) % Road::kPartCount;
  if (engine::GameObject* part = tunnel_->roadParts[static_cast<size_t>(farthest)])
    cap->transform().setPosition(part->transform().position() + engine::Vec3(0.0f, 0.0f, Road::kPartLength * 0.5f));
}
