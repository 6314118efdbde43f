#pragma once
#include <memory>
#include <vector>

#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/scene/component.h"

namespace engine {

// Draws a mesh at its object's transform: sub-mesh k with material k (the last material
// serves any sub-mesh beyond the list; with none, a plain white one).
class MeshRenderer : public Component {
 public:
  // --- what is drawn ---
  std::shared_ptr<Mesh> mesh;
  std::vector<std::shared_ptr<Material>> materials;

  // The first shared material (null when none); changing it changes every user.
  Material* sharedMaterial() const { return materials.empty() ? nullptr : materials[0].get(); }
  void setSharedMaterial(std::shared_ptr<Material> m);
  // This renderer's own copy of its first material, made on the first call; changes to
  // it touch no other renderer.
  Material* material();
  // The material drawn for sub-mesh k (null when the renderer has none).
  Material* materialFor(int subMesh) const;

  // --- placement ---
  // The world-space box around the mesh at the object's current transform.
  Bounds bounds() const;

  // --- scene dump ---
  const char* typeName() const override { return "MeshRenderer"; }
  void describe(JsonWriter& out) const override;

  void onEnable() override;
  void onDisable() override;

 private:
  bool ownsMaterial_ = false;
};

}  // namespace engine
