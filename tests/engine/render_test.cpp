/*
 * Checks the rendering side from mesh data up to pixels on the screen, and the desktop platform's
 * screen saver and event handling. Geometry, component and particle tests run on a headless engine
 * whose camera sits at the origin looking along +z, and batching is checked through a renderer
 * that only builds its draw queue. The GL tests reuse that scene with a real renderer: they place
 * objects, draw a frame, project a world point through the camera and compare the pixel found
 * there. Render settings are shared static state, so the fixtures reset them around each test.
 */
#include <SDL.h>
#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

#include "engine/core/json.h"
#include "engine/input/input.h"
#include "engine/platform/desktop_platform.h"
#include "engine/platform/engine.h"
#include "engine/platform/gl_context.h"
#include "engine/render/camera.h"
#include "engine/render/mesh_builders.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_system.h"
#include "engine/render/render_settings.h"
#include "engine/render/renderer.h"
#include "engine/render/skinned_mesh_renderer.h"
#include "engine/scene/world.h"
#include "support/gl_test_context.h"

#define STB_IMAGE_IMPLEMENTATION
#include <stb_image.h>

namespace engine {
namespace {

// Absolute tolerance per component; checks on accumulated or normalised values pass a wider one.
constexpr float kEps = 1e-4f;

// Uses EXPECT, so all three components are reported. Failures point at these lines, so callers
// that loop add a SCOPED_TRACE.
void expectVec(const Vec3& a, const Vec3& b, float eps = kEps) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}

// A world with a camera at the origin looking along +z (tagged as the main camera).
struct SceneFixture : ::testing::Test {
  // Steps time at 60 frames a second without a window, so frame counts convert directly to
  // seconds: 30 frames are half a second.
  Engine eng{std::make_unique<HeadlessPlatform>(60, 960, 540)};
  Camera* cam = nullptr;
  void SetUp() override {
    // The settings are static and would otherwise carry over from an earlier test; TearDown resets
    // them again for tests that do not use this fixture.
    RenderSettings::reset();
    GameObject* c = eng.world().create("Main Camera");
    c->tag = "MainCamera";
    cam = c->addComponent<Camera>();
  }
  void TearDown() override { RenderSettings::reset(); }
  // A null material leaves the list empty, for tests that need only geometry. The world owns the
  // object; the returned pointer is for further set-up.
  MeshRenderer* addRenderer(const std::string& name, std::shared_ptr<Mesh> mesh, std::shared_ptr<Material> mat, Vec3 pos) {
    GameObject* o = eng.world().create(name);
    o->transform().setPosition(pos);
    auto* r = o->addComponent<MeshRenderer>();
    r->mesh = std::move(mesh);
    if (mat) r->materials.push_back(std::move(mat));
    return r;
  }
};

// ---------------------------------------------------------------- meshes

struct ShapeCase {
  const char* name;
  // A plain function pointer is enough because the lambdas in the table capture nothing.
  std::shared_ptr<Mesh> (*make)();
  // Expected extents of the bounds. They also fix the orientation: the cylinder's length of 2 runs
  // along y, the wheel's width of 0.3 along x.
  Vec3 size;
};

TEST(MeshBuilders, FacesPointOutwardAndWindClockwise) {
  const ShapeCase cases[] = {
      {"box", [] { return meshes::box(Vec3(2, 1, 4)); }, Vec3(2, 1, 4)},
      {"cylinder", [] { return meshes::cylinder(0.5f, 2.0f, 8); }, Vec3(1, 2, 1)},
      {"wheel", [] { return meshes::wheel(0.5f, 0.3f, 8); }, Vec3(0.3f, 1, 1)},
      {"wedge", [] { return meshes::wedge(Vec3(1, 2, 3)); }, Vec3(1, 2, 3)},
      {"sphere", [] { return meshes::sphere(1.0f, 4, 8); }, Vec3(2, 2, 2)},
      {"plane", [] { return meshes::plane(3, 5); }, Vec3(3, 0, 5)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto m = c.make();
    ASSERT_TRUE(m->validate());
    ASSERT_GT(m->triangleCount(), 0u);
    expectVec(m->bounds().size(), c.size, 1e-3f);
    // The mean of the corners lies inside a convex solid, off every face plane.
    Vec3 centre(0.0f);
    for (auto& v : m->vertices) centre += v.position;
    centre /= static_cast<float>(m->vertices.size());
    // Each step takes one triangle, so t / 3 in the failure message is the triangle's number.
    for (size_t t = 0; t < m->indices.size(); t += 3) {
      const Vertex& a = m->vertices[m->indices[t]];
      const Vertex& b = m->vertices[m->indices[t + 1]];
      const Vertex& cc = m->vertices[m->indices[t + 2]];
      // Flat: all three corners carry the face normal, which the clockwise winding gives.
      Vec3 n = glm::normalize(glm::cross(b.position - a.position, cc.position - a.position));
      expectVec(a.normal, n, 1e-3f);
      expectVec(b.normal, n, 1e-3f);
      expectVec(cc.normal, n, 1e-3f);
      Vec3 faceCentre = (a.position + b.position + cc.position) / 3.0f;
      // A plane's centre lies in the plane itself, so the dot product would be zero; it is checked
      // to face up instead.
      if (c.size.y > 0) EXPECT_GT(glm::dot(n, faceCentre - centre), 0.0f) << "triangle " << t / 3 << " faces inwards";
      else EXPECT_GT(n.y, 0.99f);
    }
  }
}

TEST(MeshCombine, KeepsPartsAsSubMeshesOrMergesThem) {
  auto a = meshes::box(Vec3(1), Vec4(1, 0, 0, 1), "a");
  auto b = meshes::box(Vec3(1), Vec4(0, 1, 0, 1), "b");
  // The -1 takes the whole mesh rather than one sub-mesh. Unit boxes moved to x = -2 and x = 2
  // reach from -2.5 to 2.5 together.
  CombineInstance parts[] = {{a.get(), -1, glm::translate(Mat4(1), Vec3(-2, 0, 0))},
                             {b.get(), -1, glm::translate(Mat4(1), Vec3(2, 0, 0))}};
  auto apart = combineMeshes(parts, false, true);
  EXPECT_EQ(apart->subMeshCount(), 2);
  EXPECT_EQ(apart->vertices.size(), a->vertices.size() + b->vertices.size());
  expectVec(apart->bounds().min, Vec3(-2.5f, -0.5f, -0.5f));
  expectVec(apart->bounds().max, Vec3(2.5f, 0.5f, 0.5f));
  // Sub-mesh 1 is b's geometry: its vertices sit around x = 2.
  SubMesh s1 = apart->subMesh(1);
  // b spans x from 1.5 to 2.5 and a from -2.5 to -1.5, so the limit of 1 tells them apart.
  for (uint32_t k = 0; k < s1.indexCount; ++k) EXPECT_GT(apart->vertices[apart->indices[s1.indexStart + k]].position.x, 1.0f);

  auto merged = combineMeshes(parts, true, false);
  EXPECT_EQ(merged->subMeshCount(), 1);
  expectVec(merged->bounds().size(), Vec3(1));  // no matrices: both boxes at the origin
  EXPECT_TRUE(merged->validate());
}

TEST(MeshCombine, MirroringMatrixKeepsFacesOutward) {
  auto a = meshes::box();
  // A negative determinant reverses the winding of every triangle, so combining has to swap
  // corners back or the faces would point inwards.
  CombineInstance part{a.get(), -1, glm::scale(Mat4(1), Vec3(-1, 1, 1))};
  auto m = combineMeshes(std::span(&part, 1), true, true);
  for (size_t t = 0; t < m->indices.size(); t += 3) {
    const Vertex& v0 = m->vertices[m->indices[t]];
    // Left at its raw length, since only the sign of the dot product is used.
    Vec3 n = glm::cross(m->vertices[m->indices[t + 1]].position - v0.position, m->vertices[m->indices[t + 2]].position - v0.position);
    EXPECT_GT(glm::dot(n, v0.normal), 0.0f);
    // The box is centred on the origin, so an outward normal points the same way as the vertex
    // position.
    EXPECT_GT(glm::dot(v0.normal, v0.position), 0.0f);
  }
}

TEST(MeshCombine, OffsetsBonesAndRejectsBadParts) {
  Mesh wing("wing");
  wing.vertices = {{Vec3(0)}, {Vec3(1, 0, 0)}, {Vec3(0, 0, 1)}};
  // Only the last vertex follows bone 1; the others keep bone 0.
  wing.vertices[2].bone = 1;
  wing.addTriangle(0, 1, 2);
  wing.bindPoses = {Mat4(1), glm::translate(Mat4(1), Vec3(0, -1, 0))};
  // The last field is added to the part's bone numbers. The second copy becomes vertices 3 to 5,
  // so vertex 3 gets bone 0 + 2 and vertex 5 gets 1 + 2, matching its bind poses at 2 and 3.
  CombineInstance parts[] = {{&wing, 0, Mat4(1), 0}, {&wing, 0, Mat4(1), 2}};
  auto m = combineMeshes(parts, true, false);
  ASSERT_EQ(m->bindPoses.size(), 4u);
  EXPECT_EQ(m->vertices[3].bone, 2.0f);
  EXPECT_EQ(m->vertices[5].bone, 3.0f);
  // Column 3 of a glm matrix holds the translation, here that of the wing's second bind pose.
  expectVec(Vec3(m->bindPoses[3][3]), Vec3(0, -1, 0));

  // The wing has just sub-mesh 0, so asking for sub-mesh 1 must throw instead of reading past the
  // list.
  CombineInstance bad[] = {{&wing, 1}};
  EXPECT_THROW(combineMeshes(bad, true, false), std::invalid_argument);
  CombineInstance none[] = {{nullptr}};
  EXPECT_THROW(combineMeshes(none, true, false), std::invalid_argument);
}

TEST(MeshValidate, CatchesIndicesPastTheVertices) {
  Mesh m;
  m.vertices.resize(3);
  m.addTriangle(0, 1, 2);
  EXPECT_TRUE(m.validate());
  // With three vertices the highest valid index is 2, so 3 is the first bad one.
  m.addTriangle(0, 1, 3);
  std::string why;
  EXPECT_FALSE(m.validate(&why));
  EXPECT_NE(why.find("index 3"), std::string::npos);
}

TEST(TextureTest, RejectsPixelBuffersOfTheWrongSize) {
  // Four RGBA pixels need 16 bytes, and 15 is one short.
  EXPECT_THROW(Texture(2, 2, std::vector<uint8_t>(15)), std::invalid_argument);
  EXPECT_THROW(Texture(0, 2, {}), std::invalid_argument);
  Texture t(2, 1, {255, 0, 0, 255, 0, 255, 0, 255});
  EXPECT_EQ(t.pixel(1, 0), Vec4(0, 1, 0, 1));
  // A 3 by 1 image would need 12 bytes.
  EXPECT_THROW(t.setPixels(3, 1, std::vector<uint8_t>(8)), std::invalid_argument);
  EXPECT_EQ(t.width(), 2);  // a rejected update keeps the old image
}

// ---------------------------------------------------------------- components

TEST_F(SceneFixture, RendererBoundsFollowScaleRotationAndParent) {
  auto* r = addRenderer("body", meshes::box(Vec3(2, 1, 4)), nullptr, Vec3(3, 0, 5));
  // Scaling turns the size into (2, 2, 4), and the quarter turn about y then swaps x and z to give
  // (4, 2, 2).
  r->transform().setLocalScale(Vec3(1, 2, 1));
  r->transform().setEulerAngles(Vec3(0, 90, 0));
  Bounds b = r->bounds();
  expectVec(b.center(), Vec3(3, 0, 5));
  expectVec(b.size(), Vec3(4, 2, 2));

  GameObject* parent = eng.world().create("parent");
  parent->transform().setPosition(Vec3(0, 10, 0));
  parent->transform().setLocalScale(Vec3(2));
  // False keeps the local values, so the parent's transform applies on top: the centre becomes (3,
  // 0, 5) x 2 + (0, 10, 0) = (6, 10, 10) and the size doubles.
  r->gameObject().setParent(parent, false);
  b = r->bounds();
  expectVec(b.center(), Vec3(6, 10, 10));
  expectVec(b.size(), Vec3(8, 4, 4));
}

TEST_F(SceneFixture, OwnMaterialLeavesTheSharedOneAlone) {
  auto shared = std::make_shared<Material>("road", Vec4(1));
  auto* a = addRenderer("a", meshes::box(), shared, Vec3(0, 0, 5));
  auto* b = addRenderer("b", meshes::box(), shared, Vec3(0, 0, 6));
  // material() gives the renderer a copy of its own on first use, so the red must not reach b or
  // the shared material.
  a->material()->color = Vec4(1, 0, 0, 1);
  EXPECT_EQ(shared->color, Vec4(1));
  EXPECT_EQ(b->sharedMaterial(), shared.get());
  EXPECT_EQ(a->material(), a->material());  // made once
  shared->color = Vec4(0.7f, 0.7f, 0.7f, 1);
  // b has not asked for its own copy, so it still follows edits to the shared material.
  EXPECT_EQ(b->materialFor(0)->color, Vec4(0.7f, 0.7f, 0.7f, 1));

  JsonWriter w;
  // describe writes only keys and values, so the caller has to open and close the object around
  // it.
  w.beginObject();
  a->describe(w);
  w.endObject();
  EXPECT_NE(w.str().find("\"mesh\":\"Box\""), std::string::npos) << w.str();
  EXPECT_NE(w.str().find("\"color\":[1,0,0,1]"), std::string::npos) << w.str();
}

TEST_F(SceneFixture, ScreenPointToRayAndProjectionAgree) {
  cam->transform().setPosition(Vec3(0, 7, -2));
  cam->transform().setEulerAngles(Vec3(34, 0, 0));
  // A portrait size unlike the platform's 960 by 540, so the projection must use the camera's own
  // pixel size. Its centre is (270, 480).
  cam->setPixelSize(540, 960);
  Ray centre = cam->screenPointToRay(Vec2(270, 480));
  expectVec(centre.direction, cam->transform().forward());
  // The ray starts on the near plane and not at the camera, so its origin lies nearClipPlane ahead
  // along the forward axis.
  EXPECT_NEAR(glm::dot(centre.origin - cam->transform().position(), cam->transform().forward()), cam->nearClipPlane, 1e-3f);

  // A pixel's ray passes through the world points that project back to that pixel.
  const Vec2 pixels[] = {{0, 0}, {540, 960}, {100, 800}, {500, 30}};
  for (Vec2 px : pixels) {
    // A round trip: pixel to ray, 25 units along it, and back to a pixel. Corners are included
    // because errors in aspect or field of view show most there.
    Ray r = cam->screenPointToRay(px);
    Vec3 p = r.getPoint(25.0f);
    Vec3 s = cam->worldToScreenPoint(p);
    EXPECT_NEAR(s.x, px.x, 0.05f);
    EXPECT_NEAR(s.y, px.y, 0.05f);
  }
  // The bottom of the screen looks further down than the top: origin bottom-left.
  EXPECT_LT(cam->screenPointToRay(Vec2(270, 0)).direction.y, cam->screenPointToRay(Vec2(270, 960)).direction.y);
  EXPECT_LT(cam->screenPointToRay(Vec2(0, 480)).direction.x, 0.0f);
}

TEST_F(SceneFixture, MainCameraPrefersTheTaggedOne) {
  GameObject* other = eng.world().create("Other");
  auto* second = other->addComponent<Camera>();
  EXPECT_EQ(Camera::main(), cam);
  // A disabled camera does not count even when tagged, so the untagged one takes over; an inactive
  // object rules that one out as well.
  cam->setEnabled(false);
  EXPECT_EQ(Camera::main(), second);
  other->setActive(false);
  EXPECT_EQ(Camera::main(), nullptr);
}

TEST_F(SceneFixture, SkinnedVerticesFollowTheirBones) {
  GameObject* bird = eng.world().create("bird");
  GameObject* body = eng.world().create("body", bird);
  GameObject* wing = eng.world().create("wing", bird);
  wing->transform().setLocalPosition(Vec3(1, 0, 0));
  auto mesh = std::make_shared<Mesh>("gull");
  mesh->vertices = {{Vec3(0, 0, 0)}, {Vec3(1, 0, 0)}, {Vec3(2, 0, 0)}};
  // The tip at x = 2 follows the wing, while the first two vertices stay with the body.
  mesh->vertices[2].bone = 1;
  mesh->addTriangle(0, 1, 2);
  // Bind poses: mesh space into each bone's space as placed at bind time.
  mesh->bindPoses = {Mat4(1), glm::inverse(wing->transform().localToWorld())};
  mesh->recalculateBounds();
  auto* skin = bird->addComponent<SkinnedMeshRenderer>();
  skin->mesh = mesh;
  skin->bones = {&body->transform(), &wing->transform()};

  std::vector<Vertex> out;
  skin->skin(out);
  expectVec(out[2].position, Vec3(2, 0, 0));  // at bind pose nothing moves
  // Flap: the wing turns 90 degrees about its own z; its tip rises.
  wing->transform().setLocalEulerAngles(Vec3(0, 0, 90));
  skin->skin(out);
  expectVec(out[0].position, Vec3(0, 0, 0));
  // The tip's (1, 0, 0) in wing space turns to (0, 1, 0), and adding the wing's place at x = 1
  // gives (1, 1, 0).
  expectVec(out[2].position, Vec3(1, 1, 0));
  Bounds b = skin->bounds();
  expectVec(b.min, Vec3(0, 0, 0));
  // The bounds follow the posed vertices: x now ends at 1, where the bind pose reached 2.
  expectVec(b.max, Vec3(1, 1, 0));
  // The bird flies on: the bones' parent moves, the skin and its bounds go with it.
  bird->transform().setPosition(Vec3(0, 10, 50));
  // The skinned positions are in world space, so the bird's own move shows up in them directly.
  skin->skin(out);
  expectVec(out[0].position, Vec3(0, 10, 50));
  expectVec(out[2].position, Vec3(1, 11, 50));
  b = skin->bounds();
  expectVec(b.min, Vec3(0, 10, 50));
  expectVec(b.max, Vec3(1, 11, 50));
}

TEST(RenderSettingsTest, FogFactorPerMode) {
  struct Case { FogMode mode; float d, expected; };
  // Linear cases use the start and end distances that reset() restores. For the others, 0.02 x 50
  // = 1, and since 1 squared is still 1 both modes give exp(-1).
  const Case cases[] = {{FogMode::Linear, 10, 1}, {FogMode::Linear, 85, 0.5f}, {FogMode::Linear, 200, 0},
                        {FogMode::Exponential, 50, std::exp(-1.0f)}, {FogMode::ExponentialSquared, 50, std::exp(-1.0f)}};
  for (const auto& c : cases) {
    RenderSettings::reset();
    RenderSettings::fog = true;
    RenderSettings::fogMode = c.mode;
    RenderSettings::fogDensity = 0.02f;
    EXPECT_NEAR(RenderSettings::fogFactor(c.d), c.expected, 1e-4f);
  }
  RenderSettings::fog = false;
  // A factor of 1 leaves the surface colour untouched, whatever the distance.
  EXPECT_EQ(RenderSettings::fogFactor(1000), 1.0f);
  RenderSettings::reset();
}

// ---------------------------------------------------------------- particles

TEST_F(SceneFixture, ParticlesEmitAtTheirRateAndDieAfterTheirLifetime) {
  GameObject* o = eng.world().create("nitro");
  auto* ps = o->addComponent<ParticleSystem>();
  ps->rateOverTime = 30;
  ps->startLifetime = 0.5f;
  ps->maxParticles = 1000;
  EXPECT_FALSE(ps->isPlaying());
  eng.frame();  // start: play on awake
  EXPECT_TRUE(ps->isPlaying());
  // With the first frame this makes 60, or one second. That is twice the lifetime, so births and
  // deaths have balanced out.
  for (int i = 0; i < 59; ++i) eng.frame();
  // Steady state: rate x lifetime alive, give or take a frame's worth.
  EXPECT_NEAR(ps->particleCount(), 15, 1);
  for (int i = 0; i < ps->particleCount(); ++i) EXPECT_LE(ps->particle(i).age, 0.5f);
  ps->stop();
  EXPECT_FALSE(ps->isPlaying());
  // stop() ends emission but lets living particles run out. 31 frames are just over the
  // half-second lifetime, so even the youngest is gone.
  for (int i = 0; i < 31; ++i) eng.frame();
  EXPECT_EQ(ps->particleCount(), 0);
}

TEST_F(SceneFixture, ParticlesRespectCapDurationAndExplicitStop) {
  GameObject* o = eng.world().create("burst");
  auto* ps = o->addComponent<ParticleSystem>();
  ps->playOnAwake = false;
  ps->maxParticles = 5;
  // emit works without play() and cuts a burst to the free room under maxParticles.
  ps->emit(20);
  EXPECT_EQ(ps->particleCount(), 5);
  eng.frame();
  EXPECT_FALSE(ps->isPlaying());  // playOnAwake off

  ps->clear();
  ps->loop = false;
  ps->duration = 0.5f;
  ps->rateOverTime = 100;
  ps->maxParticles = 1000;
  ps->play();
  // Forty steps are about 0.67 s, past the 0.5 s duration; without looping the system stops by
  // itself.
  for (int i = 0; i < 40; ++i) ps->simulate(1.0f / 60.0f);
  EXPECT_FALSE(ps->isPlaying());
  // Particles move along the emitter's forward axis.
  o->transform().setEulerAngles(Vec3(0, 90, 0));
  ps->clear();
  // No spread, so the direction is exact: the quarter turn about y points forward along +x, and
  // 0.1 s of travel covers 0.5 units.
  ps->coneAngle = 0;
  ps->emit(1);
  ps->simulate(0.1f);
  expectVec(ps->particle(0).position, Vec3(0.5f, 0, 0), 1e-3f);
}

// ---------------------------------------------------------------- null backend

TEST_F(SceneFixture, NullBackendCountsBatchesCullsAndSkipsHidden) {
  auto boxMesh = meshes::box();
  auto red = std::make_shared<Material>("red", Vec4(1, 0, 0, 1));
  auto blue = std::make_shared<Material>("blue", Vec4(0, 0, 1, 1));
  auto glass = std::make_shared<Material>("glass", Vec4(1, 1, 1, 0.5f));
  glass->transparent = true;
  auto renderer = std::make_unique<NullRenderer>();
  // The engine takes ownership on the next line; this pointer stays usable as long as the engine
  // keeps the renderer.
  NullRenderer* nr = renderer.get();
  eng.setRenderer(std::move(renderer));

  // All share one mesh and one material, which is what allows them to be drawn as one group.
  for (int i = 0; i < 20; ++i) addRenderer("red", boxMesh, red, Vec3((i - 10) * 0.5f, 0, 20));
  for (int i = 0; i < 5; ++i) addRenderer("blue", boxMesh, blue, Vec3(i, 2, 20));
  eng.frame();
  EXPECT_EQ(nr->drawCallsLastFrame(), 2u);  // one instanced group per material

  // Transparent surfaces are drawn one by one, far to near.
  addRenderer("glass far", boxMesh, glass, Vec3(0, 0, 40));
  addRenderer("glass near", boxMesh, glass, Vec3(0, 0, 10));
  eng.frame();
  EXPECT_EQ(nr->drawCallsLastFrame(), 4u);
  ASSERT_EQ(nr->lastQueue().transparent.size(), 2u);
  const auto& q = nr->lastQueue();
  // Queue items refer to a range in the shared instance list; column 3 of the matrix is the
  // object's position.
  Vec3 firstPos(q.instances[q.transparent[0].firstInstance][3]);
  EXPECT_EQ(firstPos.z, 40.0f);

  // Behind the camera, disabled, or on an inactive object: not drawn.
  auto* behind = addRenderer("behind", boxMesh, std::make_shared<Material>("g"), Vec3(0, 0, -20));
  auto* off = addRenderer("off", boxMesh, std::make_shared<Material>("h"), Vec3(0, 0, 20));
  auto* gone = addRenderer("gone", boxMesh, std::make_shared<Material>("i"), Vec3(0, 0, 20));
  off->setEnabled(false);
  gone->gameObject().setActive(false);
  eng.frame();
  EXPECT_EQ(nr->drawCallsLastFrame(), 4u);
  // Only the one behind the camera counts as culled; the disabled and the inactive one are left
  // out before that test.
  EXPECT_EQ(nr->lastQueue().culled, 1u);
  behind->transform().setPosition(Vec3(0, 0, 30));
  off->setEnabled(true);
  eng.frame();
  // The moved and the re-enabled box add one draw each to the four; the inactive one still adds
  // none.
  EXPECT_EQ(nr->drawCallsLastFrame(), 6u);

  // One draw per sub-mesh of a merged mesh, with its own material.
  CombineInstance parts[] = {{boxMesh.get()}, {boxMesh.get(), -1, glm::translate(Mat4(1), Vec3(1, 0, 0))}};
  auto* merged = addRenderer("merged", combineMeshes(parts, false, true), std::make_shared<Material>("m0"), Vec3(0, -2, 20));
  // Materials pair with sub-meshes by index, so the second one belongs to the second box. Two
  // sub-meshes bring the count from 6 to 8.
  merged->materials.push_back(std::make_shared<Material>("m1"));
  eng.frame();
  EXPECT_EQ(nr->drawCallsLastFrame(), 8u);

  // No camera: nothing.
  cam->setEnabled(false);
  eng.frame();
  EXPECT_EQ(nr->drawCallsLastFrame(), 0u);
}

// ---------------------------------------------------------------- GL backend

class GlFixture : public testsupport::WithGlContext<SceneFixture> {
 public:
  void SetUp() override {
    // The skip returns before the base set-up has run, which is why TearDown makes the same check.
    if (!hasGl()) GTEST_SKIP() << noGlReason();
    SceneFixture::SetUp();
    std::string why;
    auto r = GlRenderer::create(&why);
    ASSERT_TRUE(r) << why;
    // Kept for reading draw counts; the engine owns the renderer from the next line on.
    gl = r.get();
    eng.setRenderer(std::move(r));
    cam->backgroundColor = Vec4(0, 0, 0, 1);
  }
  void TearDown() override {
    if (!hasGl()) return;
    SceneFixture::TearDown();
  }
  // The drawn frame's pixel at x, y (origin bottom-left, as the camera's screen points).
  Vec4 pixelAt(Vec2 p) {
    // Points off the screen are clamped to the nearest edge pixel, so the read stays inside the
    // frame.
    int x = std::clamp(static_cast<int>(p.x), 0, kWidth - 1), y = std::clamp(static_cast<int>(p.y), 0, kHeight - 1);
    // Read back once per drawn frame and kept, so several lookups share one transfer.
    if (frame_.empty()) frame_ = testsupport::readFrame(kWidth, kHeight);
    const uint8_t* px = frame_.fromBottom(x, y);
    return Vec4(px[0], px[1], px[2], px[3]) / 255.0f;
  }
  // Drops the kept picture first; otherwise pixelAt would go on answering from the previous frame.
  // The assertion ends only this helper, not the calling test.
  void draw() {
    frame_ = {};
    eng.frame();
    ASSERT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
  }
  // Depth is dropped, so this gives whatever surface is in front at that point. Tests therefore
  // aim at the visible front face.
  Vec4 pixelOf(const Vec3& world) { return pixelAt(Vec2(cam->worldToScreenPoint(world))); }
  // Alpha is not compared.
  static void expectColor(const Vec4& got, const Vec4& want, float eps = 0.02f) {
    EXPECT_NEAR(got.r, want.r, eps);
    EXPECT_NEAR(got.g, want.g, eps);
    EXPECT_NEAR(got.b, want.b, eps);
  }

  GlRenderer* gl = nullptr;
  testsupport::Frame frame_;
};

// Without lighting the drawn colour equals the material's colour, so tests can compare it
// directly.
std::shared_ptr<Material> unlit(const Vec4& c) {
  auto m = std::make_shared<Material>("unlit", c);
  m->lit = false;
  return m;
}

TEST_F(GlFixture, ScreenshotShowsTheBoxesWhereTheCameraPutsThem) {
  cam->transform().setPosition(Vec3(0, 3, -6));
  cam->transform().setEulerAngles(Vec3(20, 0, 0));
  cam->backgroundColor = Vec4(0.2f, 0.3f, 0.4f, 1);
  struct Box { Vec3 pos; Vec4 color; };
  const Box boxes[] = {{Vec3(-2, 0, 6), Vec4(1, 0, 0, 1)}, {Vec3(2, 0, 6), Vec4(0, 1, 0, 1)},
                       {Vec3(0, 3, 10), Vec4(0, 0, 1, 1)}, {Vec3(0, -1, 3), Vec4(1, 1, 0, 1)}};
  // The boxes are 1.5 wide, so the projected centre of each falls well within its own faces.
  for (auto& b : boxes) addRenderer("box", meshes::box(Vec3(1.5f)), unlit(b.color), b.pos);
  draw();
  for (auto& b : boxes) {
    SCOPED_TRACE(::testing::Message() << "box at z " << b.pos.z);
    expectColor(pixelOf(b.pos), b.color);
  }
  // Near the top left corner, clear of every box, so the background shows.
  expectColor(pixelAt(Vec2(5, 535)), Vec4(0.2f, 0.3f, 0.4f, 1));

  // The PNG holds the same picture, top row first.
  auto path = (std::filesystem::temp_directory_path() / "highway_render_test.png").string();
  std::string why;
  ASSERT_TRUE(saveScreenshot(path, &why)) << why;  // the context's own size
  int w = 0, h = 0, n = 0;
  // Asks for four channels whatever the file holds, which the x 4 in the pixel offset relies on.
  unsigned char* img = stbi_load(path.c_str(), &w, &h, &n, 4);
  ASSERT_NE(img, nullptr);
  EXPECT_EQ(w, 960);
  EXPECT_EQ(h, 540);
  bool anyNonBackground = false;
  for (auto& b : boxes) {
    Vec3 s = cam->worldToScreenPoint(b.pos);
    // Image rows count from the top and screen points from the bottom: a screen y of 100 is row
    // 540 - 1 - 100 = 439.
    int x = static_cast<int>(s.x), row = h - 1 - static_cast<int>(s.y);
    const unsigned char* p = img + (static_cast<size_t>(row) * w + x) * 4;
    EXPECT_NEAR(p[0] / 255.0f, b.color.r, 0.02f);
    EXPECT_NEAR(p[1] / 255.0f, b.color.g, 0.02f);
    EXPECT_NEAR(p[2] / 255.0f, b.color.b, 0.02f);
    anyNonBackground = true;
  }
  EXPECT_TRUE(anyNonBackground);
  stbi_image_free(img);
  std::filesystem::remove(path);
  // A path that cannot be opened must give false and a reason.
  EXPECT_FALSE(saveScreenshot("/nonexistent-dir/x.png", 540, 960, &why));
  EXPECT_NE(why.find("cannot write"), std::string::npos);
}

TEST_F(GlFixture, LightingShowsFrontFacesAndAmbientFillsShade) {
  RenderSettings::ambientLight = Vec4(0.2f, 0.2f, 0.2f, 1);
  GameObject* sun = eng.world().create("sun");
  auto* light = sun->addComponent<Light>();
  light->color = Vec4(1);
  light->intensity = 0.8f;
  sun->transform().setEulerAngles(Vec3(0, 0, 0));  // shines along +z: onto faces looking at the camera
  auto grey = std::make_shared<Material>("grey", Vec4(0.5f, 0.5f, 0.5f, 1));
  addRenderer("lit", meshes::box(Vec3(2)), grey, Vec3(0, 0, 8));
  draw();
  // The front face (normal -z) gets ambient + full light: 0.5 x (0.2 + 0.8).
  expectColor(pixelOf(Vec3(0, 0, 7)), Vec4(0.5f, 0.5f, 0.5f, 1));
  // Turned away from the light: ambient only.
  sun->transform().setEulerAngles(Vec3(0, 180, 0));
  draw();
  // 0.5 x 0.2 of ambient leaves 0.1.
  expectColor(pixelOf(Vec3(0, 0, 7)), Vec4(0.1f, 0.1f, 0.1f, 1));
}

TEST_F(GlFixture, FogHidesFarSurfacesAndEmissionGlows) {
  // The front face is at z = 190, well past the fog's end at 100, so nothing but fog colour should
  // remain.
  addRenderer("far", meshes::box(Vec3(20)), unlit(Vec4(1, 0, 0, 1)), Vec3(0, 0, 200));
  auto lamp = std::make_shared<Material>("lamp", Vec4(0, 0, 0, 1));
  lamp->emission = Vec3(1, 0.9f, 0.5f);
  // With a black base colour, no ambient and no light, the lamp's whole colour has to come from
  // its emission.
  RenderSettings::ambientLight = Vec4(0);
  addRenderer("lamp", meshes::box(Vec3(1)), lamp, Vec3(0, -2, 10));
  RenderSettings::fog = true;
  RenderSettings::fogColor = Vec4(0.8f, 0.8f, 0.9f, 1);
  RenderSettings::fogStartDistance = 10;
  RenderSettings::fogEndDistance = 100;
  draw();
  expectColor(pixelOf(Vec3(0, 0, 190)), Vec4(0.8f, 0.8f, 0.9f, 1));
  // The lamp's front face at 9.5 lies before the fog's start at 10, so its colour arrives
  // unchanged.
  expectColor(pixelOf(Vec3(0, -2, 9.5f)), Vec4(1, 0.9f, 0.5f, 1));
  RenderSettings::fog = false;
  draw();
  expectColor(pixelOf(Vec3(0, 0, 190)), Vec4(1, 0, 0, 1));
}

TEST_F(GlFixture, TextureOffsetScrollsTheImage) {
  // Left half red, right half green; point filtered so the halves stay crisp.
  auto tex = std::make_shared<Texture>(2, 1, std::vector<uint8_t>{255, 0, 0, 255, 0, 255, 0, 255});
  tex->filter = Texture::Filter::Point;
  tex->mipmaps = false;
  auto mat = unlit(Vec4(1));
  mat->mainTexture = tex;
  addRenderer("sky", meshes::quad(4, 4), mat, Vec3(0, 0, 10));
  draw();
  Vec3 left(-1, 0, 10), right(1, 0, 10);
  expectColor(pixelOf(left), Vec4(1, 0, 0, 1));
  expectColor(pixelOf(right), Vec4(0, 1, 0, 1));
  // Half an image further along: the left point moves from u = 0.25 to 0.75, which is green, and
  // the right one from 0.75 to 1.25, which wraps round to red.
  mat->mainTextureOffset = Vec2(0.5f, 0);
  draw();
  expectColor(pixelOf(left), Vec4(0, 1, 0, 1));
  expectColor(pixelOf(right), Vec4(1, 0, 0, 1));
}

TEST_F(GlFixture, InstancedGroupsAndTransparencyDrawAsCounted) {
  auto boxMesh = meshes::box(Vec3(0.5f));
  auto white = unlit(Vec4(1));
  // A 10 by 10 grid of half-unit boxes one unit apart. Centres fall on halves, so x = 0, y = 0
  // lies in a gap.
  for (int i = 0; i < 100; ++i) addRenderer("b", boxMesh, white, Vec3((i % 10) - 4.5f, (i / 10) - 4.5f, 20));
  auto glass = unlit(Vec4(0, 0, 1, 0.5f));
  glass->transparent = true;
  addRenderer("glass", meshes::quad(2, 2), glass, Vec3(0.5f, 0.5f, 10));
  draw();
  // One instanced group for the hundred boxes and one draw for the glass.
  EXPECT_EQ(gl->drawCallsLastFrame(), 2u);
  // Blue at half alpha over white.
  expectColor(pixelOf(Vec3(0.5f, 0.5f, 20)), Vec4(0.5f, 0.5f, 1.0f, 1));
  // Over the black background only.
  Vec3 gap = Vec3(0.0f, 0.0f, 20);  // between boxes
  expectColor(pixelOf(gap), Vec4(0, 0, 0.5f, 1));

  // Both backends have to agree on the count for the same scene, so that the tests without GL say
  // something about real drawing.
  NullRenderer null;
  null.drawFrame(eng.world(), 540, 960);
  EXPECT_EQ(null.drawCallsLastFrame(), gl->drawCallsLastFrame());
}

TEST_F(GlFixture, ParticlesAndSkinnedMeshesAreDrawn) {
  GameObject* o = eng.world().create("glow");
  o->transform().setPosition(Vec3(0, 2, 10));
  auto* ps = o->addComponent<ParticleSystem>();
  ps->playOnAwake = false;
  // No speed and no fading keep the dot at the emitter in full colour, although the drawn frame
  // also advances time.
  ps->startSpeed = 0;
  ps->startSize = 2;
  ps->startColor = Vec4(1, 0.5f, 0, 1);
  ps->endAlpha = 1;
  ps->emit(1);

  GameObject* bird = eng.world().create("bird");
  GameObject* boneA = eng.world().create("a", bird);
  GameObject* boneB = eng.world().create("b", bird);
  auto cube = meshes::box(Vec3(1));
  // The two cubes coincide in the mesh and differ only in their bone, so they come apart only if
  // skinning works.
  CombineInstance parts[] = {{cube.get(), -1, Mat4(1), 0}, {cube.get(), -1, Mat4(1), 1}};
  auto mesh = combineMeshes(parts, true, false, "gulls");
  mesh->bindPoses = {Mat4(1), Mat4(1)};
  auto* skin = bird->addComponent<SkinnedMeshRenderer>();
  skin->mesh = mesh;
  skin->materials = {unlit(Vec4(0, 1, 1, 1))};
  skin->bones = {&boneA->transform(), &boneB->transform()};
  boneA->transform().setPosition(Vec3(-2, -2, 10));
  boneB->transform().setPosition(Vec3(2, -2, 10));
  draw();
  EXPECT_EQ(gl->drawCallsLastFrame(), 2u);
  // Additive soft dot over black: brightest in the middle.
  Vec4 c = pixelOf(Vec3(0, 2, 10));
  EXPECT_GT(c.r, 0.8f);
  // The start colour has half as much green as red, and the soft edge scales both alike.
  EXPECT_NEAR(c.g, 0.5f * c.r, 0.05f);
  expectColor(pixelOf(Vec3(-2, -2, 9.5f)), Vec4(0, 1, 1, 1));
  expectColor(pixelOf(Vec3(2, -2, 9.5f)), Vec4(0, 1, 1, 1));
  // Only a bone moves and the mesh is not marked dirty, so the renderer has to skin again for each
  // frame.
  boneB->transform().setPosition(Vec3(2, -5, 10));
  draw();
  expectColor(pixelOf(Vec3(2, -2, 9.5f)), Vec4(0, 0, 0, 1));
  expectColor(pixelOf(Vec3(2, -5, 9.5f)), Vec4(0, 1, 1, 1));
}

TEST_F(GlFixture, EditedMeshIsUploadedAgainAndBadMeshIsSkipped) {
  auto mesh = meshes::box(Vec3(1));
  addRenderer("m", mesh, unlit(Vec4(1, 1, 1, 1)), Vec3(0, 0, 10));
  draw();
  expectColor(pixelOf(Vec3(0, 0, 9.5f)), Vec4(1, 1, 1, 1));
  // The material is white, so the vertex colour alone decides what is seen. markDirty is what
  // tells the renderer to upload the edit.
  for (auto& v : mesh->vertices) v.color = Vec4(1, 0, 1, 1);
  mesh->markDirty();
  draw();
  expectColor(pixelOf(Vec3(0, 0, 9.5f)), Vec4(1, 0, 1, 1));
  mesh->indices.push_back(9999);
  mesh->indices.push_back(0);
  mesh->indices.push_back(1);
  // The sub-mesh has to grow as well, or the added triangle would lie outside its range. One bad
  // index keeps the whole mesh from being drawn, not just that triangle.
  mesh->subMeshes.back().indexCount += 3;
  mesh->markDirty();
  draw();  // no crash, no GL error, nothing drawn
  expectColor(pixelOf(Vec3(0, 0, 9.5f)), Vec4(0, 0, 0, 1));
}

TEST(GlRendererTest, CreateWithoutAContextReportsWhy) {
  // Another test in the same process may have left a context current, and then this case cannot be
  // set up.
  if (SDL_GL_GetCurrentContext()) GTEST_SKIP() << "a context is current";
  std::string why;
  EXPECT_EQ(GlRenderer::create(&why), nullptr);
  EXPECT_NE(why.find("no current OpenGL context"), std::string::npos);
  EXPECT_FALSE(saveScreenshot("/tmp/x.png", 10, 10, &why));
}

// ---------------------------------------------------------------- desktop platform

// The desktop sleeps as usual until the game keeps it awake, and sleeps again once the
// game's window is gone.
TEST(DesktopPlatformTest, TheScreenSaverIsHeldOffOnlyWhileTheGameAsks) {
  // SDL reads this variable itself, and it would override the state expected below.
  if (SDL_getenv("SDL_VIDEO_ALLOW_SCREENSAVER")) GTEST_SKIP() << "the environment decides the screen saver";
  std::string why;
  DesktopOptions o;
  o.hidden = true;
  auto p = DesktopPlatform::create(o, &why);
  if (!p) GTEST_SKIP() << "no window: " << why;
  // A reference of the test's own keeps SDL video up after the platform is gone.
  ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0);
  EXPECT_TRUE(SDL_IsScreenSaverEnabled());
  p->setKeepScreenOn(true);
  EXPECT_TRUE(p->keepsScreenOn());
  EXPECT_FALSE(SDL_IsScreenSaverEnabled());
  p->setKeepScreenOn(false);
  EXPECT_TRUE(SDL_IsScreenSaverEnabled());
  p->setKeepScreenOn(true);
  // Destroyed while still holding the screen saver off, so the destructor must let it go. The
  // extra reference keeps the SDL query below meaningful.
  p.reset();
  EXPECT_TRUE(SDL_IsScreenSaverEnabled());
  // Balances the SDL_InitSubSystem call above.
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

TEST(DesktopPlatformTest, EventsBecomeInput) {
  std::string why;
  DesktopOptions o;
  o.hidden = true;
  o.vsync = false;
  auto p = DesktopPlatform::create(o, &why);
  if (!p) GTEST_SKIP() << "no window: " << why;
  InputState in;
  bool quit = false;
  // Opening a window queues events of its own, such as focus changes, which would mix with those
  // pushed below.
  p->pollEvents(in, quit);  // drain start-up events
  ASSERT_GT(p->width(), 0);
  int w = p->width(), h = p->height();

  // SDL copies the event into its queue, so e can be cleared and reused at once.
  auto push = [](SDL_Event e) { SDL_PushEvent(&e); };
  SDL_Event e{};
  e.type = SDL_MOUSEBUTTONDOWN;
  e.button.button = SDL_BUTTON_LEFT;
  e.button.x = 10;
  e.button.y = 20;
  e.button.windowID = SDL_GetWindowID(p->window());
  push(e);
  e = {};
  e.type = SDL_KEYDOWN;
  e.key.keysym.scancode = SDL_SCANCODE_LEFT;
  push(e);
  // Starts a new input frame before polling, so the phase and key-down results belong to the
  // events just pushed.
  in.beginFrame();
  p->pollEvents(in, quit);
  // The left mouse button stands in for a finger and arrives as touch 0.
  ASSERT_EQ(in.touchCount, 1);
  EXPECT_EQ(in.touches[0].id, 0);
  EXPECT_EQ(in.touches[0].phase, TouchPhase::Began);
  int ww = 0, wh = 0;
  SDL_GetWindowSize(p->window(), &ww, &wh);
  // Bottom-left origin in drawable pixels.
  EXPECT_NEAR(in.touches[0].position.x, 10.0f * w / ww, 0.01f);
  // SDL counts y from the top, so 20 down becomes wh - 20 up before scaling.
  EXPECT_NEAR(in.touches[0].position.y, (wh - 20.0f) * h / wh, 0.01f);
  EXPECT_TRUE(in.keyDown(Key::Left));
  EXPECT_EQ(in.screenWidth, w);

  e = {};
  e.type = SDL_WINDOWEVENT;
  e.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
  e.window.windowID = SDL_GetWindowID(p->window());
  push(e);
  in.beginFrame();
  p->pollEvents(in, quit);
  EXPECT_FALSE(in.focused);
  EXPECT_EQ(in.touches[0].phase, TouchPhase::Ended);  // the held finger is let go
  // Losing focus must not be taken for a request to quit.
  EXPECT_FALSE(quit);

  e = {};
  e.type = SDL_QUIT;
  push(e);
  in.beginFrame();
  p->pollEvents(in, quit);
  EXPECT_TRUE(quit);
  EXPECT_FALSE(p->rumble(1.0f, 100));  // no controller here
  EXPECT_GT(p->frameSeconds(), 0.0);
}

}  // namespace
}  // namespace engine
