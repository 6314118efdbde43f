#include "engine/ui/fill.h"

namespace engine {

namespace {

// Where a ray from the centre at `deg` degrees (counter-clockwise from +x) leaves the
// unit square.
Vec2 edgePoint(float deg) {
  float r = deg * kDeg2Rad;
  Vec2 d(std::cos(r), std::sin(r));
  float m = std::max(std::fabs(d.x), std::fabs(d.y));
  return Vec2(0.5f) + d * (0.5f / m);
}

float startAngle(FillOrigin o) {
  switch (o) {
    case FillOrigin::Bottom: return 270.0f;
    case FillOrigin::Right: return 0.0f;
    case FillOrigin::Top: return 90.0f;
    case FillOrigin::Left: return 180.0f;
  }
  return 270.0f;
}

int quad(Vec2 lo, Vec2 hi, Vec2* out) {
  out[0] = lo; out[1] = Vec2(hi.x, lo.y); out[2] = hi;
  out[3] = lo; out[4] = hi; out[5] = Vec2(lo.x, hi.y);
  return 6;
}

}  // namespace

int fillTriangles(FillMethod method, FillOrigin origin, bool clockwise, float amount, Vec2 out[kMaxFillPoints]) {
  float a = std::isfinite(amount) ? clamp01(amount) : 0.0f;
  if (method == FillMethod::None || a >= 1.0f) return quad(Vec2(0.0f), Vec2(1.0f), out);
  if (a <= 0.0f) return 0;
  switch (method) {
    case FillMethod::Horizontal:
      return origin == FillOrigin::Right ? quad(Vec2(1.0f - a, 0.0f), Vec2(1.0f), out)
                                         : quad(Vec2(0.0f), Vec2(a, 1.0f), out);
    case FillMethod::Vertical:
      return origin == FillOrigin::Top ? quad(Vec2(0.0f, 1.0f - a), Vec2(1.0f), out)
                                       : quad(Vec2(0.0f), Vec2(1.0f, a), out);
    case FillMethod::Radial360: {
      // A fan from the centre through the edge points at the start, at every corner the
      // sweep passes and at its end; between two of these the edge is straight, so the
      // fan covers exactly the swept sector of the square.
      float start = startAngle(origin);
      float sweep = a * 360.0f;
      float dir = clockwise ? -1.0f : 1.0f;
      Vec2 centre(0.5f);
      Vec2 prev = edgePoint(start);
      int n = 0;
      // The first corner in the sweep direction lies 45 degrees past the edge middle.
      for (float off = 45.0f; off < sweep; off += 90.0f) {
        Vec2 p = edgePoint(start + dir * off);
        out[n++] = centre; out[n++] = prev; out[n++] = p;
        prev = p;
      }
      Vec2 end = edgePoint(start + dir * sweep);
      out[n++] = centre; out[n++] = prev; out[n++] = end;
      return n;
    }
    case FillMethod::None: break;
  }
  return quad(Vec2(0.0f), Vec2(1.0f), out);
}

}  // namespace engine
