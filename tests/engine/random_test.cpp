// The shared random generator's ranges and reproducibility.
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "engine/core/random.h"

using engine::Random;

namespace {

// Seeds whose first draw is at an end of the 24-bit float scale (found by search once).
constexpr int32_t kSeedFirstDrawOne = 14784396;
constexpr int32_t kSeedFirstDrawZero = 68341133;

TEST(RandomTest, IntegerDrawsExcludeTheUpperBound) {
  Random r;
  r.seed(99);
  std::set<int> seen;
  for (int i = 0; i < 5000; ++i) {
    int v = r.range(0, 5);
    ASSERT_GE(v, 0);
    ASSERT_LT(v, 5);
    seen.insert(v);
  }
  EXPECT_EQ(seen, (std::set<int>{0, 1, 2, 3, 4}));
  for (int i = 0; i < 1000; ++i) {
    int v = r.range(40, 100);
    ASSERT_GE(v, 40);
    ASSERT_LT(v, 100);
  }
  EXPECT_EQ(r.range(3, 3), 3);
  EXPECT_EQ(r.range(5, 2), 5);
  EXPECT_EQ(r.range(-1, 0), -1);
  r.range(INT32_MIN, INT32_MAX);  // the whole span does not overflow
}

TEST(RandomTest, FloatDrawsIncludeBothEnds) {
  struct Case { float lo, hi; };
  for (Case c : {Case{0.0f, 1.0f}, Case{-8.0f, 8.0f}, Case{0.1f, 0.3f}, Case{-7.8f, 7.8f}, Case{0.35f, 0.9f}}) {
    SCOPED_TRACE(testing::Message() << c.lo << ".." << c.hi);
    Random r;
    r.seed(kSeedFirstDrawOne);
    EXPECT_EQ(r.range(c.lo, c.hi), c.hi);
    r.seed(kSeedFirstDrawZero);
    EXPECT_EQ(r.range(c.lo, c.hi), c.lo);
    r.seed(5);
    for (int i = 0; i < 20000; ++i) {
      float v = r.range(c.lo, c.hi);
      ASSERT_GE(v, c.lo);
      ASSERT_LE(v, c.hi);
    }
  }
  Random r;
  r.seed(kSeedFirstDrawOne);
  EXPECT_EQ(r.value(), 1.0f);
}

TEST(RandomTest, SameSeedGivesTheSameSequence) {
  Random a, b, c;
  a.seed(2024);
  b.seed(2024);
  c.seed(2025);
  bool differs = false;
  for (int i = 0; i < 200; ++i) {
    int ai = a.range(0, 1000);
    ASSERT_EQ(ai, b.range(0, 1000));
    float af = a.range(-1.0f, 1.0f);
    ASSERT_EQ(af, b.range(-1.0f, 1.0f));
    if (ai != c.range(0, 1000)) differs = true;
    c.range(-1.0f, 1.0f);
  }
  EXPECT_TRUE(differs);
  EXPECT_EQ(a.seedValue(), 2024);
  // Reseeding restarts the sequence.
  a.seed(2024);
  Random fresh;
  fresh.seed(2024);
  EXPECT_EQ(a.range(0, 1 << 30), fresh.range(0, 1 << 30));
}

// The draws are mapped by our own code from mt19937's words (which the standard fixes bit
// for bit), so these values hold with libstdc++, libc++ (web, Android) and any other. The
// wide span rejects about half of the words and so checks the redraw path too.
TEST(RandomTest, DrawsAreTheSameWithEveryStandardLibrary) {
  struct Case { int lo, hi; std::vector<int> want; };
  for (const Case& c : {Case{0, 5, {2, 0, 3, 4, 1, 0}},
                        Case{-1000000000, 1200000000, {211755389, -844405264, 557925208, -360009565}}}) {
    Random r;
    r.seed(3);
    std::vector<int> got;
    for (size_t i = 0; i < c.want.size(); ++i) got.push_back(r.range(c.lo, c.hi));
    EXPECT_EQ(got, c.want) << c.lo << ".." << c.hi;
  }
  Random r;
  r.seed(3);
  EXPECT_EQ(r.range(-7.8f, 7.8f), 0.792448044f);
  EXPECT_EQ(r.range(-7.8f, 7.8f), -6.69669247f);
  EXPECT_EQ(r.range(-7.8f, 7.8f), 3.24710655f);
}

}  // namespace
