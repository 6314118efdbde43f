/*
 * Builds simple solids and flat shapes as meshes. Most shape functions create a named Mesh, wrap
 * it in a MeshBuilder and pass it corner positions with a rough outward direction; the builder
 * settles winding and normal from that hint, so shape code must list corners in order around the
 * edge but may go either way round. The builder keeps no state beyond its reference to the mesh,
 * which must outlive it. Bounds are recalculated once the last face is in. wheel instead turns a
 * finished cylinder through combineMeshes.
 */
#include "engine/render/mesh_builders.h"

#include <algorithm>

namespace engine::meshes {

namespace {
Vec3 faceNormal(const Vec3& a, const Vec3& b, const Vec3& c) {
  // Clockwise from the front in a left-handed world.
  Vec3 n = glm::cross(b - a, c - a);
  float len = glm::length(n);
  // A collapsed triangle has a cross product of almost zero length and so no direction; it gets
  // straight up rather than a division by zero.
  return len > 1e-12f ? n / len : Vec3(0.0f, 1.0f, 0.0f);
}
}  // namespace

void MeshBuilder::triangle(Vec3 a, Vec3 b, Vec3 c, const Vec4& color, const Vec3& outward) {
  Vec3 n = faceNormal(a, b, c);
  // A negative dot product means the corners run the wrong way for `outward`. Swapping two of them
  // reverses the winding, and n is negated so that the two still agree. Only the side matters, so
  // `outward` need not be unit length; at exactly 0 the given order stays.
  if (glm::dot(n, outward) < 0.0f) { std::swap(b, c); n = -n; }
  // Read before the pushes, so it is the index of the first new vertex.
  uint32_t base = static_cast<uint32_t>(m_.vertices.size());
  m_.vertices.push_back({a, n, color, Vec2(0.0f, 0.0f)});
  m_.vertices.push_back({b, n, color, Vec2(0.5f, 1.0f)});
  m_.vertices.push_back({c, n, color, Vec2(1.0f, 0.0f)});
  m_.addTriangle(base, base + 1, base + 2);
}

void MeshBuilder::quad(Vec3 a, Vec3 b, Vec3 c, Vec3 d, const Vec4& color, const Vec3& outward, Vec2 uvScale) {
  // Three corners set the normal for all four, so d must lie in their plane.
  Vec3 n = faceNormal(a, b, c);
  Vec2 ua(0, 0), ub(0, uvScale.y), uc(uvScale.x, uvScale.y), ud(uvScale.x, 0);
  if (glm::dot(n, outward) < 0.0f) {
    // Walk the edge the other way round: a, d, c, b.
    std::swap(b, d);
    // Texture coordinates travel with their corners, so turning the winding round does not move
    // the image on the quad.
    std::swap(ub, ud);
    n = -n;
  }
  uint32_t base = static_cast<uint32_t>(m_.vertices.size());
  m_.vertices.push_back({a, n, color, ua});
  m_.vertices.push_back({b, n, color, ub});
  m_.vertices.push_back({c, n, color, uc});
  m_.vertices.push_back({d, n, color, ud});
  // Both triangles share the diagonal a-c: with base 8 they are 8, 9, 10 and 8, 10, 11.
  m_.addTriangle(base, base + 1, base + 2);
  m_.addTriangle(base, base + 2, base + 3);
}

std::shared_ptr<Mesh> box(const Vec3& size, const Vec4& color, std::string name) {
  auto m = std::make_shared<Mesh>(std::move(name));
  MeshBuilder b(*m);
  Vec3 h = size * 0.5f;
  // Takes signs and scales them by the half size: for size (2, 4, 6), P(-1, 1, -1) is (-1, 2, -3).
  auto P = [&](float sx, float sy, float sz) { return Vec3(sx * h.x, sy * h.y, sz * h.z); };
  b.quad(P(-1, -1, -1), P(-1, 1, -1), P(1, 1, -1), P(1, -1, -1), color, Vec3(0, 0, -1));  // front (-z)
  b.quad(P(1, -1, 1), P(1, 1, 1), P(-1, 1, 1), P(-1, -1, 1), color, Vec3(0, 0, 1));      // back
  b.quad(P(1, -1, -1), P(1, 1, -1), P(1, 1, 1), P(1, -1, 1), color, Vec3(1, 0, 0));      // right
  b.quad(P(-1, -1, 1), P(-1, 1, 1), P(-1, 1, -1), P(-1, -1, -1), color, Vec3(-1, 0, 0)); // left
  b.quad(P(-1, 1, -1), P(-1, 1, 1), P(1, 1, 1), P(1, 1, -1), color, Vec3(0, 1, 0));      // top
  b.quad(P(1, -1, -1), P(1, -1, 1), P(-1, -1, 1), P(-1, -1, -1), color, Vec3(0, -1, 0)); // bottom
  m->recalculateBounds();
  return m;
}

std::shared_ptr<Mesh> cylinder(float radius, float height, int segments, const Vec4& color, std::string name) {
  auto m = std::make_shared<Mesh>(std::move(name));
  MeshBuilder b(*m);
  // With two sides, opposite ring points would average to zero and leave `out` below without a
  // direction.
  segments = std::max(3, segments);
  float y0 = -height * 0.5f, y1 = height * 0.5f;
  auto ring = [&](int i, float y) {
    // The modulo brings the point after the last back to exactly angle 0, so the ring closes
    // without a rounding gap: with 12 segments, side 11 joins point 11 to point 12 % 12 = 0.
    float t = 2.0f * kPi * static_cast<float>(i % segments) / static_cast<float>(segments);
    return Vec3(radius * std::cos(t), y, radius * std::sin(t));
  };
  for (int i = 0; i < segments; ++i) {
    Vec3 a0 = ring(i, y0), a1 = ring(i, y1), b1 = ring(i + 1, y1), b0 = ring(i + 1, y0);
    Vec3 out = (a0 + b0) * 0.5f;
    out.y = 0.0f;
    // Each step adds 10 vertices, 4 for the side and 3 for each cap, so 12 segments make 120.
    b.quad(a0, a1, b1, b0, color, out);
    b.triangle(Vec3(0, y1, 0), a1, b1, color, Vec3(0, 1, 0));
    b.triangle(Vec3(0, y0, 0), a0, b0, color, Vec3(0, -1, 0));
  }
  m->recalculateBounds();
  return m;
}

std::shared_ptr<Mesh> wheel(float radius, float width, int segments, const Vec4& color, std::string name) {
  // `name` is copied here because it is moved into the combined mesh below. `c` has to live until
  // that call returns, as `part` holds only a raw pointer to it.
  auto c = cylinder(radius, width, segments, color, name);
  // Lay the cylinder's axis along x: a quarter turn about z.
  CombineInstance part{c.get(), -1, glm::rotate(Mat4(1.0f), kPi * 0.5f, Vec3(0, 0, 1))};
  return combineMeshes(std::span(&part, 1), true, true, std::move(name));
}

std::shared_ptr<Mesh> plane(float width, float depth, const Vec4& color, Vec2 uvRepeat, std::string name) {
  auto m = std::make_shared<Mesh>(std::move(name));
  MeshBuilder b(*m);
  float hx = width * 0.5f, hz = depth * 0.5f;
  b.quad(Vec3(-hx, 0, -hz), Vec3(-hx, 0, hz), Vec3(hx, 0, hz), Vec3(hx, 0, -hz), color, Vec3(0, 1, 0), uvRepeat);
  m->recalculateBounds();
  return m;
}

std::shared_ptr<Mesh> quad(float width, float height, const Vec4& color, std::string name) {
  auto m = std::make_shared<Mesh>(std::move(name));
  MeshBuilder b(*m);
  float hx = width * 0.5f, hy = height * 0.5f;
  b.quad(Vec3(-hx, -hy, 0), Vec3(-hx, hy, 0), Vec3(hx, hy, 0), Vec3(hx, -hy, 0), color, Vec3(0, 0, -1));
  m->recalculateBounds();
  return m;
}

std::shared_ptr<Mesh> wedge(const Vec3& size, const Vec4& color, std::string name) {
  auto m = std::make_shared<Mesh>(std::move(name));
  MeshBuilder b(*m);
  Vec3 h = size * 0.5f;
  Vec3 fl(-h.x, -h.y, -h.z), fr(h.x, -h.y, -h.z);                   // low front edge
  Vec3 bl(-h.x, -h.y, h.z), br(h.x, -h.y, h.z);                     // bottom back edge
  Vec3 tl(-h.x, h.y, h.z), tr(h.x, h.y, h.z);                       // top back edge
  // Perpendicular to the slope's rise (0, size.y, size.z), since the dot product cancels to 0; a
  // unit cube gives about (0, 0.71, -0.71).
  Vec3 slopeOut = glm::normalize(Vec3(0.0f, size.z, -size.y));
  b.quad(fl, bl, br, fr, color, Vec3(0, -1, 0));                    // bottom
  b.quad(bl, tl, tr, br, color, Vec3(0, 0, 1));                     // back
  b.quad(fl, tl, tr, fr, color, slopeOut);                          // slope
  b.triangle(fl, bl, tl, color, Vec3(-1, 0, 0));
  b.triangle(fr, br, tr, color, Vec3(1, 0, 0));
  m->recalculateBounds();
  return m;
}

std::shared_ptr<Mesh> sphere(float radius, int rings, int segments, const Vec4& color, std::string name) {
  auto m = std::make_shared<Mesh>(std::move(name));
  MeshBuilder b(*m);
  rings = std::max(2, rings);
  segments = std::max(3, segments);
  auto P = [&](int r, int s) {
    float phi = kPi * static_cast<float>(r) / static_cast<float>(rings);
    float th = 2.0f * kPi * static_cast<float>(s % segments) / static_cast<float>(segments);
    return Vec3(radius * std::sin(phi) * std::cos(th), radius * std::cos(phi), radius * std::sin(phi) * std::sin(th));
  };
  for (int r = 0; r < rings; ++r)
    for (int s = 0; s < segments; ++s) {
      Vec3 a = P(r, s), bb = P(r + 1, s), c = P(r + 1, s + 1), d = P(r, s + 1);
      // The sphere is centred on the origin, so the sum of a patch's corners points away from its
      // inside.
      Vec3 out = a + bb + c + d;
      // In the first band a and d are both the pole, and in the last bb and c meet there, so half
      // of a quad would be empty. With 5 rings and 8 segments this gives 8 + 3 * 8 * 2 + 8 = 64
      // triangles.
      if (r == 0) b.triangle(a, bb, c, color, out);                 // the poles are fans
      else if (r == rings - 1) b.triangle(a, bb, d, color, out);
      else b.quad(a, bb, c, d, color, out);
    }
  m->recalculateBounds();
  return m;
}

}  // namespace engine::meshes
