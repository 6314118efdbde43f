// Coin patterns, coins, the magnet pickup and their pools: the curve offsets, where each
// pattern puts its coins, the magnet flight, the touch tests, pause, and the pools' retry.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>
#include <vector>

#include "engine/core/random.h"
#include "engine/core/time.h"
#include "engine/scene/game_object.h"
#include "game/pickups/gold.h"
#include "game/pickups/gold_creater.h"
#include "game/pickups/magnet.h"
#include "game/pickups/pool_controllers.h"
#include "game/shared/coin_total.h"
#include "support/pickup_fixture.h"

using engine::GameObject;
using engine::Vec3;
using pickuptest::PickupFixture;
using S = GameState::State;

namespace {

// ------------------------------------------------------------------ curves

TEST(CoinCurves, OffsetsAtEveryWholeIndex) {
  // The curves are built by a direct call here, with no world or frame behind them.
  GoldCreater g;
  g.buildCurves();
  // Each table holds the sideways offset by coin index, rounded to two decimals, so the 0.006
  // tolerance just covers the rounding. The S is odd about index 5: index 3 gives 2.83 and index 7
  // gives -2.83.
  const float s[] = {0, 1.06f, 2.69f, 2.83f, 1.70f, 0, -1.70f, -2.83f, -2.69f, -1.06f, 0};
  const float o[] = {0, 1.77f, 3.66f, 3.66f, 1.77f, 0};
  // The arrow widens by a third per index, so index 4 gives 4/3, about 1.33.
  const float a[] = {0, 0.33f, 0.67f, 1.0f, 1.33f};
  for (int i = 0; i <= 10; ++i) {
    EXPECT_NEAR(g.curve_S_Shape.evaluate(static_cast<float>(i)), s[i], 0.006f) << "S " << i;
    EXPECT_NEAR(g.curve_middle_S_Shape.evaluate(static_cast<float>(i)), s[i], 0.006f) << "middle S " << i;
  }
  for (int i = 0; i <= 5; ++i) EXPECT_NEAR(g.curve_O_Shape.evaluate(static_cast<float>(i)), o[i], 0.006f) << "O " << i;
  for (int i = 0; i <= 4; ++i) EXPECT_NEAR(g.curve_jiantou_Shape.evaluate(static_cast<float>(i)), a[i], 0.006f) << "arrow " << i;
}

// ------------------------------------------------------------------ saturation

struct SatCase {
  const char* name;
  int32_t total;
  // Wider than the total, so an amount that does not fit 32 bits, such as 2^40, reaches the
  // function uncut.
  int64_t add;
  int32_t want;
};
// GoogleTest finds this by its name and argument types and prints the case's name on failure
// instead of its raw bytes.
void PrintTo(const SatCase& c, std::ostream* os) { *os << c.name; }
class CoinTotal : public ::testing::TestWithParam<SatCase> {};
TEST_P(CoinTotal, AddsWithoutWrapping) {
  EXPECT_EQ(coins::addSaturating(GetParam().total, GetParam().add), GetParam().want);
}
constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
// Sums outside the 32-bit range stop at the nearer end: kMax - 5 plus 6 is one too many and gives
// kMax, and kMin + 1 minus 5 gives kMin. The last argument names each test after its case, so
// names must be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(Cases, CoinTotal,
                         ::testing::Values(SatCase{"Plain", 100, 25, 125}, SatCase{"ToTheLimit", kMax - 5, 5, kMax},
                                           SatCase{"PastTheLimit", kMax - 5, 6, kMax}, SatCase{"AtTheLimit", kMax, 1, kMax},
                                           SatCase{"HugeAmount", 10, int64_t{1} << 40, kMax},
                                           SatCase{"Spend", 50, -20, 30}, SatCase{"SpendPastTheFloor", kMin + 1, -5, kMin}),
                         [](const auto& i) { return std::string(i.param.name); });

// ------------------------------------------------------------------ patterns

struct CoinXZ {
  float x, z;
};

