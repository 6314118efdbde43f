#pragma once
#include <memory>
#include <vector>

#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/scene/component.h"

namespace engine {

class Transform;

// Draws a mesh whose vertices each follow one bone (rigid skinning): vertex v is placed
// by bones[v.bone]'s local-to-world matrix times the mesh's bind pose for that bone. The
// merged seagulls flap their wings this way. The bones are scene objects that must live
// as long as this renderer does (they sit under the same root in the game's birds).
class SkinnedMeshRenderer : public Component {
 public:
  std::shared_ptr<Mesh> mesh;
  std::vector<std::shared_ptr<Material>> materials;
  std::vector<Transform*> bones;

  Material* sharedMaterial() const { return materials.empty() ? nullptr : materials[0].get(); }
  Material* materialFor(int subMesh) const;

  // Bone k's matrix from mesh space to world space this frame; a missing bone (index
  // past the list) falls back to the renderer's own transform.
  Mat4 skinMatrix(int bone) const;
  // The skinned vertices in world space (out is resized, reusing its storage).
  void skin(std::vector<Vertex>& out) const;
  // The world-space box around the skinned mesh.
  Bounds bounds() const;

  const char* typeName() const override { return "SkinnedMeshRenderer"; }
  void describe(JsonWriter& out) const override;
  void onEnable() override;
  void onDisable() override;

 private:
  // Per bone, the box of the vertices bound to it, in mesh space (rebuilt when the mesh changes).
  mutable std::vector<Bounds> boneBounds_;
  mutable uint64_t boneBoundsVersion_ = 0;
  mutable const Mesh* boneBoundsMesh_ = nullptr;
};

}  // namespace engine
