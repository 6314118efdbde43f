/*
 * Builds the traffic vehicles as vertex-coloured meshes, one table row per style.
 * buildTrafficModel looks up the row and its kind's size, then lets buildCar or buildBig append
 * boxes, cabins and tanks to the body mesh. Those return a RearLamps, from which the tail lenses,
 * brake glows and indicators are placed so that they line up on any body. Throughout, x runs
 * across, y up from the road and +z forward, with hw and hl as half width and half length.
 * Materials are shared between the models, so a vehicle's colours live in its vertices.
 */
#include "game/art/traffic_cars.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>

#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_builders.h"
#include "engine/render/mesh_renderer.h"
#include "engine/scene/game_object.h"
#include "engine/scene/world.h"

using engine::GameObject;
using engine::Material;
using engine::Mesh;
using engine::Vec3;
using engine::Vec4;
using engine::meshes::MeshBuilder;

namespace {

using K = TrafficKind;

// Maps 0..255 channels to 0..1 with full alpha: rgb(255, 165, 20) becomes about (1.0, 0.647,
// 0.078, 1.0).
Vec4 rgb(int r, int g, int b) { return Vec4(r / 255.0f, g / 255.0f, b / 255.0f, 1.0f); }

const Vec4 kGlass = rgb(40, 58, 80);
const Vec4 kTrim = rgb(34, 34, 38);
const Vec4 kTyre = rgb(22, 22, 24);
const Vec4 kWhite = rgb(240, 240, 244);
// Darker than kStop, so the brake glow stands out when it is shown over the tail lamp.
const Vec4 kTailDim = rgb(205, 28, 22);
const Vec4 kHeadLamp = rgb(255, 250, 225);
const Vec4 kPlate = rgb(235, 225, 140);
const Vec4 kStop = rgb(255, 40, 30);
const Vec4 kAmber = rgb(255, 165, 20);
const Vec4 kRed = rgb(215, 30, 30);
const Vec4 kBlue = rgb(30, 80, 230);

// Style order: the 12 small cars, the 12 middle ones, the 10 big ones.
const std::array<TrafficModelInfo, kTrafficModels> kModels{{
    {K::Hatchback, 0, rgb(214, 48, 44), "hatchback"},
    {K::Hatchback, 0, rgb(242, 196, 40), "hatchback"},
    {K::Hatchback, 0, rgb(40, 170, 165), "hatchback"},
    {K::Hatchback, 0, rgb(236, 236, 232), "hatchback"},
    {K::Sedan, 0, rgb(44, 92, 196), "sedan"},
    {K::Sedan, 0, rgb(176, 180, 186), "sedan"},
    {K::Sedan, 0, rgb(36, 38, 44), "sedan"},
    {K::Sedan, 0, rgb(46, 128, 70), "sedan"},
    {K::Taxi, 0, rgb(250, 200, 20), "taxi"},
    {K::Coupe, 0, rgb(244, 120, 30), "coupe"},
    {K::Coupe, 0, rgb(128, 54, 170), "coupe"},
    {K::Sedan, 0, rgb(150, 30, 48), "sedan"},
    {K::Police, 1, rgb(245, 245, 248), "police"},
    {K::Suv, 1, rgb(96, 100, 106), "suv"},
    {K::Suv, 1, rgb(120, 26, 30), "suv"},
    {K::Suv, 1, rgb(214, 196, 160), "suv"},
    {K::Suv, 1, rgb(30, 44, 90), "suv"},
    {K::Van, 1, rgb(232, 232, 236), "van"},
    {K::Van, 1, rgb(60, 120, 200), "van"},
    {K::Minibus, 1, rgb(250, 210, 60), "minibus"},
    {K::Pickup, 1, rgb(190, 40, 36), "pickup"},
    {K::Pickup, 1, rgb(50, 88, 56), "pickup"},
    {K::Pickup, 1, rgb(70, 110, 170), "pickup"},
    {K::Ambulance, 1, rgb(250, 250, 250), "ambulance"},
    {K::Bus, 2, rgb(210, 44, 40), "bus"},
    {K::Bus, 2, rgb(40, 104, 200), "bus"},
    {K::Bus, 2, rgb(60, 160, 90), "bus"},
    {K::Coach, 2, rgb(236, 238, 242), "coach"},
    {K::BoxTruck, 2, rgb(238, 238, 238), "truck"},
    {K::BoxTruck, 2, rgb(240, 130, 30), "truck"},
    {K::BoxTruck, 2, rgb(40, 70, 150), "truck"},
    {K::Tanker, 2, rgb(196, 200, 206), "tanker"},
    {K::Flatbed, 2, rgb(60, 130, 60), "flatbed"},
    {K::BoxTruck, 2, rgb(200, 40, 40), "truck"},
}};

// Width, height, length of each kind.
Vec3 kindSize(K k) {
  // These sizes drive both the mesh and trafficModelSize. They describe the nominal body: bumpers,
  // lamps, roof signs and air units reach beyond them. The return after the switch serves values
  // outside the enum.
  switch (k) {
    case K::Hatchback: return {1.7f, 1.5f, 3.7f};
    case K::Sedan: case K::Taxi: case K::Police: return {1.8f, 1.45f, 4.5f};
    case K::Coupe: return {1.85f, 1.22f, 4.3f};
    case K::Suv: return {1.95f, 1.85f, 4.7f};
    case K::Van: return {2.0f, 2.3f, 5.0f};
    case K::Minibus: return {2.05f, 2.5f, 5.8f};
    case K::Pickup: return {1.95f, 1.9f, 5.2f};
    case K::Ambulance: return {2.1f, 2.75f, 5.6f};
    case K::Bus: return {2.5f, 3.1f, 11.0f};
    case K::Coach: return {2.5f, 3.4f, 12.0f};
    case K::BoxTruck: return {2.45f, 3.6f, 8.5f};
    case K::Tanker: return {2.45f, 3.3f, 9.0f};
    case K::Flatbed: return {2.45f, 3.0f, 9.0f};
  }
  return {1.8f, 1.5f, 4.5f};
}

// Chooses buildBig over buildCar and the big vehicles' lamp heights. It has to agree with the rows
// of size 2 in kModels: a new big kind left out here would get buildCar's default sedan shape.
bool isBig(K k) { return k == K::Bus || k == K::Coach || k == K::BoxTruck || k == K::Tanker || k == K::Flatbed; }

// ------------------------------------------------------------------ shapes

void box(MeshBuilder& mb, Vec3 c, Vec3 s, const Vec4& col, bool bottom = false) {
  // c is the centre and s the full size, so a box stands on the road when c.y is half of s.y. The
  // underside is left out unless asked for, so a box is open from below.
  const Vec3 h = s * 0.5f;
  const float x0 = c.x - h.x, x1 = c.x + h.x, y0 = c.y - h.y, y1 = c.y + h.y, z0 = c.z - h.z, z1 = c.z + h.z;
  mb.quad({x0, y1, z0}, {x1, y1, z0}, {x1, y1, z1}, {x0, y1, z1}, col, {0, 1, 0});
  mb.quad({x0, y0, z0}, {x0, y1, z0}, {x0, y1, z1}, {x0, y0, z1}, col, {-1, 0, 0});
  mb.quad({x1, y0, z0}, {x1, y1, z0}, {x1, y1, z1}, {x1, y0, z1}, col, {1, 0, 0});
  mb.quad({x0, y0, z1}, {x1, y0, z1}, {x1, y1, z1}, {x0, y1, z1}, col, {0, 0, 1});
  mb.quad({x0, y0, z0}, {x1, y0, z0}, {x1, y1, z0}, {x0, y1, z0}, col, {0, 0, -1});
  if (bottom) mb.quad({x0, y0, z0}, {x1, y0, z0}, {x1, y0, z1}, {x0, y0, z1}, col, {0, -1, 0});
}

// A cabin: a trapezoid in the zy plane (bottom from zb0 to zb1 at y0, top from zt0 to zt1
// at y1) across the width; glass all round, the roof face in `roof`.
void cabin(MeshBuilder& mb, float hw, float y0, float y1, float zb0, float zb1, float zt0, float zt1, const Vec4& roof,
           const Vec4& glass) {
  // The roof is 0.12 narrower on each side than the base. For a hatchback, hw arrives as 0.80 and
  // the roof edge lies at 0.68.
  const float hwt = hw - 0.12f;  // a little tumblehome
  mb.quad({-hwt, y1, zt0}, {hwt, y1, zt0}, {hwt, y1, zt1}, {-hwt, y1, zt1}, roof, {0, 1, 0});
  // The windscreen's normal is its slope turned by a right angle. For a sedan the base is at z
  // 1.0, the roof at 0.4 and the height 0.55, giving (0, 0.6, 0.55): up and forward.
  mb.quad({-hw, y0, zb1}, {hw, y0, zb1}, {hwt, y1, zt1}, {-hwt, y1, zt1}, glass, {0, zb1 - zt1, y1 - y0});
  mb.quad({-hw, y0, zb0}, {hw, y0, zb0}, {hwt, y1, zt0}, {-hwt, y1, zt0}, glass, {0, zb0 - zt0, -(y1 - y0)});
  for (float sx : {-1.0f, 1.0f})
    mb.quad({sx * hw, y0, zb0}, {sx * hw, y0, zb1}, {sx * hwt, y1, zt1}, {sx * hwt, y1, zt0}, glass, {sx, 0.1f, 0});
}

// A round tank along z: an octagonal prism.
void tank(MeshBuilder& mb, float cy, float r, float z0, float z1, const Vec4& col) {
  constexpr int n = 8;
  for (int i = 0; i < n; ++i) {
    // The half-step offset puts corners at 22.5, 67.5, 112.5 degrees and so on, which makes the
    // top, bottom and sides flat. The flats lie at r * cos(22.5°), so a radius of 1.2 reaches
    // about 1.11 from the axis. The last slice runs past a full turn, which needs no wrapping
    // because sine and cosine repeat.
    const float a0 = 6.2831853f * (i + 0.5f) / n, a1 = 6.2831853f * (i + 1.5f) / n;
    const Vec3 p0(r * std::cos(a0), cy + r * std::sin(a0), 0), p1(r * std::cos(a1), cy + r * std::sin(a1), 0);
    // One normal per side, at the angle midway between its corners, keeps the faces flat-shaded.
    const Vec3 out(std::cos((a0 + a1) / 2), std::sin((a0 + a1) / 2), 0);
    mb.quad({p0.x, p0.y, z0}, {p1.x, p1.y, z0}, {p1.x, p1.y, z1}, {p0.x, p0.y, z1}, col, out);
    // Each end is closed by a fan of eight triangles around the axis point.
    mb.triangle({0, cy, z0}, {p0.x, p0.y, z0}, {p1.x, p1.y, z0}, col, {0, 0, -1});
    mb.triangle({0, cy, z1}, {p0.x, p0.y, z1}, {p1.x, p1.y, z1}, col, {0, 0, 1});
  }
}

// A flat lens facing -z (rear) or +z (front) at depth z.
void lens(MeshBuilder& mb, float x, float y, float z, float w, float h, const Vec4& col, bool rear) {
  // A lens is a single quad without thickness, and `rear` changes nothing but its normal. The
  // caller must pass a z outside the bodywork, or the lens is hidden inside it.
  const float hw = w * 0.5f, hh = h * 0.5f;
  mb.quad({x - hw, y - hh, z}, {x + hw, y - hh, z}, {x + hw, y + hh, z}, {x - hw, y + hh, z}, col, {0, 0, rear ? -1.0f : 1.0f});
}

void wheels(MeshBuilder& mb, float hw, float L, int axles, float r) {
  const float w = 0.34f;
  for (int a = 0; a < axles; ++a) {
    float z;
    // Axle 0 is the front one. Two axles are placed symmetrically: length 3.7 and radius 0.34 give
    // z = 0.864 and -0.864. With more, the rest are grouped at the back, 1.25 apart: length 8.5
    // gives 2.85, -3.05 and -1.8.
    if (axles == 2) z = a == 0 ? L * 0.5f - 0.85f - r * 0.4f : -L * 0.5f + 0.85f + r * 0.4f;
    else z = a == 0 ? L * 0.5f - 1.4f : -L * 0.5f + 1.2f + (a - 1) * 1.25f;
    // The centre is at height r, so the tyre just touches the road, and its outer face stands 0.04
    // proud of the body side.
    for (float sx : {-1.0f, 1.0f}) box(mb, {sx * (hw - w * 0.5f + 0.04f), r, z}, {w, 2 * r, 2 * r}, kTyre);
  }
}

// Where the rear lamps sit: height and x of the tail lamps and indicators.
struct RearLamps {
  // x is a distance from the centre line, mirrored to both sides by the caller. The builders
  // always replace y and x, while the default w and h stay in use for most cars.
  float y = 0.7f, x = 0.62f, w = 0.34f, h = 0.18f;
};

// ------------------------------------------------------------------ bodies

RearLamps buildCar(MeshBuilder& mb, const TrafficModelInfo& m, Vec3 s) {
  const float hw = s.x * 0.5f, L = s.z, hl = L * 0.5f;
  const Vec4 paint = m.paint;
  // These defaults are the sedan shape, shared by the taxi and the police car through the switch's
  // default case.
  float bodyTop = 0.85f, bodyBottom = 0.3f;
  // The cabin's base runs from zb0 to zb1 and its roof from zt0 to zt1, back to front. A sedan's
  // body ends at z = -2.25, so a base starting at -1.2 leaves room for a boot.
  float zb0 = -1.2f, zb1 = 1.0f, zt0 = -0.8f, zt1 = 0.4f;
  switch (m.kind) {
    // The cabin is tied to the tail rather than the centre: with hl = 1.85 its base starts at
    // -1.70, which leaves no boot.
    case K::Hatchback: zb0 = -hl + 0.15f; zb1 = 0.7f; zt0 = -hl + 0.35f; zt1 = 0.05f; break;
    case K::Coupe: bodyTop = 0.72f; bodyBottom = 0.25f; zb0 = -1.1f; zb1 = 0.8f; zt0 = -0.55f; zt1 = 0.15f; break;
    case K::Suv: bodyTop = 1.1f; bodyBottom = 0.42f; zb0 = -hl + 0.1f; zb1 = 1.0f; zt0 = -hl + 0.15f; zt1 = 0.45f; break;
    case K::Van: case K::Minibus:
      bodyTop = 1.1f; bodyBottom = 0.38f; zb0 = -hl + 0.02f; zb1 = hl - 0.7f; zt0 = -hl + 0.05f; zt1 = hl - 1.3f; break;
    case K::Pickup: bodyTop = 1.1f; bodyBottom = 0.42f; zb0 = -0.2f; zb1 = 1.25f; zt0 = 0.0f; zt1 = 0.8f; break;
    // Equal zb0 and zt0 give the cab an upright back. It lies inside the box body added below,
    // whose front is at z = 0.9.
    case K::Ambulance: bodyTop = 1.1f; bodyBottom = 0.38f; zb0 = 0.7f; zb1 = 1.95f; zt0 = 0.7f; zt1 = 1.35f; break;
    default: break;
  }
  const float roof = s.y;
  // Lower body, bumpers and sills.
  box(mb, {0, (bodyTop + bodyBottom) * 0.5f, 0}, {s.x, bodyTop - bodyBottom, L}, paint);
  // The bumpers start 0.01 inside the body, so no gap shows, and end 0.13 beyond it. On cars they
  // are the outermost parts along z.
  box(mb, {0, bodyBottom + 0.08f, -hl - 0.06f}, {s.x - 0.05f, 0.24f, 0.14f}, kTrim);
  box(mb, {0, bodyBottom + 0.08f, hl + 0.06f}, {s.x - 0.05f, 0.24f, 0.14f}, kTrim);
  box(mb, {0, bodyBottom - 0.06f, 0}, {s.x - 0.1f, 0.12f, L - 0.4f}, kTrim);
  // The side panels are 0.02 thick and centred just outside the body side, so they stand 0.015
  // proud instead of flickering against a coplanar face. The bands below use the same offset.
  if (m.kind == K::Police)  // black lower doors
    for (float sx : {-1.0f, 1.0f}) box(mb, {sx * (hw + 0.005f), bodyBottom + 0.22f, 0.1f}, {0.02f, 0.3f, 2.2f}, rgb(20, 20, 26));
  if (m.kind == K::Taxi)  // chequer band
    for (float sx : {-1.0f, 1.0f})
      for (int i = 0; i < 8; ++i)
        box(mb, {sx * (hw + 0.005f), bodyTop - 0.1f, -1.4f + i * 0.4f}, {0.02f, 0.12f, 0.2f}, (i % 2) ? kTrim : kWhite);

  const Vec4 roofCol = m.kind == K::Taxi ? paint : paint;
  // The positions in this branch are absolute and fit a length of 5.6: the box is centred at -0.95
  // and 3.7 long, so it ends at -2.8, exactly -hl. A new length in kindSize means moving them too.
  if (m.kind == K::Ambulance) {
    // The box body behind a low cab, with a red band round it.
    box(mb, {0, 1.9f, -0.95f}, {s.x, 1.6f, 3.7f}, paint);
    for (float sx : {-1.0f, 1.0f}) box(mb, {sx * (hw + 0.01f), 1.55f, -0.95f}, {0.02f, 0.28f, 3.6f}, kRed);
    box(mb, {0, 1.55f, -2.81f}, {s.x - 0.2f, 0.28f, 0.02f}, kRed);
    box(mb, {0, 2.15f, -2.812f}, {0.22f, 0.7f, 0.02f}, kRed);  // the cross on the back doors
    box(mb, {0, 2.15f, -2.812f}, {0.7f, 0.22f, 0.02f}, kRed);
    cabin(mb, hw - 0.05f, bodyTop, 2.05f, zb0, zb1, zt0, zt1, paint, kGlass);
  } else {
    // The cabin stops 0.05 below the full height and the painted slab fills the rest. The slab
    // spans roof - 0.06 to roof, so it overlaps the glass by 0.01 and ends exactly at s.y.
    cabin(mb, hw - 0.05f, bodyTop, roof - 0.05f, zb0, zb1, zt0, zt1, roofCol, kGlass);
    box(mb, {0, roof - 0.03f, (zt0 + zt1) * 0.5f}, {s.x - 0.3f, 0.06f, zt1 - zt0 + 0.1f}, paint);
  }
  if (m.kind == K::Pickup) {
    // The open bed: two side walls and the tailgate.
    for (float sx : {-1.0f, 1.0f}) box(mb, {sx * (hw - 0.06f), bodyTop + 0.25f, -1.45f}, {0.12f, 0.5f, 2.3f}, paint);
    box(mb, {0, bodyTop + 0.25f, -hl + 0.06f}, {s.x, 0.5f, 0.12f}, paint);
    // A thin dark sheet just above the body top, without which the bed floor would show the paint.
    box(mb, {0, bodyTop + 0.01f, -1.45f}, {s.x - 0.24f, 0.02f, 2.3f}, kTrim);
  }
  if (m.kind == K::Suv)
    for (float sx : {-1.0f, 1.0f}) box(mb, {sx * (hw - 0.3f), roof + 0.04f, (zt0 + zt1) * 0.5f}, {0.06f, 0.08f, zt1 - zt0}, kTrim);
  if (m.kind == K::Taxi) box(mb, {0, roof + 0.13f, (zt0 + zt1) * 0.5f}, {0.7f, 0.22f, 0.32f}, rgb(250, 240, 200));
  if (m.kind == K::Minibus)  // a darker band under the windows
    for (float sx : {-1.0f, 1.0f}) box(mb, {sx * (hw + 0.005f), bodyTop - 0.12f, -0.3f}, {0.02f, 0.16f, L - 1.2f}, rgb(40, 60, 120));
  wheels(mb, hw, L, 2, m.kind == K::Suv || m.kind == K::Pickup ? 0.42f : 0.34f);
  box(mb, {0, bodyBottom + 0.25f, -hl - 0.02f}, {0.5f, 0.14f, 0.03f}, kPlate);
  RearLamps r;
  // Lamp positions follow the body just built: a sedan with bodyTop 0.85 and hw 0.9 gets y = 0.69
  // and x = 0.62.
  r.y = bodyTop - 0.16f;
  r.x = hw - 0.28f;
  // Taller lamps for the upright bodies. The indicators hang lamps.h below lamps.y, so they move
  // down as well: to 0.64 on a van.
  if (m.kind == K::Van || m.kind == K::Minibus || m.kind == K::Ambulance) r.h = 0.3f;
  return r;
}

RearLamps buildBig(MeshBuilder& mb, const TrafficModelInfo& m, Vec3 s) {
  const float hw = s.x * 0.5f, L = s.z, hl = L * 0.5f;
  const Vec4 paint = m.paint;
  RearLamps r;
  r.x = hw - 0.3f;
  r.w = 0.36f;
  r.h = 0.28f;
  if (m.kind == K::Bus || m.kind == K::Coach) {
    const float top = s.y;
    // The body runs from 0.35 above the road up to the full height, hence the averaged centre.
    box(mb, {0, (top + 0.35f) * 0.5f, 0}, {s.x, top - 0.35f, L}, paint);
    // Lower and upper edge of the window band: 1.35 to 2.65 on a bus, 1.55 to 2.95 on a coach.
    const float g0 = m.kind == K::Coach ? 1.55f : 1.35f, g1 = top - 0.45f;
    // Window band along both sides, split into panes by body-coloured posts.
    for (float sx : {-1.0f, 1.0f}) {
      box(mb, {sx * (hw + 0.01f), (g0 + g1) * 0.5f, 0.2f}, {0.02f, g1 - g0, L - 1.4f}, kGlass);
      // The posts stand 0.01 further out than the glass so that they cover it. A bus with hl = 5.5
      // gets six, from z = -4.3 in steps of 1.6 to 3.7; the next, at 5.3, is past the limit of
      // 4.9.
      for (float z = -hl + 1.2f; z < hl - 0.6f; z += 1.6f) box(mb, {sx * (hw + 0.02f), (g0 + g1) * 0.5f, z}, {0.02f, g1 - g0, 0.14f}, paint);
    }
    // Adding 0.3 to both the sum and the height keeps the lower edge level with the side windows
    // and raises just the upper one: 1.35 to 2.95 on a bus.
    box(mb, {0, (g0 + g1 + 0.3f) * 0.5f, hl + 0.01f}, {s.x - 0.3f, g1 - g0 + 0.3f, 0.02f}, kGlass);  // windscreen
    box(mb, {0, (g0 + g1) * 0.5f + 0.2f, -hl - 0.01f}, {s.x - 0.6f, (g1 - g0) * 0.6f, 0.02f}, kGlass);  // rear window
    if (m.kind == K::Coach)
      for (float sx : {-1.0f, 1.0f}) box(mb, {sx * (hw + 0.012f), 1.1f, 0}, {0.02f, 0.35f, L - 0.6f}, rgb(200, 40, 40));
    else
      for (float sx : {-1.0f, 1.0f}) box(mb, {sx * (hw + 0.012f), 0.9f, 0}, {0.02f, 0.25f, L - 0.6f}, kWhite);
    box(mb, {0, top + 0.12f, -1.5f}, {1.4f, 0.24f, 2.4f}, rgb(150, 154, 160));  // roof air unit
    box(mb, {0, 1.0f, -hl - 0.02f}, {0.6f, 0.16f, 0.03f}, kPlate);
    wheels(mb, hw, L, 2, 0.5f);
    r.y = 0.95f;
    return r;
  }
  // Trucks: a cab at the front, a chassis, and the load.
  const float cab0 = hl - 1.9f;
  box(mb, {0, 0.65f, 0}, {s.x - 0.5f, 0.35f, L - 0.2f}, kTrim);  // chassis
  // A box truck wears its paint on the cab and on side panels. The tanker and the flatbed have
  // fixed cab colours, and their paint goes on the tank or the deck.
  const Vec4 cabCol = m.kind == K::BoxTruck ? paint : rgb(220, 60, 40);
  box(mb, {0, 1.75f, (cab0 + hl) * 0.5f}, {s.x, 2.3f, hl - cab0}, m.kind == K::Tanker ? rgb(40, 90, 170) : cabCol);
  box(mb, {0, 2.25f, hl + 0.01f}, {s.x - 0.3f, 0.9f, 0.02f}, kGlass);
  for (float sx : {-1.0f, 1.0f}) box(mb, {sx * (hw + 0.01f), 2.25f, hl - 0.6f}, {0.02f, 0.75f, 0.8f}, kGlass);
  box(mb, {0, 0.75f, hl + 0.08f}, {s.x - 0.1f, 0.3f, 0.16f}, kTrim);
  // The load fills the space from the tail to 0.15 behind the cab. For a box truck with hl = 4.25,
  // cab0 is 2.35 and the load runs from -4.25 to 2.20, so loadC = -1.025 and loadL = 6.45.
  const float load0 = -hl, load1 = cab0 - 0.15f, loadC = (load0 + load1) * 0.5f, loadL = load1 - load0;
  if (m.kind == K::BoxTruck) {
    // The exact float comparison works because both sides come from rgb() with the same integers.
    // Changing that row's paint in kModels without this literal would turn its box off-white.
    box(mb, {0, 2.25f, loadC}, {s.x, 2.7f, loadL}, m.paint == rgb(238, 238, 238) ? kWhite : rgb(235, 235, 230));
    for (float sx : {-1.0f, 1.0f}) box(mb, {sx * (hw + 0.01f), 2.6f, loadC}, {0.02f, 0.9f, loadL - 0.8f}, paint);
    box(mb, {0, 2.25f, -hl - 0.01f}, {0.04f, 2.5f, 0.02f}, kTrim);  // the rear doors' seam
  } else if (m.kind == K::Tanker) {
    // The tank's lowest flat is at about 2.05 - 1.11 = 0.94, slightly sunk into the trim bed
    // below, whose top is at 1.05, so no gap shows.
    tank(mb, 2.05f, 1.2f, load0 + 0.2f, load1, paint);
    box(mb, {0, 0.95f, loadC}, {s.x - 0.2f, 0.2f, loadL}, kTrim);
  } else {
    // The deck's top is at 1.05, and the three crates are centred so that their undersides meet
    // it: 1.65 - 0.6, 1.5 - 0.45 and 1.45 - 0.4.
    box(mb, {0, 0.95f, loadC}, {s.x, 0.2f, loadL}, paint);
    box(mb, {0, 1.65f, loadC + 1.5f}, {2.0f, 1.2f, 2.2f}, rgb(170, 120, 70));
    box(mb, {-0.45f, 1.5f, loadC - 1.3f}, {1.1f, 0.9f, 1.6f}, rgb(190, 140, 80));
    box(mb, {0.55f, 1.45f, loadC - 1.4f}, {0.9f, 0.8f, 1.2f}, rgb(150, 100, 60));
  }
  box(mb, {0, 0.7f, -hl - 0.02f}, {0.6f, 0.16f, 0.03f}, kPlate);
  wheels(mb, hw, L, 3, 0.52f);
  r.y = 0.75f;
  return r;
}

// The base colour is plain white because the colours come from the vertices, which is what lets
// differently painted models share one material.
std::shared_ptr<Material> sharedMaterial(const char* name, bool lit) {
  auto m = std::make_shared<Material>(name, Vec4(1.0f));
  m->lit = lit;
  return m;
}

struct SharedMaterials {
  std::shared_ptr<Material> body = sharedMaterial("TrafficBody", true);
  std::shared_ptr<Material> lamp = sharedMaterial("TrafficLamps", false);
  std::shared_ptr<Material> beam = [] {
    auto m = sharedMaterial("TrafficHeadLights", false);
    m->transparent = true;
    m->additive = true;
    return m;
  }();
};
// Created on first use and kept for the whole run. Renderers receive pointers to these same
// objects, so changing one in place changes it on the other models as well.
const SharedMaterials& materials() {
  static const SharedMaterials m;
  return m;
}

// The geometry must be complete before the call, since the bounds are computed here from the
// vertices. The new object is returned so that the caller can switch it or its renderer off.
GameObject* part(engine::World& w, const char* name, GameObject* parent, std::shared_ptr<Mesh> mesh,
                 std::shared_ptr<Material> mat) {
  GameObject* o = w.create(name, parent);
  auto* r = o->addComponent<engine::MeshRenderer>();
  mesh->recalculateBounds();
  r->mesh = std::move(mesh);
  r->materials = {std::move(mat)};
  return o;
}

}  // namespace