class CoinPatterns : public PickupFixture {
 protected:
  GoldCreater* creater = nullptr;
  void SetUp() override {
    // The base fixture goes first, because the lines below need its world and engine.
    PickupFixture::SetUp();
    creater = world().create("GoldCreater")->addComponent<GoldCreater>();
    eng->frame();
  }
  // The coins out now, in the order they were placed.
  std::vector<CoinXZ> placed() const {
    // Reads the pool's live list and checks each coin's height on the way, so every test that uses
    // make() also checks that coins lie at 0.75.
    std::vector<CoinXZ> out;
    for (GameObject* c : GoldPoolController::instance->listCurrent) {
      const Vec3 p = c->transform().localPosition();
      EXPECT_FLOAT_EQ(p.y, 0.75f);
      out.push_back({p.x, p.z});
    }
    return out;
  }
  std::vector<CoinXZ> make(int type, float z0 = 200.0f) {
    // Emptying the pool first leaves only the new pattern in the list; otherwise coins of an
    // earlier call would shift the indices the tests rely on.
    GoldPoolController::instance->retry();
    creater->createGold(type, Vec3(13.0f, 4.0f, z0));  // x and y of the start are not used
    return placed();
  }
};

// Both shapes place the whole right side first and then its mirror image, so coin i pairs with
// coin i + 6 in the oval and i + 5 in the arrow. Rows are 8 apart. Where the offset is 0, at both
// ends of the oval and the arrow's tip, two coins share one spot.
TEST_F(CoinPatterns, OvalAndArrowSitOnTheCentreLine) {
  const float o[] = {0, 1.77f, 3.66f, 3.66f, 1.77f, 0};
  auto oval = make(GoldCreater::Type_O_Shape);
  ASSERT_EQ(oval.size(), 12u);
  for (int i = 0; i < 6; ++i) {
    EXPECT_NEAR(oval[i].x, o[i], 0.01f);
    EXPECT_NEAR(oval[i + 6].x, -o[i], 0.01f);
    EXPECT_FLOAT_EQ(oval[i].z, 200.0f + 8.0f * i);
    EXPECT_FLOAT_EQ(oval[i + 6].z, 200.0f + 8.0f * i);
  }
  auto arrow = make(GoldCreater::Type_jiatou_Shape, 150.0f);
  ASSERT_EQ(arrow.size(), 10u);
  for (int i = 0; i < 5; ++i) {
    // Twice the value of the arrow curve: at i = 4 the curve gives 1.33 and the coin lies at 2.67.
    EXPECT_NEAR(arrow[i].x, 2.0f * i / 3.0f, 0.01f);
    EXPECT_NEAR(arrow[i + 5].x, -2.0f * i / 3.0f, 0.01f);
    EXPECT_FLOAT_EQ(arrow[i].z, 150.0f + 8.0f * i);
  }
}

TEST_F(CoinPatterns, LinesAndSCurvesDrawTheirLanes) {
  const float s[] = {0, 1.06f, 2.69f, 2.83f, 1.70f, 0, -1.70f, -2.83f, -2.69f, -1.06f, 0};
  std::set<float> sCentres;
  for (int seed = 0; seed < 40; ++seed) {
    // Patterns draw their lanes from the shared generator, so seeding it makes a failing case
    // repeatable.
    engine::Random::shared().seed(seed);
    auto line = make(GoldCreater::Type_OneLine);
    ASSERT_EQ(line.size(), 5u);
    for (int i = 0; i < 5; ++i) {
      EXPECT_FLOAT_EQ(line[i].x, line[0].x);
      EXPECT_FLOAT_EQ(line[i].z, 200.0f + 8.0f * i);
    }
    for (int type : {GoldCreater::Type_S_Shape, GoldCreater::Type_Middle_S_Shape}) {
      auto sc = make(type);
      ASSERT_EQ(sc.size(), 11u);
      // The S offset at index 0 is 0, so the first coin's x is the lane centre itself.
      const float centre = sc[0].x;
      sCentres.insert(centre);
      for (int i = 0; i <= 10; ++i) {
        EXPECT_NEAR(sc[i].x - centre, s[i], 0.01f);
        // The widest case is a centre at 3.9 plus the offset 2.83, which is 6.73. An S centred on
        // an outer lane at 7.8 would reach 10.63 and fail here.
        EXPECT_LE(std::fabs(sc[i].x), 6.74f);
      }
    }
    auto two = make(GoldCreater::Type_TwoLine);
    ASSERT_EQ(two.size(), 10u);
    // Coins 0 to 4 form the first line and 5 to 9 the second, so this compares the lanes of the
    // two lines.
    EXPECT_NE(two[0].x, two[5].x);
  }
  // Lanes 1 to 3 only, and all three of them over the draws.
  EXPECT_EQ(sCentres, (std::set<float>{-3.9f, 0.0f, 3.9f}));
}

