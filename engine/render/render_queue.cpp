/*
 * Turns the registered renderers of one world into sorted draw batches for one camera. build goes
 * through the registries, drops what the frustum rejects, and records one item per sub-mesh with a
 * sort key, a depth and an index into matrices_. The items are then split into opaque and
 * transparent, sorted, and written out as batches whose matrices lie side by side in instances.
 * Particle systems skip this path and are only listed.
 */
#include "engine/render/render_queue.h"

#include <algorithm>

#include "engine/render/camera.h"
#include "engine/render/material.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_system.h"
#include "engine/render/registry.h"
#include "engine/render/skinned_mesh_renderer.h"
#include "engine/scene/game_object.h"
#include "engine/scene/world.h"

namespace engine {

// One shared instance, so sub-meshes without a material compare equal and can still be grouped.
const Material& defaultMaterial() {
  static Material m("Default-Material");
  return m;
}

Frustum Frustum::fromMatrix(const Mat4& m) {
  // Rows of the clip matrix combined (Gribb and Hartmann); clip space z runs -w..w.
  Vec4 r0(m[0][0], m[1][0], m[2][0], m[3][0]);
  Vec4 r1(m[0][1], m[1][1], m[2][1], m[3][1]);
  Vec4 r2(m[0][2], m[1][2], m[2][2], m[3][2]);
  Vec4 r3(m[0][3], m[1][3], m[2][3], m[3][3]);
  Frustum f;
  // For a point p, dot(r3 + r0, p) is w + x, which is at least 0 exactly when x >= -w; the other
  // five sides follow the same pattern. The planes are not normalised, which is enough for the
  // sign test in intersects.
  f.planes[0] = r3 + r0;
  f.planes[1] = r3 - r0;
  f.planes[2] = r3 + r1;
  f.planes[3] = r3 - r1;
  f.planes[4] = r3 + r2;
  f.planes[5] = r3 - r2;
  return f;
}

bool Frustum::intersects(const Bounds& b) const {
  if (b.empty()) return false;
  Vec3 c = b.center(), e = b.extents();
  for (const Vec4& p : planes) {
    Vec3 n(p);
    // The box's reach from its centre along the normal. With normal (1, 0, 0), w = 10 and a reach
    // of 2, a centre at x = -11 gives 1 and passes, while -13 gives -1 and is out. A box near a
    // corner of the view may pass though it is outside, which costs a draw but loses nothing
    // visible.
    float r = e.x * std::fabs(n.x) + e.y * std::fabs(n.y) + e.z * std::fabs(n.z);
    if (glm::dot(n, c) + p.w + r < 0.0f) return false;
  }
  return true;
}

// Emptying the vectors keeps their capacity, which is what lets the next frame reuse the storage.
void RenderQueue::clear() {
  instances.clear();
  opaque.clear();
  transparent.clear();
  particles.clear();
  items_.clear();
  matrices_.clear();
  culled = 0;
}

RenderQueue::RenderQueue() {
  items_.reserve(2048);
  matrices_.reserve(2048);
  instances.reserve(2048);
  opaque.reserve(512);
  transparent.reserve(256);
  particles.reserve(64);
}

void RenderQueue::build(World& world, Camera& camera, int width, int height) {
  clear();
  camera.setPixelSize(width, height);
  view = camera.viewMatrix();
  projection = camera.projectionMatrix();
  viewProjection = projection * view;
  cameraPosition = camera.transform().position();
  // The matrix takes world positions to clip space, so the planes come out in world space and can
  // be tested against world bounds directly.
  frustum = Frustum::fromMatrix(viewProjection);
  Vec3 forward = camera.transform().forward();

  auto push = [&](const Material* mat, Mesh* mesh, uint32_t sub, uint32_t matrix, const Vec3& center,
                  SkinnedMeshRenderer* skinned) {
    if (!mat) mat = &defaultMaterial();
    // Distance along the view direction, not straight-line distance; it is negative when the
    // centre is behind the camera.
    float depth = glm::dot(center - cameraPosition, forward);
    // Key layout from the top: bit 63 textured, 44-62 material id, 43 skinned, 16-42 mesh id, 0-15
    // sub-mesh. An id too wide for its field can only spoil the order and so split a group; it
    // cannot join wrong items, because grouping below compares the pointers.
    uint64_t key;
    if (mat->transparent) {
      key = 0;  // sorted by depth below
    } else {
      // Shader variant, then material (the costly state), then mesh, then sub-mesh; skinned parts last
      // within a material so the instanced groups stay together.
      key = (static_cast<uint64_t>(mat->mainTexture ? 1 : 0) << 63) | (static_cast<uint64_t>(mat->id() & 0x7FFFFu) << 44) | (static_cast<uint64_t>(skinned ? 1 : 0) << 43) |
            (static_cast<uint64_t>(mesh->id() & 0x7FFFFFFu) << 16) | (sub & 0xFFFFu);
    }
    items_.push_back({key, depth, mat, mesh, sub, matrix, skinned});
  };

  for (MeshRenderer* r : Registry<MeshRenderer>::items()) {
    // The registry spans all worlds, so renderers of another world have to be passed over here.
    if (!r->isActiveAndEnabled() || !r->mesh || &r->gameObject().world() != &world) continue;
    Mesh* mesh = r->mesh.get();
    if (mesh->indices.empty()) continue;
    Mat4 m = r->transform().localToWorld();
    Bounds wb = mesh->bounds().transformed(m);
    if (!frustum.intersects(wb)) { ++culled; continue; }
    // All sub-meshes of a renderer share this one matrix. Items keep its index rather than a
    // pointer, which would dangle if the vector grew.
    uint32_t mi = static_cast<uint32_t>(matrices_.size());
    matrices_.push_back(m);
    int subs = mesh->subMeshCount();
    for (int s = 0; s < subs; ++s) push(r->materialFor(s), mesh, static_cast<uint32_t>(s), mi, wb.center(), nullptr);
  }
  for (SkinnedMeshRenderer* r : Registry<SkinnedMeshRenderer>::items()) {
    if (!r->isActiveAndEnabled() || !r->mesh || &r->gameObject().world() != &world) continue;
    Mesh* mesh = r->mesh.get();
    if (mesh->indices.empty()) continue;
    Bounds wb = r->bounds();
    if (!frustum.intersects(wb)) { ++culled; continue; }
    uint32_t mi = static_cast<uint32_t>(matrices_.size());
    matrices_.push_back(Mat4(1.0f));  // skinned vertices are already in world space
    int subs = mesh->subMeshCount();
    for (int s = 0; s < subs; ++s) push(r->materialFor(s), mesh, static_cast<uint32_t>(s), mi, wb.center(), r);
  }
  // No frustum test here, so systems out of view are listed too and do not count in `culled`.
  for (ParticleSystem* p : Registry<ParticleSystem>::items())
    if (p->isActiveAndEnabled() && p->particleCount() > 0 && &p->gameObject().world() == &world) particles.push_back(p);

  // Opaque items must come first: the sorts and opaqueCount below rely on `split` as the border
  // between two differently ordered ranges.
  auto split = std::partition(items_.begin(), items_.end(), [](const Item& i) { return !i.material->transparent; });
  std::sort(items_.begin(), split, [](const Item& a, const Item& b) { return a.key < b.key; });
  // Farthest first, so nearer surfaces blend over what lies behind them: depth 12 is drawn before
  // depth 3.
  std::sort(split, items_.end(), [](const Item& a, const Item& b) { return a.depth > b.depth; });

  size_t opaqueCount = static_cast<size_t>(split - items_.begin());
  for (size_t i = 0; i < items_.size(); ++i) {
    const Item& it = items_[i];
    bool isOpaque = i < opaqueCount;
    auto& list = isOpaque ? opaque : transparent;
    // Opaque non-skinned items with the same material, mesh and sub-mesh join the previous group.
    if (isOpaque && !it.skinned && !list.empty()) {
      // Looking only at the last batch is enough because equal items are neighbours after the
      // sort, and it keeps each batch's matrices contiguous. Three equal crates and then a tree
      // give first 0, count 3 and first 3, count 1. Transparent items are never merged, which
      // preserves their depth order.
      DrawBatch& last = list.back();
      if (!last.skinned && last.material == it.material && last.mesh == it.mesh && last.subMesh == it.subMesh) {
        instances.push_back(matrices_[it.matrix]);
        ++last.instanceCount;
        continue;
      }
    }
    list.push_back({it.material, it.mesh, it.subMesh, static_cast<uint32_t>(instances.size()), 1, it.skinned});
    instances.push_back(matrices_[it.matrix]);
  }
}

}  // namespace engine
