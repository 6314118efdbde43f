#pragma once
// Vector types and the small helpers the game's motion code leans on. The world is
// left-handed: +x right, +y up, +z forward; angles in the game's data are degrees.
#define GLM_FORCE_LEFT_HANDED
#define GLM_ENABLE_EXPERIMENTAL
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <algorithm>
#include <cmath>

namespace engine {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;
using Mat4 = glm::mat4;

constexpr float kPi = 3.14159265358979323846f;
constexpr float kDeg2Rad = kPi / 180.0f;
constexpr float kRad2Deg = 180.0f / kPi;

inline float clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }
inline float lerp(float a, float b, float t) { return a + (b - a) * clamp01(t); }
inline Vec3 lerp(const Vec3& a, const Vec3& b, float t) { return a + (b - a) * clamp01(t); }

// Moves current towards target by at most maxDelta, never overshooting.
inline float moveTowards(float current, float target, float maxDelta) {
  if (std::fabs(target - current) <= maxDelta) return target;
  return current + (target > current ? maxDelta : -maxDelta);
}
Vec3 moveTowards(const Vec3& current, const Vec3& target, float maxDelta);

// Euler angles in degrees, applied z, then x, then y (roll, pitch, yaw) about world axes.
Quat eulerDegrees(const Vec3& degrees);
inline Quat eulerDegrees(float x, float y, float z) { return eulerDegrees(Vec3(x, y, z)); }
// The inverse of eulerDegrees, each angle in [0, 360).
Vec3 toEulerDegrees(const Quat& q);

// Spherical interpolation, t clamped to [0, 1].
Quat slerp(const Quat& a, const Quat& b, float t);
Vec3 slerp(const Vec3& a, const Vec3& b, float t);

inline Quat identityQuat() { return Quat(1.0f, 0.0f, 0.0f, 0.0f); }

}  // namespace engine