TEST_F(CoinPatterns, SecondLineAfterLaneFourRepeatedGoesToLaneZero) {
  // A seed whose first two lane draws are both 4.
  int seed = -1;
  // The loop ends at the first seed that fits. The second draw is made only when the first gave 4,
  // which does no harm since every pass seeds afresh.
  for (int s = 0; s < 100000 && seed < 0; ++s) {
    engine::Random::shared().seed(s);
    const int a = engine::Random::shared().range(0, 5);
    if (a == 4 && engine::Random::shared().range(0, 5) == 4) seed = s;
  }
  ASSERT_GE(seed, 0);
  // The search used up draws, so the generator is seeded again to replay the two 4s. This works
  // only while the two lanes are the first draws made inside make().
  engine::Random::shared().seed(seed);
  auto two = make(GoldCreater::Type_TwoLine);
  ASSERT_EQ(two.size(), 10u);
  // Lane centres are 3.9 apart around 0, so lane 4 is at 7.8 and lane 0 at -7.8.
  EXPECT_FLOAT_EQ(two[0].x, 7.8f);
  EXPECT_FLOAT_EQ(two[5].x, -7.8f);
}

TEST_F(CoinPatterns, UnknownPatternPlacesNothingAndDestroyAllEmptiesTheRoad) {
  EXPECT_TRUE(make(6).empty());
  EXPECT_TRUE(make(-1).empty());
  // Puts twelve coins out, so the count of zero below is the work of destroyAllGolds().
  make(GoldCreater::Type_O_Shape);
  creater->destroyAllGolds();
  EXPECT_EQ(coinsOut(), 0u);
}

// ------------------------------------------------------------------ coins

TEST_F(PickupFixture, TouchTestBoundaries) {
  struct Case {
    float dx, dz;
    bool touch;
  };
  // Both limits are exclusive: 1.5 sideways and 2.75 along the road already miss. These two values
  // and their sums with 3 and 50 are exact in binary, so rounding cannot tip the boundary cases.
  const Case cases[] = {{0, 0, true}, {1.49f, 0, true}, {1.5f, 0, false}, {-1.49f, 2.74f, true}, {0, 2.75f, false},
                        {0, -2.76f, false}};
  GameObject* c = coinAt(0.0f, 100.0f);
  Gold* g = c->getComponent<Gold>();
  for (const Case& k : cases) {
    c->transform().setPosition(Vec3(3.0f + k.dx, 0.75f, 50.0f + k.dz));
    EXPECT_EQ(g->isCarCollsion(Vec3(3.0f, 0.2f, 50.0f)), k.touch) << k.dx << "," << k.dz;
  }
  // The magnet's test is wider: 1.6 by 2.85, on local positions.
  GameObject* m = MagnetPoolController::instance->InitEffect(100.0f);
  Magnet* mg = m->getComponent<Magnet>();
  m->transform().setLocalPosition(Vec3(1.59f, 1.2f, 2.84f));
  EXPECT_TRUE(mg->isCarCollsion(Vec3(0.0f, 0.2f, 0.0f)));
  m->transform().setLocalPosition(Vec3(1.6f, 1.2f, 0.0f));
  EXPECT_FALSE(mg->isCarCollsion(Vec3(0.0f, 0.2f, 0.0f)));
}

TEST_F(PickupFixture, CoinScrollsSpinsBelow185AndIsLeftBehind) {
  // At 60 units a second, one frame of 1/60 s scrolls a coin by exactly 1, so 200 becomes 199.
  CarController::carSpeed = 60.0f;
  GameObject* far = coinAt(7.8f, 200.0f);
  GameObject* near = coinAt(7.8f, 100.0f);
  eng->frame();
  EXPECT_NEAR(far->transform().localPosition().z, 199.0f, 1e-3f);
  // After the frame this coin is at 199, still beyond 185, while the other is at 99 and has begun
  // to spin.
  EXPECT_EQ(far->transform().localRotation(), engine::identityQuat());
  EXPECT_NE(near->transform().localRotation(), engine::identityQuat());
  // The next frame carries it from -14.5 to -15.5, behind the car, where it goes back to the pool.
  near->transform().setLocalPosition(Vec3(7.8f, 0.75f, -14.5f));
  eng->frame();
  EXPECT_FALSE(near->activeSelf());
  EXPECT_EQ(coinsOut(), 1u);
  EXPECT_EQ(RaceInterface::goldGetCount, 0);  // passed, not collected
}

