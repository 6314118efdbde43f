/*
 * Gives the drawables, the camera and the light the answers a renderer needs: which material a
 * sub-mesh uses, where skinned vertices end up, how large a drawable is in the world, and how
 * world points and pixels map to each other. The components enter their type's Registry in
 * onEnable() and leave it in onDisable(), and Camera::main() and Light::main() search those lists
 * in order. The matrices from skinMatrix() feed both the skinned vertices and the skinned bounds,
 * so the two move together.
 */
#include <glm/gtc/matrix_inverse.hpp>

#include "engine/core/json.h"
#include "engine/core/screen_shape.h"
#include "engine/platform/engine.h"
#include "engine/render/camera.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/registry.h"
#include "engine/render/skinned_mesh_renderer.h"
#include "engine/scene/game_object.h"

namespace engine {

namespace {
void writeColor(JsonWriter& out, std::string_view key, const Vec4& c) {
  out.key(key).beginArray();
  for (int i = 0; i < 4; ++i) out.value(c[i]);
  out.endArray();
}
void writeVec3(JsonWriter& out, std::string_view key, const Vec3& v) {
  out.key(key).beginArray();
  for (int i = 0; i < 3; ++i) out.value(v[i]);
  out.endArray();
}
Material* pickMaterial(const std::vector<std::shared_ptr<Material>>& mats, int subMesh) {
  if (mats.empty()) return nullptr;
  // A sub-mesh past the end shares the last material: with 2 materials, sub-mesh 5 gets index 1. A
  // negative one gets index 0. The chosen slot may itself hold null.
  size_t i = std::min(static_cast<size_t>(std::max(subMesh, 0)), mats.size() - 1);
  return mats[i].get();
}
void describeDrawable(JsonWriter& out, bool enabled, const Mesh* mesh, const std::vector<std::shared_ptr<Material>>& mats,
                      const Bounds& b) {
  out.field("enabled", enabled);
  out.field("mesh", mesh ? std::string_view(mesh->name) : std::string_view());
  if (!mats.empty() && mats[0]) {
    out.field("material", std::string_view(mats[0]->name));
    writeColor(out, "color", mats[0]->color);
    if (mats[0]->mainTextureOffset != Vec2(0.0f)) {
      out.key("textureOffset").beginArray().value(mats[0]->mainTextureOffset.x).value(mats[0]->mainTextureOffset.y).endArray();
    }
  }
  out.field("materials", static_cast<int>(mats.size()));
  if (!b.empty()) {
    writeVec3(out, "boundsCenter", b.center());
    writeVec3(out, "boundsSize", b.size());
  }
}
}  // namespace

// ---------------------------------------------------------------- MeshRenderer

void MeshRenderer::setSharedMaterial(std::shared_ptr<Material> m) {
  // Replaces the whole list, so materials set for further sub-meshes are dropped. With ownership
  // cleared, the next material() call copies this one before handing it out.
  materials.assign(1, std::move(m));
  ownsMaterial_ = false;
}

// Copy on first use: a shared material is cloned once, so that changes made through the returned
// pointer do not reach other renderers holding it. Later calls return the same clone. Only slot 0
// is treated this way.
Material* MeshRenderer::material() {
  if (materials.empty() || !materials[0]) {
    materials.resize(std::max<size_t>(materials.size(), 1));
    materials[0] = std::make_shared<Material>();
    ownsMaterial_ = true;
  } else if (!ownsMaterial_) {
    materials[0] = std::make_shared<Material>(*materials[0]);
    materials[0]->name += " (Instance)";
    ownsMaterial_ = true;
  }
  return materials[0].get();
}

Material* MeshRenderer::materialFor(int subMesh) const { return pickMaterial(materials, subMesh); }

Bounds MeshRenderer::bounds() const {
  if (!mesh) return Bounds::fromCenterSize(transform().position(), Vec3(0.0f));
  return mesh->bounds().transformed(transform().localToWorld());
}

void MeshRenderer::describe(JsonWriter& out) const {
  describeDrawable(out, enabled(), mesh.get(), materials, mesh ? bounds() : Bounds{});
}

void MeshRenderer::onEnable() { Registry<MeshRenderer>::add(this); }
void MeshRenderer::onDisable() { Registry<MeshRenderer>::remove(this); }

// ---------------------------------------------------------------- SkinnedMeshRenderer

Material* SkinnedMeshRenderer::materialFor(int subMesh) const { return pickMaterial(materials, subMesh); }

// The bind pose takes a vertex from mesh space into the bone's space, and the bone's matrix takes
// it on to the world. A missing bind pose counts as identity; a bone that is null or out of range
// falls back to the renderer's own transform.
Mat4 SkinnedMeshRenderer::skinMatrix(int bone) const {
  if (bone >= 0 && static_cast<size_t>(bone) < bones.size() && bones[bone]) {
    Mat4 bind = mesh && static_cast<size_t>(bone) < mesh->bindPoses.size() ? mesh->bindPoses[bone] : Mat4(1.0f);
    return bones[bone]->localToWorld() * bind;
  }
  return transform().localToWorld();
}

void SkinnedMeshRenderer::skin(std::vector<Vertex>& out) const {
  out.clear();
  if (!mesh) return;
  out.resize(mesh->vertices.size());
  int current = -1;
  Mat4 m(1.0f);
  glm::mat3 nm(1.0f);
  for (size_t i = 0; i < mesh->vertices.size(); ++i) {
    const Vertex& v = mesh->vertices[i];
    int b = static_cast<int>(v.bone);
    // The matrices are rebuilt only when the bone differs from the previous vertex's, so vertices
    // grouped by bone are cheap: bones 0, 0, 0, 1, 1 need two rebuilds.
    if (b != current) {
      current = b;
      m = skinMatrix(b);
      // The inverse transpose keeps normals perpendicular to their faces under uneven scale, but
      // changes their length, hence the normalizing below.
      nm = glm::inverseTranspose(glm::mat3(m));
    }
    Vertex w = v;
    w.position = Vec3(m * Vec4(v.position, 1.0f));
    Vec3 n = nm * v.normal;
    float len = glm::length(n);
    w.normal = len > 0 ? n / len : v.normal;
    out[i] = w;
  }
}

Bounds SkinnedMeshRenderer::bounds() const {
  Bounds out;
  if (!mesh) return out;
  // The boxes per bone are in mesh space and do not depend on the pose, so they are kept until the
  // mesh or its version changes. A vertex edit that leaves version() as it was is not noticed
  // here.
  if (boneBoundsMesh_ != mesh.get() || boneBoundsVersion_ != mesh->version()) {
    boneBoundsMesh_ = mesh.get();
    boneBoundsVersion_ = mesh->version();
    boneBounds_.clear();
    for (auto& v : mesh->vertices) {
      size_t b = static_cast<size_t>(std::max(0.0f, v.bone));
      if (b >= boneBounds_.size()) boneBounds_.resize(b + 1);
      boneBounds_[b].encapsulate(v.position);
    }
  }
  // Moving one box per bone avoids skinning the vertices just to measure them; the result may be
  // larger than the skinned shape.
  for (size_t b = 0; b < boneBounds_.size(); ++b)
    if (!boneBounds_[b].empty()) out.encapsulate(boneBounds_[b].transformed(skinMatrix(static_cast<int>(b))));
  return out;
}

void SkinnedMeshRenderer::describe(JsonWriter& out) const {
  describeDrawable(out, enabled(), mesh.get(), materials, bounds());
  out.field("bones", static_cast<int>(bones.size()));
}

void SkinnedMeshRenderer::onEnable() { Registry<SkinnedMeshRenderer>::add(this); }
void SkinnedMeshRenderer::onDisable() { Registry<SkinnedMeshRenderer>::remove(this); }

// ---------------------------------------------------------------- Camera

Camera* Camera::main() {
  Camera* first = nullptr;
  for (Camera* c : Registry<Camera>::items()) {
    if (!c->isActiveAndEnabled()) continue;
    if (c->gameObject().tag == "MainCamera") return c;
    if (!first) first = c;
  }
  return first;
}

Mat4 Camera::viewMatrix() const {
  // The camera's pose without its scale: a scaled parent must not squash the view.
  Mat4 pose = glm::translate(Mat4(1.0f), transform().position()) * glm::mat4_cast(glm::normalize(transform().rotation()));
  return glm::inverse(pose);
}

Mat4 Camera::projectionMatrix() const {
  // Bad settings are clamped for the matrix only, and the fields stay as set. Near 10 with far 5
  // gives f = 10.01, so the depth range never collapses to zero.
  float n = std::max(nearClipPlane, 1e-4f);
  float f = std::max(farClipPlane, n * 1.001f);
  float fov = std::clamp(fieldOfView, 1.0f, 179.0f);
  // Left-handed, with depth from -1 to 1; screenPointToRay() relies on these two values for the
  // near and far planes.
  return glm::perspectiveLH_NO(fov * kDeg2Rad, aspect(), n, f);
}

// Before the first drawn frame (and in headless runs, which draw none) the camera sees
// the game's area of the window, as the renderer will give it.
static PixelArea windowGameArea() {
  if (auto* e = Engine::current(); e && e->platform().width() > 0 && e->platform().height() > 0)
    return gameArea(e->platform().width(), e->platform().height());
  return {0, 0, 960, 540};
}

int Camera::pixelWidth() const { return w_ > 0 ? w_ : windowGameArea().w; }

int Camera::pixelHeight() const { return h_ > 0 ? h_ : windowGameArea().h; }

void Camera::setPixelSize(int w, int h) {
  // Width and height change together or not at all, so aspect() never mixes two sizes or divides
  // by a zero height given here.
  if (w > 0 && h > 0) { w_ = w; h_ = h; }
}

Ray Camera::screenPointToRay(Vec2 px) const {
  // Pixels become the range -1 to 1: in an image 960 wide, x = 480 gives 0 and x = 720 gives 0.5.
  Vec2 ndc(px.x / static_cast<float>(pixelWidth()) * 2.0f - 1.0f, px.y / static_cast<float>(pixelHeight()) * 2.0f - 1.0f);
  Mat4 inv = glm::inverse(viewProjection());
  Vec4 a = inv * Vec4(ndc, -1.0f, 1.0f);
  Vec4 b = inv * Vec4(ndc, 1.0f, 1.0f);
  // Dividing by w undoes the perspective. The ray starts on the near plane, not at the camera, so
  // distances along it count from there.
  Vec3 nearP = Vec3(a) / a.w, farP = Vec3(b) / b.w;
  return Ray{nearP, glm::normalize(farP - nearP)};
}

Vec3 Camera::worldToScreenPoint(const Vec3& world) const {
  Vec4 clip = viewProjection() * Vec4(world, 1.0f);
  Vec3 camPos = transform().position();
  // Negative behind the camera. Callers need this sign, because a point behind still gets an x and
  // y, mirrored by the division by a negative w.
  float depth = glm::dot(world - camPos, transform().forward());
  // A point level with the camera has no place on the screen, and dividing by its w would give
  // infinities.
  if (std::fabs(clip.w) < 1e-8f) return Vec3(0.0f, 0.0f, depth);
  Vec3 ndc = Vec3(clip) / clip.w;
  return Vec3((ndc.x + 1.0f) * 0.5f * static_cast<float>(pixelWidth()), (ndc.y + 1.0f) * 0.5f * static_cast<float>(pixelHeight()),
              depth);
}

void Camera::describe(JsonWriter& out) const {
  out.field("enabled", enabled());
  out.field("fieldOfView", fieldOfView);
  out.field("aspect", aspect());
  out.field("near", nearClipPlane);
  out.field("far", farClipPlane);
  writeColor(out, "backgroundColor", backgroundColor);
}

void Camera::onEnable() { Registry<Camera>::add(this); }
void Camera::onDisable() { Registry<Camera>::remove(this); }

// ---------------------------------------------------------------- Light

Vec3 Light::direction() const { return glm::normalize(transform().forward()); }

Light* Light::main() {
  for (Light* l : Registry<Light>::items())
    if (l->isActiveAndEnabled()) return l;
  return nullptr;
}

void Light::describe(JsonWriter& out) const {
  out.field("enabled", enabled());
  writeColor(out, "color", color);
  out.field("intensity", intensity);
}

void Light::onEnable() { Registry<Light>::add(this); }
void Light::onDisable() { Registry<Light>::remove(this); }

}  // namespace engine
