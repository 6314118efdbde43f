/*
 * Steps and blends vectors, and converts between quaternions and Euler angles in degrees, with
 * eulerDegrees() and toEulerDegrees() sharing one rotation order.
 */
#include "engine/core/math.h"

namespace engine {

Vec3 moveTowards(const Vec3& current, const Vec3& target, float maxDelta) {
  Vec3 d = target - current;
  float dist = glm::length(d);
  // The zero test matters when maxDelta is negative: it prevents a division by zero.
  if (dist <= maxDelta || dist == 0.0f) return target;
  return current + d / dist * maxDelta;
}

Quat eulerDegrees(const Vec3& deg) {
  Vec3 r = deg * kDeg2Rad;
  Quat qx = glm::angleAxis(r.x, Vec3(1, 0, 0));
  Quat qy = glm::angleAxis(r.y, Vec3(0, 1, 0));
  Quat qz = glm::angleAxis(r.z, Vec3(0, 0, 1));
  return qy * qx * qz;
}

static float wrap360(float a) {
  a = std::fmod(a, 360.0f);
  if (a < 0) a += 360.0f;
  // A tiny negative angle plus 360 can round to exactly 360, which must become 0.
  if (a >= 360.0f) a -= 360.0f;
  return a;
}

Vec3 toEulerDegrees(const Quat& q) {
  // Rotation matrix of q = Ry * Rx * Rz; read the angles back from its entries.
  glm::mat3 m = glm::mat3_cast(glm::normalize(q));
  // m[col][row]
  float sx = -m[2][1];
  sx = std::clamp(sx, -1.0f, 1.0f);
  float x = std::asin(sx);
  float y, z;
  if (std::fabs(sx) < 0.9999f) {
    y = std::atan2(m[2][0], m[2][2]);
    z = std::atan2(m[0][1], m[1][1]);
  } else {
    // Near x = ±90° y and z turn about the same axis, so z is set to 0 and y carries both.
    y = std::atan2(-m[0][2], m[0][0]);
    z = 0.0f;
  }
  return Vec3(wrap360(x * kRad2Deg), wrap360(y * kRad2Deg), wrap360(z * kRad2Deg));
}

Quat slerp(const Quat& a, const Quat& b, float t) { return glm::slerp(a, b, clamp01(t)); }

Vec3 slerp(const Vec3& a, const Vec3& b, float t) {
  t = clamp01(t);
  float la = glm::length(a), lb = glm::length(b);
  if (la < 1e-6f || lb < 1e-6f) return lerp(a, b, t);
  Vec3 na = a / la, nb = b / lb;
  float d = std::clamp(glm::dot(na, nb), -1.0f, 1.0f);
  float theta = std::acos(d) * t;
  // The part of nb perpendicular to na. For (2,0,0) and (0,4,0) at t = 0.5, the direction turns
  // 45° and the length is 3. Opposite vectors leave almost none, so the direction stays na.
  Vec3 rel = nb - na * d;
  float rl = glm::length(rel);
  Vec3 dir = rl < 1e-6f ? na : na * std::cos(theta) + rel / rl * std::sin(theta);
  return dir * (la + (lb - la) * t);
}

}  // namespace engine
