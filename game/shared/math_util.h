#pragma once
// Small shared value types and static helpers of the race flow: integer and float pairs
// (tagged states and ranges), distinct random draws, a percentage test, and showing or
// hiding interface objects.
#include <cstdint>
#include <optional>
#include <vector>

namespace engine {
class GameObject;
}

// (state id, priority) for the player car's speed states, (lower, upper) elsewhere.
struct Pair {
  int32_t first = 0;
  int32_t second = 0;
  constexpr Pair() = default;
  constexpr Pair(int32_t f, int32_t s) : first(f), second(s) {}
  constexpr bool operator==(const Pair&) const = default;
};

// The same with floats: per-level distance ranges of traffic cars.
struct Pairf {
  float first = 0.0f;
  float second = 0.0f;
  constexpr Pairf() = default;
  constexpr Pairf(float f, float s) : first(f), second(s) {}
  constexpr bool operator==(const Pairf&) const = default;
};

class MathUtil {
 public:
  MathUtil() = delete;

  // `count` distinct integers from min .. max - 1, in the order drawn; nothing when
  // count < 1 or the range holds fewer than `count` integers. Reseeds the shared random
  // generator from the date-time clock first, which affects every later draw too.
  static std::optional<std::vector<int>> getRandomNums(int min, int max, int count);
  // The same draw into `out` (room for `count`), for callers that must not allocate;
  // false (and `out` untouched) where the other form gives nothing.
  static bool getRandomNums(int min, int max, int count, int* out);

  // True with probability p: p = 0 never, p >= 1 always, 0.3 for 30 of the 100 draws.
  static bool isProbalilityTrue(float p);
};

class MyMathTools {
 public:
  MyMathTools() = delete;
  static bool isProbalilityTrue(float p);  // same as MathUtil's
};

// Showing and hiding an interface element is activating or deactivating its object.
// Absent objects are skipped.
class MyUiTools {
 public:
  MyUiTools() = delete;
  static void EnableUIGameObject(engine::GameObject* obj);
  static void EnableUIGameObject(const std::vector<engine::GameObject*>& objs);
  static void DisableUIGameObject(engine::GameObject* obj);
  static void DisableUIGameObject(const std::vector<engine::GameObject*>& objs);
};
