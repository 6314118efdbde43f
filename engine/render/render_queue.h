#pragma once
// One frame's drawing work, backend-neutral: what the main camera sees, culled by
// bounds, sorted and grouped so that each group is one draw call. Opaque groups share a
// material, a mesh and a sub-mesh and are drawn instanced; transparent ones are drawn
// back to front. All storage is reused from frame to frame.
#include <cstdint>
#include <vector>

#include "engine/core/math.h"
#include "engine/render/mesh.h"

namespace engine {

class World;
class Camera;
class Material;
class SkinnedMeshRenderer;
class ParticleSystem;

// Six planes, inward facing: a box is outside when it lies fully behind one of them.
struct Frustum {
  Vec4 planes[6];
  static Frustum fromMatrix(const Mat4& viewProjection);
  bool intersects(const Bounds& b) const;
};

struct DrawBatch {
  const Material* material = nullptr;
  Mesh* mesh = nullptr;
  uint32_t subMesh = 0;
  uint32_t firstInstance = 0;  // into RenderQueue::instances
  uint32_t instanceCount = 0;
  SkinnedMeshRenderer* skinned = nullptr;  // skinned batches hold one renderer
};

class RenderQueue {
 public:
  // Room for a busy race scene up front: a frame that brings more objects into view than
  // any before it would otherwise grow the lists mid-race.
  RenderQueue();
  // Fills the queue for `camera` drawing into a width x height image.
  void build(World& world, Camera& camera, int width, int height);
  void clear();

  Mat4 view{1.0f}, projection{1.0f}, viewProjection{1.0f};
  Vec3 cameraPosition{0.0f};
  Frustum frustum{};
  std::vector<Mat4> instances;       // object-to-world matrices, grouped per batch
  std::vector<DrawBatch> opaque;     // sorted by material, then mesh
  std::vector<DrawBatch> transparent;  // sorted back to front
  std::vector<ParticleSystem*> particles;  // live systems with particles, one draw each
  uint32_t culled = 0;               // renderers left out by the frustum test

  // Draw calls this queue makes.
  uint32_t drawCalls() const { return static_cast<uint32_t>(opaque.size() + transparent.size() + particles.size()); }

 private:
  struct Item {
    uint64_t key;
    float depth;
    const Material* material;
    Mesh* mesh;
    uint32_t subMesh;
    uint32_t matrix;  // into matrices_
    SkinnedMeshRenderer* skinned;
  };
  std::vector<Item> items_;
  std::vector<Mat4> matrices_;
};

// The material drawn when a renderer has none: plain white, lit.
const Material& defaultMaterial();

}  // namespace engine
