/*
 * Edits, checks and merges triangle meshes on the CPU. Vertices, indices and sub-mesh ranges are
 * public and edited directly, so bounds and the version number follow only when recalculateBounds
 * or markDirty is called. Merging copies each part into a new mesh, shifting its indices and
 * bones, and computes the bounds last.
 */
#include "engine/render/mesh.h"

#include <stdexcept>

namespace engine {

Bounds Bounds::transformed(const Mat4& m) const {
  Bounds out;
  if (empty()) return out;
  // Arvo's method: the box of the transformed box, from the matrix's absolute terms.
  Vec3 c = Vec3(m * Vec4(center(), 1.0f));
  // Works on half sizes: a quarter turn about z takes extents (2, 1, 0) to (1, 2, 0). The absolute
  // values keep negative terms from shrinking the box.
  Vec3 e = extents();
  Vec3 r(0.0f);
  for (int col = 0; col < 3; ++col)
    for (int row = 0; row < 3; ++row) r[row] += std::fabs(m[col][row]) * e[col];
  out.min = c - r;
  out.max = c + r;
  return out;
}

// Matches the order of the names in the handle, slot by slot.
static gpu::Kind kMeshKinds[3] = {gpu::Kind::VertexArray, gpu::Kind::Buffer, gpu::Kind::Buffer};

Mesh::~Mesh() { gpu::release(gpu, kMeshKinds); }

// The GPU handle is left out, so the copy uploads for itself and two destructors never queue the
// same names.
Mesh::Mesh(const Mesh& o)
    : name(o.name), vertices(o.vertices), indices(o.indices), subMeshes(o.subMeshes), bindPoses(o.bindPoses),
      bounds_(o.bounds_), id_(++nextId_) {}

// Keeps this mesh's id and GPU handle; the version bump is what gets the new data uploaded.
Mesh& Mesh::operator=(const Mesh& o) {
  if (this == &o) return *this;
  name = o.name;
  vertices = o.vertices;
  indices = o.indices;
  subMeshes = o.subMeshes;
  bindPoses = o.bindPoses;
  bounds_ = o.bounds_;
  markDirty();
  return *this;
}

void Mesh::addTriangle(uint32_t a, uint32_t b, uint32_t c) {
  if (subMeshes.empty()) subMeshes.push_back({static_cast<uint32_t>(indices.size()), 0});
  indices.push_back(a);
  indices.push_back(b);
  indices.push_back(c);
  subMeshes.back().indexCount += 3;
}

void Mesh::beginSubMesh() {
  // Indices added without a sub-mesh get an explicit range first. With 6 of them the list becomes
  // {0, 6} and then {6, 0}; otherwise they would belong to no sub-mesh.
  if (subMeshes.empty() && !indices.empty()) subMeshes.push_back({0, static_cast<uint32_t>(indices.size())});
  subMeshes.push_back({static_cast<uint32_t>(indices.size()), 0});
}

void Mesh::recalculateBounds() {
  // Starts from an empty box so that removed vertices no longer count. A mesh without vertices
  // keeps empty bounds.
  bounds_ = Bounds{};
  for (auto& v : vertices) bounds_.encapsulate(v.position);
  markDirty();
}

SubMesh Mesh::subMesh(int i) const {
  // With no explicit ranges the index i is ignored and the whole list is returned; otherwise a bad
  // index throws std::out_of_range.
  if (subMeshes.empty()) return {0, static_cast<uint32_t>(indices.size())};
  return subMeshes.at(static_cast<size_t>(i));
}

bool Mesh::validate(std::string* why) const {
  auto fail = [&](const std::string& w) { if (why) *why = w; return false; };
  if (indices.size() % 3) return fail("index count is not a multiple of 3");
  for (uint32_t i : indices)
    if (i >= vertices.size()) return fail("index " + std::to_string(i) + " past " + std::to_string(vertices.size()) + " vertices");
  // The sum is taken in 64 bits so that a huge start plus count cannot wrap round and pass.
  for (auto& s : subMeshes)
    if (static_cast<uint64_t>(s.indexStart) + s.indexCount > indices.size() || s.indexCount % 3)
      return fail("sub-mesh outside the index list");
  return true;
}

void Mesh::flatten() {
  std::vector<Vertex> out;
  out.reserve(indices.size());
  for (size_t t = 0; t + 2 < indices.size(); t += 3) {
    // Copies, because a vertex shared by several triangles needs a different normal in each.
    Vertex a = vertices.at(indices[t]), b = vertices.at(indices[t + 1]), c = vertices.at(indices[t + 2]);
    // Clockwise from the front in a left-handed world: the normal is (b-a) x (c-a).
    Vec3 n = glm::cross(b.position - a.position, c.position - a.position);
    float len = glm::length(n);
    // A triangle with no area has no direction, so it gets an up normal instead of a division by
    // zero.
    n = len > 0 ? n / len : Vec3(0, 1, 0);
    a.normal = b.normal = c.normal = n;
    out.push_back(a);
    out.push_back(b);
    out.push_back(c);
  }
  vertices = std::move(out);
  // Triangles keep their order, so the existing sub-mesh ranges still fit the renumbered indices.
  for (uint32_t i = 0; i < indices.size(); ++i) indices[i] = i;
  recalculateBounds();
}

std::shared_ptr<Mesh> combineMeshes(std::span<const CombineInstance> parts, bool mergeSubMeshes, bool useMatrices,
                                    std::string name) {
  auto out = std::make_shared<Mesh>(std::move(name));
  size_t nv = 0, ni = 0;
  // The first pass checks every part and adds up sizes, so bad input throws before any geometry is
  // copied. The totals are upper limits when only one sub-mesh is picked.
  for (auto& p : parts) {
    if (!p.mesh) throw std::invalid_argument("combineMeshes: a part has no mesh");
    if (p.subMeshIndex >= p.mesh->subMeshCount() || p.subMeshIndex < -1)
      throw std::invalid_argument("combineMeshes: sub-mesh " + std::to_string(p.subMeshIndex) + " of mesh \"" + p.mesh->name +
                                  "\" does not exist");
    if (p.boneOffset < 0) throw std::invalid_argument("combineMeshes: negative bone offset");
    nv += p.mesh->vertices.size();
    ni += p.mesh->indices.size();
  }
  out->vertices.reserve(nv);
  out->indices.reserve(ni);
  if (mergeSubMeshes) out->subMeshes.push_back({0, 0});

  for (auto& p : parts) {
    const Mesh& m = *p.mesh;
    // All of a part's vertices are copied, even for a single sub-mesh, so each old index only
    // needs this base added: index 2 after 100 vertices becomes 102.
    uint32_t base = static_cast<uint32_t>(out->vertices.size());
    // The inverse transpose keeps normals perpendicular to their surface under uneven scaling,
    // where the plain matrix would tilt them.
    glm::mat3 normalMat = glm::transpose(glm::inverse(glm::mat3(p.transform)));
    bool mirrored = glm::determinant(glm::mat3(p.transform)) < 0.0f;
    for (const Vertex& v : m.vertices) {
      Vertex w = v;
      if (useMatrices) {
        w.position = Vec3(p.transform * Vec4(v.position, 1.0f));
        Vec3 n = normalMat * v.normal;
        float len = glm::length(n);
        w.normal = len > 0 ? n / len : v.normal;
      }
      // Applied even when matrices are not used: bone 3 with offset 10 becomes 13, the slot where
      // its bind pose is put below.
      w.bone = v.bone + static_cast<float>(p.boneOffset);
      out->vertices.push_back(w);
    }
    if (!m.bindPoses.empty()) {
      size_t need = static_cast<size_t>(p.boneOffset) + m.bindPoses.size();
      // Slots that no part fills stay identity. Parts sharing an offset overwrite each other's
      // poses, the later one winning.
      if (out->bindPoses.size() < need) out->bindPoses.resize(need, Mat4(1.0f));
      for (size_t b = 0; b < m.bindPoses.size(); ++b) out->bindPoses[p.boneOffset + b] = m.bindPoses[b];
    }
    int first = p.subMeshIndex < 0 ? 0 : p.subMeshIndex;
    // For a mesh without geometry the count is 0, so last is -1 and the loop does not run.
    int last = p.subMeshIndex < 0 ? m.subMeshCount() - 1 : p.subMeshIndex;
    for (int s = first; s <= last; ++s) {
      SubMesh sm = m.subMesh(s);
      // Opens an empty range at the current end, which the triangles below then extend. When
      // merging, the single range made earlier takes them all.
      if (!mergeSubMeshes) out->subMeshes.push_back({static_cast<uint32_t>(out->indices.size()), 0});
      for (uint32_t k = 0; k + 2 < sm.indexCount; k += 3) {
        uint32_t a = m.indices.at(sm.indexStart + k), b = m.indices.at(sm.indexStart + k + 1), c = m.indices.at(sm.indexStart + k + 2);
        // A mirroring matrix turns the winding over; swap to keep faces facing out.
        if (useMatrices && mirrored) std::swap(b, c);
        out->indices.push_back(base + a);
        out->indices.push_back(base + b);
        out->indices.push_back(base + c);
        out->subMeshes.back().indexCount += 3;
      }
    }
  }
  out->recalculateBounds();
  return out;
}

}  // namespace engine
