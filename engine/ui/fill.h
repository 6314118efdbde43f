#pragma once
// The geometry of filled sprites: which part of the unit square a fill covers, as
// triangles. Drawing maps them onto the sprite's rectangle and its atlas cell, so what a
// test reads here is what the screen shows.
#include "engine/core/math.h"
#include "engine/ui/widgets.h"

namespace engine {

// Enough for any fill: a full radial sweep crosses four corners (five triangles).
constexpr int kMaxFillPoints = 18;

// Writes the covered part of the unit square (x right, y up, 0..1) as triangles, three
// points each, into `out`; returns the number of points written (a multiple of 3).
// Amounts are clamped to 0..1; 0 covers nothing, 1 covers the whole square. Radial fills
// sweep around the centre from the middle of the origin edge, clockwise or not; the
// angle is measured in the unit square, so a quarter sweep ends at the middle of the next
// edge and an eighth at the corner between.
int fillTriangles(FillMethod method, FillOrigin origin, bool clockwise, float amount,
                  Vec2 out[kMaxFillPoints]);

}  // namespace engine
