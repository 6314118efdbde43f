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

namespace {
// Keys whose time is a number: all but the NaN-timed ones kept at the end.
std::vector<Keyframe>::const_iterator timedEnd(const std::vector<Keyframe>& keys) {
  return std::partition_point(keys.begin(), keys.end(), [](const Keyframe& k) { return !std::isnan(k.time); });
}
}  // namespace

void Curve::addKey(const Keyframe& k) {
  const auto end = keys_.begin() + (timedEnd(keys_) - keys_.cbegin());
  auto it = std::isnan(k.time) ? keys_.end() : std::upper_bound(keys_.begin(), end, k.time, [](float t, const Keyframe& x) { return t < x.time; });
  keys_.insert(it, k);
}

float Curve::evaluate(float t) const {
  if (keys_.empty()) return 0.0f;
  const auto end = timedEnd(keys_);
  // A NaN time orders with nothing: it reads the first key rather than search past the ends.
  if (end == keys_.begin() || std::isnan(t) || t <= keys_.front().time) return keys_.front().value;
  if (t >= (end - 1)->time) return (end - 1)->value;
  auto it = std::upper_bound(keys_.begin(), end, t, [](float v, const Keyframe& x) { return v < x.time; });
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