TEST_F(PickupFixture, DoubledCoinsAreCollectedTogetherAsTwo) {
  // With no scrolling the coins stay 1 ahead of the car, well inside the touch limit of 2.75.
  CarController::carSpeed = 0.0f;
  const Vec3 at = carPos();
  // Two coins on one spot, as at the tip of an arrow. Each must count and play its own sound, even
  // in the same frame.
  coinAt(at.x, at.z + 1.0f);
  coinAt(at.x, at.z + 1.0f);
  eng->frame();
  EXPECT_EQ(RaceInterface::goldGetCount, 2);
  EXPECT_EQ(RaceStats::coinsCollected, 2);
  EXPECT_EQ(coinsOut(), 0u);
  EXPECT_EQ(count("play:" + std::to_string(audioIndex(AudioName::getGold))), 2);
  // Each pick-up flashes at the car's front, riding with it.
  ASSERT_EQ(GoldEffectController::instance->effects.listCurrent.size(), 2u);
  EXPECT_EQ(GoldEffectController::instance->effects.listCurrent[0]->parent(), car()->initPoint_front);
}

TEST_F(PickupFixture, MagnetFlightRules) {
  CarController::carSpeed = 30.0f;
  const float carZ = carPos().z;
  // Two frames at 30 units a second scroll by 1 in total, so this coin ends 40 ahead and is still
  // not drawn in, while the one that starts at 39 is.
  GameObject* beyond = coinAt(3.9f, carZ + 41.0f);
  GameObject* within = coinAt(3.9f, carZ + 39.0f);
  ui->magnetOn = true;
  eng->frame();  // the coins learn that the power-up runs
  eng->frame();
  EXPECT_FALSE(beyond->getComponent<Gold>()->moveOnMagnet);
  EXPECT_NEAR(beyond->transform().localPosition().z, carZ + 40.0f, 1e-3f);  // scrolled only
  Gold* g = within->getComponent<Gold>();
  EXPECT_TRUE(g->moveOnMagnet);
  // Scrolling changes only z, so a smaller x can come only from the magnet's pull.
  EXPECT_LT(std::fabs(within->transform().position().x), 3.9f);

  // It keeps flying after the power-up ends, and reaches the car.
  ui->magnetOn = false;
  // With scrolling stopped, only the flight can bring the coin in. The loop's limit of 60 frames,
  // one second, keeps a coin that never arrives from hanging the test.
  CarController::carSpeed = 0.0f;
  for (int i = 0; i < 60 && within->activeSelf(); ++i) eng->frame();
  EXPECT_FALSE(within->activeSelf());
  EXPECT_EQ(RaceInterface::goldGetCount, 1);
}

TEST_F(PickupFixture, FlyingCoinTurnsBackPastTheCar) {
  GameObject* c = coinAt(0.0f, 20.0f);
  Gold* g = c->getComponent<Gold>();
  const float dt = 1.0f / 60.0f;
  // The first call fixes the speed so that the starting distance takes 0.7 s: 10 / 0.7 / 60 is
  // about 0.238 a frame, and the coin moves from 20 to about 19.762.
  g->goldMagnetTrackNew(Vec3(0.0f, 0.2f, 10.0f), dt);  // starts 10 ahead
  const float step = 10.0f / 0.7f * dt;
  EXPECT_NEAR(c->transform().position().z, 20.0f - step, 1e-4f);
  c->transform().setPosition(Vec3(0.0f, 0.75f, 5.0f));  // now behind the car
  // The step is still 0.238 although the coin is now only 5 away, so the speed is kept from the
  // first call and only the direction is chosen anew.
  g->goldMagnetTrackNew(Vec3(0.0f, 0.2f, 10.0f), dt);
  EXPECT_NEAR(c->transform().position().z, 5.0f + step, 1e-4f);
  c->transform().setPosition(Vec3(0.0f, 0.75f, 10.0f));  // level with it
  // Level with the car there is no direction to take along z, so the coin must stay instead of
  // jittering around it.
  g->goldMagnetTrackNew(Vec3(0.0f, 0.2f, 10.0f), dt);
  EXPECT_NEAR(c->transform().position().z, 10.0f, 1e-6f);
}

