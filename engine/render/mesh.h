#pragma once
// CPU-side triangle meshes. A mesh is one vertex list and one index list cut into
// sub-meshes; a renderer draws sub-mesh k with its material k. The GL backend uploads a
// mesh the first time it is drawn and again after markDirty().
#include <cstdint>
#include <limits>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/core/math.h"
#include "engine/render/gpu_resource.h"

namespace engine {

// An axis-aligned box. An empty box (no point added yet) has min > max.
struct Bounds {
  Vec3 min{std::numeric_limits<float>::max()};
  Vec3 max{-std::numeric_limits<float>::max()};

  static Bounds fromCenterSize(const Vec3& center, const Vec3& size) { return {center - size * 0.5f, center + size * 0.5f}; }
  bool empty() const { return min.x > max.x; }
  Vec3 center() const { return empty() ? Vec3(0.0f) : (min + max) * 0.5f; }
  Vec3 size() const { return empty() ? Vec3(0.0f) : max - min; }
  Vec3 extents() const { return size() * 0.5f; }
  void encapsulate(const Vec3& p) { min = glm::min(min, p); max = glm::max(max, p); }
  void encapsulate(const Bounds& b) { if (!b.empty()) { encapsulate(b.min); encapsulate(b.max); } }
  bool contains(const Vec3& p) const { return glm::all(glm::greaterThanEqual(p, min)) && glm::all(glm::lessThanEqual(p, max)); }
  // The box around this box after the matrix (exact for the corners).
  Bounds transformed(const Mat4& m) const;
};

struct Vertex {
  Vec3 position{0.0f};
  Vec3 normal{0.0f, 1.0f, 0.0f};
  Vec4 color{1.0f};
  Vec2 uv{0.0f};
  float bone = 0.0f;  // skinned meshes: the index of the one bone this vertex follows
};

struct SubMesh {
  uint32_t indexStart = 0;
  uint32_t indexCount = 0;
};

class Mesh {
 public:
  Mesh() : id_(++nextId_) {}
  explicit Mesh(std::string n) : name(std::move(n)), id_(++nextId_) {}
  ~Mesh();
  Mesh(const Mesh& o);
  Mesh& operator=(const Mesh& o);

  std::string name;
  std::vector<Vertex> vertices;
  std::vector<uint32_t> indices;      // triangles, clockwise seen from the front
  std::vector<SubMesh> subMeshes;     // empty means one sub-mesh over every index
  // Skinned meshes: per bone, the matrix from mesh space into that bone's space at bind time.
  std::vector<Mat4> bindPoses;

  // --- editing ---
  // Appends a triangle to the last sub-mesh (creating the first one when none exists).
  void addTriangle(uint32_t a, uint32_t b, uint32_t c);
  // Starts a new sub-mesh at the end of the index list; later triangles go into it.
  void beginSubMesh();
  void recalculateBounds();
  // Call after editing vertices or indices so the next draw uploads them again.
  void markDirty() { ++version_; }
  // Turns every triangle into three vertices of its own with the face normal.
  void flatten();

  // --- queries ---
  const Bounds& bounds() const { return bounds_; }
  int subMeshCount() const { return subMeshes.empty() ? (indices.empty() ? 0 : 1) : static_cast<int>(subMeshes.size()); }
  SubMesh subMesh(int i) const;
  size_t triangleCount() const { return indices.size() / 3; }
  // False when an index points past the vertices or a sub-mesh runs past the indices.
  bool validate(std::string* why = nullptr) const;
  uint32_t id() const { return id_; }
  uint64_t version() const { return version_; }

  // GL backend state.
  GpuHandle gpu;
  uint64_t gpuVersion = 0;
  bool gpuRejected = false;  // failed validate() at its last upload; not drawn

 private:
  Bounds bounds_;
  uint32_t id_;
  uint64_t version_ = 1;
  static inline uint32_t nextId_ = 0;
};

// One part of a merge: a mesh, which of its sub-meshes (-1: all, kept apart), a matrix.
struct CombineInstance {
  const Mesh* mesh = nullptr;
  int subMeshIndex = -1;
  Mat4 transform{1.0f};
  // Skinned parts: added to the part's bone indices, and its bind poses land there.
  int boneOffset = 0;
};

// Merges the parts into one mesh. mergeSubMeshes: everything becomes one sub-mesh;
// otherwise every part's sub-mesh becomes a sub-mesh of its own, in order. useMatrices:
// positions and normals go through each part's matrix. Throws std::invalid_argument
// for a missing mesh or a sub-mesh index out of range.
std::shared_ptr<Mesh> combineMeshes(std::span<const CombineInstance> parts, bool mergeSubMeshes, bool useMatrices,
                                    std::string name = "Combined");

}  // namespace engine
