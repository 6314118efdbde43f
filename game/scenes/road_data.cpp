/*
 * Assembles the drivable scene as two object trees under one parent: the road tree with open road,
 * tunnel, edge volumes, pickups and controller, and the scenery tree with sky, sea, coast and
 * gulls. Meshes come from one cache that lives as long as the process, while materials are made
 * afresh for each buildRoad call and shared among the objects of that call. Within a tree, objects
 * are created first and the components that steer them are mostly attached afterwards. The caller
 * gets plain pointers to the main pieces in RoadObjects.
 */
#include "game/scenes/road_data.h"

#include <memory>
#include <string>
#include <vector>

#include "engine/anim/animation.h"
#include "engine/physics/box_collider.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/skinned_mesh_renderer.h"
#include "engine/scene/game_object.h"
#include "engine/scene/world.h"
#include "game/art/road_meshes.h"
#include "game/art/road_scenery.h"
#include "game/road/road.h"
#include "game/road/road_controller.h"
#include "game/road/scenery.h"
#include "game/scenes/pickup_data.h"

using engine::GameObject;
using engine::Material;
using engine::Mesh;
using engine::MeshRenderer;
using engine::Vec3;
using engine::World;

namespace scenes {

namespace {

// The road's models are the same in every race: built once per process.
struct RoadMeshes {
  // Indexed by the same part number as Road's name tables. buildRoad loops to Road::kPartCount
  // over these four slots, so raising that count needs more slots here and more models in
  // meshes().
  std::shared_ptr<Mesh> seaRoad[4];
  std::shared_ptr<Mesh> tunnel[4];
  std::shared_ptr<Mesh> rukou, chukou, depth, sky, sea, mountains, gull;
  std::shared_ptr<Mesh> islands[4];
};
// The function-local static is filled on the first call, and later calls return the same set. Each
// road built shares these meshes, so altering one in place would show wherever it is drawn.
const RoadMeshes& meshes() {
  static const RoadMeshes m = [] {
    RoadMeshes r;
    for (int i = 0; i < 4; ++i) {
      r.seaRoad[i] = art::road::seaRoadPart(i);
      r.tunnel[i] = art::road::tunnelPart(i);
    }
    r.rukou = art::road::tunnelEntrance();
    r.chukou = art::road::tunnelExit();
    r.depth = art::road::tunnelDepth();
    r.sky = art::road::skyDome(880.0f, -60.0f, 420.0f, 3.0f);
    r.sea = art::road::seaSurface();
    r.mountains = art::road::farMountains(5u);
    // Each island gets its own first argument, 20 to 23, and the other two grow with the index: 30
    // and 18 for the first, 66 and 36 for the last.
    for (int i = 0; i < 4; ++i) r.islands[i] = art::road::island(20u + static_cast<unsigned>(i), 30.0f + 12.0f * i, 18.0f + 6.0f * i);
    r.gull = art::road::seagull();
    return r;
  }();
  return m;
}

// Both arguments are taken by value and moved in, so a caller can pass a cached mesh and keep its
// own reference. The order of the materials is passed on unchanged.
MeshRenderer* draw(GameObject* o, std::shared_ptr<Mesh> mesh, std::vector<std::shared_ptr<Material>> mats) {
  auto* r = o->addComponent<MeshRenderer>();
  r->mesh = std::move(mesh);
  r->materials = std::move(mats);
  return r;
}

// Spans x0 to x1 in either order, since the centre is their mean and the width their absolute
// difference: 5 and 6 give a box 1 wide centred on 5.5. With a height of 4 about y = 1 it reaches
// from -1 to 3, below and above the road's surface.
void edgeVolume(World& w, GameObject* parent, const char* name, const char* tag, float x0, float x1, bool trigger) {
  GameObject* o = w.create(name, parent);
  o->tag = tag;
  o->layer = kRoadSideLayer;
  o->transform().setLocalPosition(Vec3((x0 + x1) * 0.5f, 1.0f, kRoadSideCenterZ));
  auto* box = o->addComponent<engine::BoxCollider>();
  box->setSize(Vec3(std::abs(x1 - x0), 4.0f, 2.0f * kRoadSideHalfLength));
  box->setTrigger(trigger);
}

// The seagulls' wing beat: both wings about the body's length axis, mirrored.
std::shared_ptr<engine::AnimationClip> flapClip() {
  auto clip = std::make_shared<engine::AnimationClip>();
  clip->name = "Seagull_Flap";
  clip->length = 0.8f;
  clip->wrap = engine::WrapMode::Loop;
  engine::Curve beat;
  // The first and last keys hold the same angle, so the loop closes without a jump. Positive
  // degrees raise both wings; the stroke down takes 0.35 s and the one up 0.45 s.
  beat.addKey(0.0f, 38.0f);
  beat.addKey(0.35f, -28.0f);
  beat.addKey(0.8f, 38.0f);
  // The wings are each gull's first two children, left then right (seagulls() below):
  // taken by index, since the clip runs on seven gulls every frame.
  for (size_t wing : {size_t{0}, size_t{1}}) {
    const float sign = wing == 0 ? -1.0f : 1.0f;
    // The index and sign are captured by value because both are gone once the loop ends. The
    // wing's whole local rotation is replaced on each call, so any other turn given to a wing
    // would be lost.
    clip->tracks.push_back({beat, [wing, sign](GameObject& gull, float deg) {
                              const auto& kids = gull.children();
                              if (wing < kids.size())
                                kids[wing]->transform().setLocalRotation(glm::angleAxis(sign * deg * engine::kDeg2Rad, Vec3(0, 0, 1)));
                            }});
  }
  return clip;
}

void seagulls(World& w, GameObject* parent, const art::road::RoadMaterials& mats) {
  // The flock circles over the sea beside the road; the turning pivot carries it round.
  GameObject* pivot = w.create("Seagulls", parent);
  pivot->transform().setLocalPosition(Vec3(-38.0f, 16.0f, 75.0f));
  pivot->addComponent<RotateAround>();
  GameObject* flock = w.create("Flock", pivot);
  flock->addComponent<BirdCombine>();
  // One clip serves all the gulls, in later races too; what differs per bird is kept on its own
  // Animation.
  static const std::shared_ptr<const engine::AnimationClip> clip = flapClip();
  constexpr int kGulls = 7;
  for (int i = 0; i < kGulls; ++i) {
    const float a = 2.0f * engine::kPi * static_cast<float>(i) / kGulls;
    // The radius cycles through 9, 13 and 17 while the angle steps by a seventh of a circle and
    // the height alternates between 0 and 1.5. Gull 4, for example, sits at radius 13 and height
    // 0.
    const float r = 9.0f + 4.0f * static_cast<float>(i % 3);
    GameObject* gull = w.create("Gull_" + std::to_string(i), flock);
    gull->transform().setLocalPosition(Vec3(std::cos(a) * r, 1.5f * static_cast<float>(i % 2), std::sin(a) * r));
    // Heading along the circle the pivot turns them round, banking into the turn.
    gull->transform().setLocalRotation(glm::angleAxis(-a, Vec3(0, 1, 0)) * glm::angleAxis(0.35f, Vec3(0, 0, 1)));
    gull->transform().setLocalScale(Vec3(1.6f));
    GameObject* wl = w.create("WingL", gull);
    wl->transform().setLocalPosition(Vec3(-art::road::kGullHinge, 0, 0));
    GameObject* wr = w.create("WingR", gull);
    wr->transform().setLocalPosition(Vec3(art::road::kGullHinge, 0, 0));
    auto* anim = gull->addComponent<engine::Animation>();
    anim->addClip(clip);
    anim->setDefaultClip(clip->name);
    anim->playAutomatically = true;
    // Speeds run from 0.8 to 1.22, so a beat lasts between about 1 s and 0.66 s and the birds
    // drift out of step.
    anim->setSpeed(clip->name, 0.8f + 0.07f * static_cast<float>(i));

    // The skin sits beside the bird, not below it: merging destroys it, the bones stay.
    GameObject* skin = w.create("Gull_" + std::to_string(i) + "_Skin", flock);
    auto* smr = skin->addComponent<engine::SkinnedMeshRenderer>();
    smr->mesh = meshes().gull;
    smr->materials = {mats.gull};
    // Body, left wing, right wing: the order must match the bone indices in the gull mesh's skin
    // weights. These are addresses of live transforms, so the gulls have to outlast the skin's use
    // of them.
    smr->bones = {&gull->transform(), &wl->transform(), &wr->transform()};
  }
}

void farCoast(World& w, GameObject* parent, const art::road::RoadMaterials& mats) {
  GameObject* coast = w.create("FarCoast", parent);
  GameObject* mountains = w.create("Mountains", coast);
  draw(mountains, meshes().mountains, {mats.land});
  // All four lie at negative x, the same side as the flock.
  const Vec3 islandAt[4] = {{-180.0f, 0, 260.0f}, {-320.0f, 0, 520.0f}, {-520.0f, 0, 330.0f}, {-260.0f, 0, 800.0f}};
  for (int i = 0; i < 4; ++i) {
    GameObject* o = w.create("Island_" + std::to_string(i + 1), coast);
    o->transform().setLocalPosition(islandAt[i]);
    draw(o, meshes().islands[i], {i % 2 ? mats.rock : mats.land});
  }
  coast->addComponent<CombineSceneModel>();
}

}  // namespace

// The road recycles its parts by the length the models are built to.
static_assert(Road::kPartLength == art::road::kPartLength);

// On each side a trigger strip covers the shoulder and a solid wall 1 unit thick starts exactly
// where it ends, so something drifting outwards meets the trigger before the wall.
GameObject* buildRoadSides(World& w, GameObject* parent) {
  GameObject* sides = w.create("RoadSides", parent);
  using art::road::kPavedHalfWidth;
  using art::road::kShoulderHalfWidth;
  edgeVolume(w, sides, "LimitSide_L", "LimitSide", -kShoulderHalfWidth, -kPavedHalfWidth, true);
  edgeVolume(w, sides, "LimitSide_R", "LimitSide", kPavedHalfWidth, kShoulderHalfWidth, true);
  edgeVolume(w, sides, "Side_L", "Side", -kShoulderHalfWidth - 1.0f, -kShoulderHalfWidth, false);
  edgeVolume(w, sides, "Side_R", "Side", kShoulderHalfWidth, kShoulderHalfWidth + 1.0f, false);
  return sides;
}

RoadObjects buildRoad(World& w, GameObject* parent) {
  RoadObjects out;
  const auto& m = meshes();
  const art::road::RoadMaterials mats = art::road::makeRoadMaterials();

  GameObject* root = w.create("RoadController", parent);
  out.controllerObject = root;

  // The open road.
  GameObject* roadObj = w.create("Road", root);
  // The index picks the name, the mesh and the place together, so part i keeps its model and
  // stands i part lengths beyond z = 50.
  for (int i = 0; i < Road::kPartCount; ++i) {
    GameObject* part = w.create(Road::kRoadPartNames[i], roadObj);
    part->transform().setLocalPosition(Vec3(0, 0, 50.0f + Road::kPartLength * i));
    draw(part, m.seaRoad[i], {mats.road});
  }
  out.road = roadObj->addComponent<Road>();

  // The tunnel, built active so that it has started before the first run hides it.
  GameObject* tunnelObj = w.create("Tunnel", root);
  // Laid out like the open road but starting at z = 1000, 950 units further on.
  for (int i = 0; i < Road::kPartCount; ++i) {
    GameObject* part = w.create(Road::kTunnelPartNames[i], tunnelObj);
    part->transform().setLocalPosition(Vec3(0, 0, 1000.0f + Road::kPartLength * i));
    draw(part, m.tunnel[i], {mats.tunnel, mats.lamp, mats.land, mats.road});
  }
  GameObject* rukou = w.create("RuKou", tunnelObj);
  draw(rukou, m.rukou, {mats.tunnel, mats.lamp, mats.land, mats.road});
  // Entrance, exit and depth cap start hidden, which leaves just the repeating tunnel parts active
  // under the tunnel object.
  rukou->setActive(false);
  GameObject* chukou = w.create("ChuKou", tunnelObj);
  draw(chukou, m.chukou, {mats.tunnel, mats.lamp, mats.land, mats.road});
  chukou->setActive(false);
  GameObject* depth = w.create("TunnelDepth", tunnelObj);
  draw(depth, m.depth, {mats.depth});
  depth->setActive(false);
  out.tunnel = tunnelObj->addComponent<Tunnel>();
  tunnelObj->addComponent<TunnelEndCap>()->cap = depth;

  // The edges of the road, standing beside the car.
  buildRoadSides(w, root);

  // By the time pickups and events are built, the root they are given already carries the
  // controller with its materials set.
  out.controller = root->addComponent<RoadController>();
  out.controller->roadMats = mats.roadMats();
  buildRoadPickupsAndEvents(w, *root);

  // The world around the road.
  GameObject* scenery = w.create("Scenery", parent);
  // Scenery hangs from the parent rather than from the controller's object, so moving or hiding
  // the road tree leaves sky, sea, coast and gulls as they are.
  out.scenery = scenery;
  GameObject* sky = w.create("Sky", scenery);
  draw(sky, m.sky, {mats.sky});
  sky->addComponent<skyRotate>();
  GameObject* sea = w.create("Sea", scenery);
  draw(sea, m.sea, {mats.sea});
  farCoast(w, scenery, mats);
  seagulls(w, scenery, mats);
  return out;
}

}  // namespace scenes
