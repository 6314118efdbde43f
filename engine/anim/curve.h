#pragma once
#include <vector>

namespace engine {

struct Keyframe {
  float time = 0.0f;
  float value = 0.0f;
  float inTangent = 0.0f;
  float outTangent = 0.0f;
};

// A keyframe curve evaluated by cubic Hermite interpolation between neighbouring keys,
// with each key's out tangent leaving it and the next key's in tangent arriving.
// Outside the keys the curve holds its end values.
class Curve {
 public:
  Curve() = default;
  explicit Curve(std::vector<Keyframe> keys);

  void addKey(const Keyframe& k);
  void addKey(float time, float value, float inTangent = 0.0f, float outTangent = 0.0f) {
    addKey(Keyframe{time, value, inTangent, outTangent});
  }
  float evaluate(float t) const;
  const std::vector<Keyframe>& keys() const { return keys_; }
  float length() const { return keys_.empty() ? 0.0f : keys_.back().time - keys_.front().time; }
  bool empty() const { return keys_.empty(); }

 private:
  std::vector<Keyframe> keys_;  // sorted by time
};

}  // namespace engine