TEST_F(PickupFixture, PauseFreezesCoinsAndMagnets) {
  CarController::carSpeed = 40.0f;
  GameObject* coin = coinAt(-3.9f, 100.0f);
  GameObject* magnet = MagnetPoolController::instance->InitEffect(120.0f);
  ui->magnetOn = true;
  eng->frame();
  // Taken after a running frame and compared exactly. Unpaused, the 30 frames below would scroll
  // both objects by 20 units.
  const Vec3 cp = coin->transform().localPosition(), mp = magnet->transform().localPosition();
  const engine::Quat cr = coin->transform().localRotation(), mr = magnet->transform().localRotation();
  GameState::state = S::Pause;
  for (int i = 0; i < 30; ++i) eng->frame();
  EXPECT_EQ(coin->transform().localPosition(), cp);
  EXPECT_EQ(coin->transform().localRotation(), cr);
  EXPECT_EQ(magnet->transform().localPosition(), mp);
  EXPECT_EQ(magnet->transform().localRotation(), mr);
}

TEST_F(PickupFixture, MagnetLandsInALaneAndCountsOnce) {
  std::set<float> xs;
  for (int i = 0; i < 60; ++i) {
    GameObject* m = MagnetPoolController::instance->InitEffect(170.0f);
    const Vec3 p = m->transform().localPosition();
    EXPECT_FLOAT_EQ(p.y, 1.2f);
    EXPECT_FLOAT_EQ(p.z, 170.0f);
    EXPECT_EQ(m->transform().localScale(), Vec3(1.5f));
    xs.insert(p.x);
    // Giving each magnet back before the next draw leaves the road empty for the second half of
    // the test.
    MagnetPoolController::instance->HideEffect(m);
  }
  EXPECT_EQ(xs, (std::set<float>{-7.8f, -3.9f, 0.0f, 3.9f, 7.8f}));

  CarController::carSpeed = 0.0f;
  GameObject* m = MagnetPoolController::instance->InitEffect(170.0f);
  // 0.5 aside and 1 ahead lies inside the magnet's 1.6 by 2.85 limits.
  m->transform().setLocalPosition(car()->transform().localPosition() + Vec3(0.5f, 1.0f, 1.0f));
  eng->frame();
  // The second frame shows that a collected magnet does not start the power-up again.
  eng->frame();
  EXPECT_EQ(ui->magnetStarts, 1);
  EXPECT_FALSE(m->activeSelf());
  EXPECT_EQ(MagnetEffectController::instance->effects.listCurrent.size(), 1u);
}

// ------------------------------------------------------------------ pools

TEST_F(PickupFixture, RetryReturnsEverythingAndCancelsFlashTimers) {
  CarController::carSpeed = 0.0f;
  coinAt(0.0f, 150.0f);
  MagnetPoolController::instance->InitEffect(170.0f);
  GameObject* flash = GoldEffectController::instance->InitEffect(Vec3(0.0f, 1.0f, 8.0f));
  GameObject* mflash = MagnetEffectController::instance->InitEffect(Vec3(0.0f, 1.0f, 8.0f));
  ASSERT_TRUE(flash && mflash);
  // Half a second passes, so both flashes are still showing with their timers running when the
  // retry comes.
  for (int i = 0; i < 30; ++i) eng->frame();
  AllSpawnPoolRoot::instance->retry();
  EXPECT_EQ(coinsOut(), 0u);
  EXPECT_TRUE(MagnetPoolController::instance->listCurrent.empty());
  EXPECT_TRUE(GoldEffectController::instance->effects.listCurrent.empty());
  EXPECT_FALSE(flash->activeSelf());
  EXPECT_EQ(flash->parent(), &GoldEffectController::instance->gameObject());
  // The same flash handed out again must not be taken back by the cancelled timer.
  GameObject* again = GoldEffectController::instance->InitEffect(Vec3(0.0f, 1.0f, 8.0f));
  // The check below means something only if the pool hands out the very object that the old timer
  // was set for.
  ASSERT_EQ(again, flash);
  for (int i = 0; i < 45; ++i) eng->frame();  // 0.75 s: the old timer would have fired
  EXPECT_TRUE(again->activeSelf());
  // Now 65 frames, about 1.08 s, since the flash was handed out again, so its own new timer has
  // ended it.
  for (int i = 0; i < 20; ++i) eng->frame();
  EXPECT_FALSE(again->activeSelf());
  EXPECT_TRUE(GoldEffectController::instance->effects.listCurrent.empty());
}

}  // namespace
