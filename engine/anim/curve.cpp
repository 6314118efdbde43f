#include "engine/anim/curve.h"

#include <algorithm>
#include <cmath>

namespace engine {

Curve::Curve(std::vector<Keyframe> keys) : keys_(std::move(keys)) {
  // Keys whose time is NaN go last: the order stays a strict one whatever the times.
  std::stable_sort(keys_.begin(), keys_.end(), [](const Keyframe& a, const Keyframe& b) {
    return a.time < b.time || (!std::isnan(a.time) && std::isnan(b.time));
  });
}

void Curve::addKey(const Keyframe& k) {
  auto it = std::upper_bound(keys_.begin(), keys_.end(), k.time, [](float t, const Keyframe& x) { return t < x.time; });
  keys_.insert(it, k);
}

float Curve::evaluate(float t) const {
  if (keys_.empty()) return 0.0f;
  // A NaN time (or keys holding one) orders with nothing: it reads the first key rather
  // than search past the ends.
  if (std::isnan(t) || t <= keys_.front().time) return keys_.front().value;
  if (t >= keys_.back().time) return keys_.back().value;
  auto it = std::upper_bound(keys_.begin(), keys_.end(), t, [](float v, const Keyframe& x) { return v < x.time; });
  if (it == keys_.begin() || it == keys_.end()) return keys_.front().value;
  const Keyframe& b = *it;
  const Keyframe& a = *(it - 1);
  float dt = b.time - a.time;
  if (dt <= 0.0f) return b.value;
  float s = (t - a.time) / dt;
  float s2 = s * s, s3 = s2 * s;
  float h00 = 2 * s3 - 3 * s2 + 1;
  float h10 = s3 - 2 * s2 + s;
  float h01 = -2 * s3 + 3 * s2;
  float h11 = s3 - s2;
  return h00 * a.value + h10 * dt * a.outTangent + h01 * b.value + h11 * dt * b.inTangent;
}

}  // namespace engine
