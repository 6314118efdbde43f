#include "game/shared/math_util.h"

#include <algorithm>

#include "engine/core/clock.h"
#include "engine/core/random.h"
#include "engine/scene/game_object.h"

bool MathUtil::getRandomNums(int min, int max, int count, int* out) {
  // 64-bit difference: a range like INT_MIN .. INT_MAX must not overflow.
  if (count < 1 || !out || static_cast<int64_t>(max) - min < count) return false;

  // The seed is the low 32 bits of the tick count as a signed int, so two draws within
  // one clock tick give the same array.
  const int64_t ticks = engine::DateTimeClock::nowTicks();
  auto& rng = engine::Random::shared();
  rng.seed(static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(ticks) & 0xffffffffu)));

  for (int i = 0; i < count; ++i) {
    for (;;) {
      const int r = rng.range(min, max);
      if (std::find(out, out + i, r) == out + i) {
        out[i] = r;
        break;
      }
    }
  }
  return true;
}

std::optional<std::vector<int>> MathUtil::getRandomNums(int min, int max, int count) {
  if (count < 1 || static_cast<int64_t>(max) - min < count) return std::nullopt;
  std::vector<int> nums(static_cast<size_t>(count));
  getRandomNums(min, max, count, nums.data());
  return nums;
}

bool MathUtil::isProbalilityTrue(float p) {
  const int r = engine::Random::shared().range(0, 100);
  return p * 100.0f > static_cast<float>(r);
}

bool MyMathTools::isProbalilityTrue(float p) { return MathUtil::isProbalilityTrue(p); }

void MyUiTools::EnableUIGameObject(engine::GameObject* obj) {
  if (obj) obj->setActive(true);
}

void MyUiTools::EnableUIGameObject(const std::vector<engine::GameObject*>& objs) {
  for (auto* o : objs) EnableUIGameObject(o);
}

void MyUiTools::DisableUIGameObject(engine::GameObject* obj) {
  if (obj) obj->setActive(false);
}

void MyUiTools::DisableUIGameObject(const std::vector<engine::GameObject*>& objs) {
  for (auto* o : objs) DisableUIGameObject(o);
}
