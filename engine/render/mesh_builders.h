#pragma once
// Procedural low-poly shapes. Every face gets vertices of its own with the face normal,
// which is what gives the game its flat-shaded look. Shapes are centred on the origin
// unless said otherwise; colours are vertex colours (the material colour multiplies them).
#include <memory>
#include <string>

#include "engine/render/mesh.h"

namespace engine::meshes {

// Appends faces to a mesh, each with its own vertices and normal.
class MeshBuilder {
 public:
  explicit MeshBuilder(Mesh& m) : m_(m) {}
  // A triangle; its corners are turned round if needed so that it faces `outward`.
  void triangle(Vec3 a, Vec3 b, Vec3 c, const Vec4& color, const Vec3& outward);
  // A quad of corners in order around its edge; faces `outward` likewise.
  void quad(Vec3 a, Vec3 b, Vec3 c, Vec3 d, const Vec4& color, const Vec3& outward, Vec2 uvScale = Vec2(1.0f));

 private:
  Mesh& m_;
};

// A box of the given size.
std::shared_ptr<Mesh> box(const Vec3& size = Vec3(1.0f), const Vec4& color = Vec4(1.0f), std::string name = "Box");
// A cylinder along y, `segments` sides (at least 3).
std::shared_ptr<Mesh> cylinder(float radius = 0.5f, float height = 1.0f, int segments = 12, const Vec4& color = Vec4(1.0f),
                               std::string name = "Cylinder");
// A wheel: a cylinder along x (the axle), `width` across.
std::shared_ptr<Mesh> wheel(float radius = 0.35f, float width = 0.25f, int segments = 10, const Vec4& color = Vec4(1.0f),
                            std::string name = "Wheel");
// A flat rectangle at y = 0 facing up, width along x, depth along z; uvRepeat tiles the texture.
std::shared_ptr<Mesh> plane(float width = 10.0f, float depth = 10.0f, const Vec4& color = Vec4(1.0f),
                            Vec2 uvRepeat = Vec2(1.0f), std::string name = "Plane");
// A rectangle in the xy plane facing -z (towards a camera that looks along +z).
std::shared_ptr<Mesh> quad(float width = 1.0f, float height = 1.0f, const Vec4& color = Vec4(1.0f), std::string name = "Quad");
// A ramp in the box of `size`: low along the -z edge, full height along the +z edge.
std::shared_ptr<Mesh> wedge(const Vec3& size = Vec3(1.0f), const Vec4& color = Vec4(1.0f), std::string name = "Wedge");
// A low-poly sphere: `rings` bands from pole to pole, `segments` around (at least 2 and 3).
std::shared_ptr<Mesh> sphere(float radius = 0.5f, int rings = 5, int segments = 8, const Vec4& color = Vec4(1.0f),
                             std::string name = "Sphere");

}  // namespace engine::meshes