// An index out of range falls back to row 0, so the reference is always valid: style 40 yields the
// first hatchback. buildTrafficModel returns null for the same index.
const TrafficModelInfo& trafficModelInfo(int style) {
  return kModels[static_cast<size_t>(style < 0 || style >= kTrafficModels ? 0 : style)];
}

Vec3 trafficModelSize(int style) { return kindSize(trafficModelInfo(style).kind); }

GameObject* buildTrafficModel(engine::World& w, int style, GameObject* parent) {
  if (style < 0 || style >= kTrafficModels) return nullptr;
  const TrafficModelInfo& m = kModels[static_cast<size_t>(style)];
  const Vec3 s = kindSize(m.kind);
  const float hw = s.x * 0.5f, hl = s.z * 0.5f;
  char name[16];
  std::snprintf(name, sizeof name, "NPC_%02d", style);
  GameObject* root = w.create(name, parent);
  const SharedMaterials& mats = materials();

  // Body and its always-lit lenses.
  auto body = std::make_shared<Mesh>(std::string(m.label) + "_body");
  MeshBuilder mb(*body);
  const RearLamps lamps = isBig(m.kind) ? buildBig(mb, m, s) : buildCar(mb, m, s);
  // Bodywork goes into the first sub-mesh and the lenses after this call into the second. That
  // order must match the material list below, body first and then lamp.
  body->beginSubMesh();
  for (float sx : {-1.0f, 1.0f}) {
    // Depths behind the tail are staggered so the layers do not fight: tail lamps at 0.09, brake
    // glows at 0.11, indicators at 0.12.
    lens(mb, sx * lamps.x, lamps.y, -hl - 0.09f, lamps.w, lamps.h, kTailDim, true);
    lens(mb, sx * (hw - 0.3f), isBig(m.kind) ? 0.95f : 0.68f, hl + 0.09f, 0.36f, 0.16f, kHeadLamp, false);
  }
  {
    GameObject* o = w.create("cheshen", root);
    auto* r = o->addComponent<engine::MeshRenderer>();
    // The bounds take in bumpers and lenses, so they are longer than kindSize: a sedan of 4.5
    // measures 4.5 + 2 * 0.13 = 4.76.
    body->recalculateBounds();
    r->mesh = body;
    r->materials = {mats.body, mats.lamp};
  }

  // Brake lights: big bright glows over the tail lamps and a high centre lamp.
  {
    auto mesh = std::make_shared<Mesh>("stop");
    MeshBuilder sb(*mesh);
    // The glow is larger than the lamp it covers: a tail lamp of 0.34 by 0.18 gets one of 0.51 by
    // about 0.32.
    for (float sx : {-1.0f, 1.0f}) lens(sb, sx * lamps.x, lamps.y, -hl - 0.11f, lamps.w * 1.5f, lamps.h * 1.8f, kStop, true);
    const float highY = isBig(m.kind) ? s.y - 0.25f : (m.kind == K::Pickup || m.kind == K::Ambulance ? 2.0f : s.y - 0.15f);
    lens(sb, 0.0f, highY, -hl - 0.11f, 0.5f, 0.08f, kStop, true);
    part(w, "lights_stop", root, mesh, mats.lamp)->setActive(false);
  }
  // Indicators, off until they blink.
  for (int side = 0; side < 2; ++side) {
    auto mesh = std::make_shared<Mesh>("indicator");
    MeshBuilder ib(*mesh);
    const float sx = side == 0 ? -1.0f : 1.0f;
    // Each side has one mesh holding its rear and front lens, so both blink together while left
    // and right stay independent.
    lens(ib, sx * (hw - 0.1f), lamps.y - lamps.h, -hl - 0.12f, 0.22f, 0.22f, kAmber, true);
    lens(ib, sx * (hw - 0.1f), lamps.y - lamps.h, hl + 0.12f, 0.22f, 0.16f, kAmber, false);
    GameObject* o = part(w, side == 0 ? "tailLight_L" : "tailLight_R", root, mesh, mats.lamp);
    // The renderer alone is switched off and the object stays active, unlike the brake and head
    // lights. Blinking through the material instead would affect the other models sharing it.
    o->getComponent<engine::MeshRenderer>()->setEnabled(false);
  }
  // Head-light pools on the road ahead (each car fades its own copy of the material).
  {
    auto mesh = std::make_shared<Mesh>("beams");
    MeshBuilder hb(*mesh);
    // The pools start 0.2 ahead of the nose and end 8.0 ahead of it, widening from 0.5 to 1.8.
    // They lie 0.04 above the road so that they do not flicker against it.
    const float z0 = hl + 0.2f, z1 = hl + 8.0f;
    // Each pool is bright at the lamp and fades out along the road (vertex alpha).
    for (float sx : {-1.0f, 1.0f}) {
      const float x = sx * (hw - 0.35f);
      const Vec4 nearCol(1.0f, 0.95f, 0.78f, 1.0f), farCol(1.0f, 0.95f, 0.78f, 0.0f);
      const Vec3 corners[4] = {{x - 0.25f, 0.04f, z0}, {x + 0.25f, 0.04f, z0}, {x + 0.9f, 0.04f, z1}, {x - 0.9f, 0.04f, z1}};
      // Taken before this pool's vertices are added, so its triangles index its own four corners:
      // 0 for the first pool, 4 for the second.
      const auto base = static_cast<uint32_t>(mesh->vertices.size());
      for (int i = 0; i < 4; ++i) {
        engine::Vertex v;
        v.position = corners[i];
        v.normal = Vec3(0.0f, 1.0f, 0.0f);
        // Corners 0 and 1 are the near edge, 2 and 3 the far one. The vertices are written by hand
        // because the fade needs two colours in one quad.
        v.color = i < 2 ? nearCol : farCol;
        mesh->vertices.push_back(v);
      }
      mesh->addTriangle(base, base + 3, base + 2);
      mesh->addTriangle(base, base + 2, base + 1);
    }
    (void)hb;
    part(w, "lights_headlights", root, mesh, mats.beam)->setActive(false);
  }
  // Roof beacons of the police car and the ambulance.
  if (m.kind == K::Police || m.kind == K::Ambulance) {
    auto mesh = std::make_shared<Mesh>("beacon");
    MeshBuilder bb(*mesh);
    // The bar is 0.16 high, so the police car's centre of s.y + 0.08 sets it exactly on the roof.
    const float y = m.kind == K::Police ? s.y + 0.08f : 2.78f;
    const float z = m.kind == K::Police ? -0.2f : 1.2f;
    box(bb, {-0.35f, y, z}, {0.6f, 0.16f, 0.3f}, kRed);
    box(bb, {0.35f, y, z}, {0.6f, 0.16f, 0.3f}, m.kind == K::Police ? kBlue : kRed);
    if (m.kind == K::Ambulance) {
      box(bb, {-0.8f, 2.78f, -2.7f}, {0.25f, 0.14f, 0.2f}, kRed);
      box(bb, {0.8f, 2.78f, -2.7f}, {0.25f, 0.14f, 0.2f}, kRed);
    }
    // Unlike the brake and head lights, the beacon is left active.
    part(w, "beacon", root, mesh, mats.lamp);
  }
  return root;
}
