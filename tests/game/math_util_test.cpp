/*
 * Checks the random helpers against a fixed clock and a seeded generator, and the helpers that
 * show and hide objects. Drawing a set of numbers reseeds the shared generator from the clock, so
 * a test fixes the clock first and can then predict that draw and the ones after it. The
 * probability tests seed the generator themselves and replay the same draws.
 */
#include "game/shared/math_util.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <memory>
#include <numeric>
#include <set>

#include "engine/core/clock.h"
#include "engine/core/random.h"
#include "engine/platform/engine.h"

namespace {

class MathUtilTest : public ::testing::Test {
 protected:
  // The clock source is static, so the fixed one is dropped before another test reads the time.
  void TearDown() override { engine::DateTimeClock::setSource({}); }
  void fixClock(int64_t ticks) {
    engine::DateTimeClock::setSource([ticks] { return ticks; });
  }
};

struct RangeCase { int min, max; };

TEST_F(MathUtilTest, FullRangeIsAPermutation) {
  fixClock(637000000000000000LL);
  // The upper bound is excluded: asking for the full width of -3..2 has to give -3, -2, -1, 0 and
  // 1 in some order.
  for (RangeCase c : {RangeCase{0, 5}, RangeCase{-3, 2}, RangeCase{10, 11}, RangeCase{-7, 0}}) {
    auto nums = MathUtil::getRandomNums(c.min, c.max, c.max - c.min);
    ASSERT_TRUE(nums) << c.min << ".." << c.max;
    std::vector<int> sorted = *nums, want(static_cast<size_t>(c.max - c.min));
    std::sort(sorted.begin(), sorted.end());
    std::iota(want.begin(), want.end(), c.min);
    EXPECT_EQ(sorted, want) << c.min << ".." << c.max;
  }
}

TEST_F(MathUtilTest, NothingWhenCountCannotBeMet) {
  struct Case { int min, max, count; };
  // The last case guards the width check: INT_MIN - INT_MAX wraps to 1 in 32 bits, which would
  // seem to allow a count of 1.
  for (Case c : {Case{0, 5, 0}, Case{0, 5, -1}, Case{0, 5, 6}, Case{5, 5, 1}, Case{5, 0, 1}, Case{INT_MAX, INT_MIN, 1}}) {
    EXPECT_FALSE(MathUtil::getRandomNums(c.min, c.max, c.count)) << c.min << " " << c.max << " " << c.count;
  }
}

TEST_F(MathUtilTest, DistinctInRangeAndUpperBoundExcluded) {
  for (int64_t tick = 1; tick < 40; ++tick) {
    fixClock(tick * 7919);
    auto nums = MathUtil::getRandomNums(3, 9, 4);
    ASSERT_TRUE(nums);
    ASSERT_EQ(nums->size(), 4u);
    EXPECT_EQ(std::set<int>(nums->begin(), nums->end()).size(), 4u);
    for (int v : *nums) {
      EXPECT_GE(v, 3);
      EXPECT_LT(v, 9);
    }
  }
  // The widest range must not overflow its size check.
  auto wide = MathUtil::getRandomNums(INT_MIN, INT_MAX, 3);
  // The width here is 4294967295, which wraps to -1 in 32 bits and would look too small for three
  // numbers.
  ASSERT_TRUE(wide);
  EXPECT_EQ(std::set<int>(wide->begin(), wide->end()).size(), 3u);
}

TEST_F(MathUtilTest, SameClockTickGivesSameArrayAndReseedsFromLow32Bits) {
  fixClock(0x100000005LL);
  auto a = MathUtil::getRandomNums(0, 1000, 6);
  engine::Random::shared().range(0, 100);  // other draws in between change nothing
  auto b = MathUtil::getRandomNums(0, 1000, 6);
  ASSERT_TRUE(a && b);
  EXPECT_EQ(*a, *b);
  EXPECT_EQ(engine::Random::shared().seedValue(), 5);

  // Ticks that differ only above bit 31 seed alike.
  fixClock(0x700000005LL);
  EXPECT_EQ(*MathUtil::getRandomNums(0, 1000, 6), *a);

  // The low 32 bits are taken as a signed int.
  fixClock(0x2FFFFFFFFLL);
  MathUtil::getRandomNums(0, 10, 1);
  EXPECT_EQ(engine::Random::shared().seedValue(), -1);

  // Every later draw of the program follows the reseed.
  fixClock(42);
  MathUtil::getRandomNums(0, 10, 1);
  const int after = engine::Random::shared().range(0, 1 << 30);
  // Rebuilds the state by hand: seed 42, then one draw from 0 to 10, as the call above makes for
  // one number. The next draw matches only if the call used up exactly that one.
  engine::Random::shared().seed(42);
  engine::Random::shared().range(0, 10);
  EXPECT_EQ(engine::Random::shared().range(0, 1 << 30), after);
}

// Draws run from 0 to 99. At probability 0 even a draw of 0 has to fail, and at 1 even a 99 has to
// pass.
TEST_F(MathUtilTest, ProbabilityBounds) {
  auto& rng = engine::Random::shared();
  rng.seed(1234);
  for (int i = 0; i < 500; ++i) {
    EXPECT_FALSE(MathUtil::isProbalilityTrue(0.0f));
    EXPECT_FALSE(MathUtil::isProbalilityTrue(-0.5f));
    EXPECT_TRUE(MathUtil::isProbalilityTrue(1.0f));
    EXPECT_TRUE(MathUtil::isProbalilityTrue(1.5f));
    EXPECT_FALSE(MyMathTools::isProbalilityTrue(0.0f));
    EXPECT_TRUE(MyMathTools::isProbalilityTrue(1.0f));
  }
}

TEST_F(MathUtilTest, ProbabilityIsTrueExactlyForDrawsBelowPTimes100) {
  auto& rng = engine::Random::shared();
  for (float p : {0.3f, 0.01f, 0.99f, 0.555f}) {
    rng.seed(77);
    std::vector<int> draws(400);
    // Records the draws first; reseeding with 77 then makes the tested function see the same ones,
    // provided it draws once per call. For 0.555 the draws 0 to 55 count as true.
    for (int& r : draws) r = rng.range(0, 100);
    for (auto* fn : {&MathUtil::isProbalilityTrue, &MyMathTools::isProbalilityTrue}) {
      rng.seed(77);
      for (int r : draws) ASSERT_EQ(fn(p), p * 100.0f > static_cast<float>(r)) << "p " << p << " r " << r;
    }
  }
}

TEST(MyUiToolsTest, ShowsAndHidesOneOrManySkippingAbsent) {
  engine::Engine eng(std::make_unique<engine::HeadlessPlatform>(60));
  auto* a = eng.world().create("a");
  auto* b = eng.world().create("b");
  auto* c = eng.world().create("c", b);
  MyUiTools::DisableUIGameObject(std::vector<engine::GameObject*>{a, nullptr, b});
  // Hiding b leaves the child's own flag alone but makes it inactive in the hierarchy, so showing
  // b brings c back.
  EXPECT_FALSE(a->activeSelf());
  EXPECT_FALSE(b->activeSelf());
  EXPECT_FALSE(c->activeInHierarchy());
  MyUiTools::EnableUIGameObject(b);
  EXPECT_TRUE(c->activeInHierarchy());
  EXPECT_FALSE(a->activeSelf());
  MyUiTools::EnableUIGameObject(std::vector<engine::GameObject*>{a});
  EXPECT_TRUE(a->activeSelf());
  MyUiTools::DisableUIGameObject(static_cast<engine::GameObject*>(nullptr));
  MyUiTools::EnableUIGameObject(static_cast<engine::GameObject*>(nullptr));
}

}  // namespace
