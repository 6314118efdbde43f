// Keyframe curves and animation players.
#include <gtest/gtest.h>

#include <limits>

#include "engine/anim/animation.h"
#include "engine/anim/curve.h"
#include "engine/core/time.h"
#include "support/engine_fixture.h"

using namespace engine;

namespace {

// The coin patterns' curves, built from their keys as the pickups code builds them.
Curve sCurve(float count = 10) { return Curve({{0, 0}, {0.25f * count, 3}, {0.75f * count, -3}, {count, 0}}); }
Curve oCurve(float count = 5) {
  return Curve({Keyframe{0, 0, 0, 1}, Keyframe{0.5f * count, 4, 0, 0}, Keyframe{count, 0, -1, 0}});
}
Curve arrowCurve() {
  Curve c;
  for (int i = 0; i < 20; ++i) c.addKey(static_cast<float>(i), i / 3.0f);
  return c;
}

struct CurveCase {
  const char* name;
  Curve curve;
  std::vector<double> offsets;  // at whole-number times 0, 1, 2, ...
};
void PrintTo(const CurveCase& c, std::ostream* os) { *os << c.name; }

class CoinCurves : public ::testing::TestWithParam<CurveCase> {};

TEST_P(CoinCurves, GiveTheCoinTableOffsetsToTwoDecimals) {
  const auto& c = GetParam();
  for (size_t i = 0; i < c.offsets.size(); ++i)
    EXPECT_NEAR(c.curve.evaluate(static_cast<float>(i)), c.offsets[i], 0.005) << "index " << i;
}

INSTANTIATE_TEST_SUITE_P(Table, CoinCurves,
    ::testing::Values(CurveCase{"S", sCurve(), {0, 1.06, 2.69, 2.83, 1.70, 0, -1.70, -2.83, -2.69, -1.06, 0}},
                      CurveCase{"O", oCurve(), {0, 1.77, 3.66, 3.66, 1.77, 0}},
                      CurveCase{"arrow", arrowCurve(), {0, 0.33, 0.67, 1, 1.33}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CurveTest, HoldsItsEndValuesAndKeepsKeysSorted) {
  Curve c({{2, 5}, {0, 1}, {1, 3}});
  EXPECT_FLOAT_EQ(c.evaluate(-4), 1);
  EXPECT_FLOAT_EQ(c.evaluate(9), 5);
  EXPECT_FLOAT_EQ(c.evaluate(1), 3);
  EXPECT_FLOAT_EQ(c.length(), 2);
  c.addKey(1.5f, 10);
  EXPECT_FLOAT_EQ(c.evaluate(1.5f), 10);
  EXPECT_FLOAT_EQ(Curve().evaluate(3), 0);
  // A tangent is a slope per unit of time, whatever the key interval: a line of slope 2
  // given as tangents is reproduced exactly between keys 4 apart.
  Curve line({Keyframe{0, 0, 2, 2}, Keyframe{4, 8, 2, 2}});
  for (float t : {0.5f, 1.0f, 2.0f, 3.3f}) EXPECT_NEAR(line.evaluate(t), 2 * t, 1e-5f);
}

// Any time, and keys of any time, give a value from the curve's own keys: a NaN (a frame
// time a damaged recording once fed the players) reads the first key, never past the end.
TEST(CurveTest, EveryTimeGivesAValueOfTheCurve) {
  const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
  struct Case { const char* name; std::vector<Keyframe> keys; float t; float want; };
  const Case cases[] = {
      {"NaN time", {{0, 1}, {1, 3}, {2, 5}}, nan, 1},
      {"+inf time", {{0, 1}, {1, 3}, {2, 5}}, inf, 5},
      {"-inf time", {{0, 1}, {1, 3}, {2, 5}}, -inf, 1},
      {"NaN key last", {{nan, 9}, {0, 1}, {1, 3}}, 0.0f, 1},
      {"NaN key, time past the others", {{0, 1}, {nan, 9}, {1, 3}}, 5.0f, 3},
      {"NaN key, NaN time", {{nan, 9}, {0, 1}}, nan, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Curve curve(c.keys);
    EXPECT_FLOAT_EQ(curve.evaluate(c.t), c.want);
  }
}

// ---------------------------------------------------------------- players

class AnimationTest : public testsupport::EngineTest {
 protected:
  Animation* anim = nullptr;
  float value = -1;
  std::vector<std::string> fired;

  std::shared_ptr<AnimationClip> clip(std::string name, float length, WrapMode wrap) {
    auto c = std::make_shared<AnimationClip>();
    c->name = std::move(name);
    c->length = length;
    c->wrap = wrap;
    // Tangents of the line's slope: the track is linear, 10 per second.
    c->tracks.push_back({Curve({Keyframe{0, 0, 10, 10}, Keyframe{length, 10 * length, 10, 10}}), [this](GameObject& o, float v) {
                           if (&o == &anim->gameObject()) value = v;  // clips are shared by players
                         }});
    return c;
  }
  void addEvent(AnimationClip& c, float t, std::string tag) {
    c.events.push_back({t, [this, tag](GameObject&) { fired.push_back(tag + "@" + std::to_string(Time::frameCount())); }});
  }
  void SetUp() override { anim = world().create("Car")->addComponent<Animation>(); }
};

TEST_F(AnimationTest, TrackDrivesAValueAndOnceClipsStopAtTheirEnd) {
  auto c = clip("Move_left", 0.5f, WrapMode::Once);
  addEvent(*c, 0.0f, "begin");
  addEvent(*c, 0.25f, "middle");
  addEvent(*c, 0.5f, "end");
  anim->addClip(c);
  EXPECT_FALSE(anim->play("Unknown"));
  ASSERT_TRUE(anim->play("Move_left"));
  EXPECT_FLOAT_EQ(value, 0.0f);  // sampled at once
  EXPECT_TRUE(anim->isPlaying("Move_left"));
  frames(15);  // 0.25 s
  EXPECT_NEAR(value, 2.5f, 1e-4f);
  EXPECT_EQ(fired, (std::vector<std::string>{"begin@1", "middle@15"}));
  frames(15);
  EXPECT_NEAR(value, 5.0f, 1e-4f);
  EXPECT_FALSE(anim->isPlaying());
  frames(30);
  EXPECT_EQ(fired, (std::vector<std::string>{"begin@1", "middle@15", "end@30"}));
}

TEST_F(AnimationTest, LoopingEventsFireOncePerCycle) {
  auto c = clip("N_AnimationStart", 0.25f, WrapMode::Loop);
  addEvent(*c, 0.0f, "zero");
  addEvent(*c, 0.1f, "tenth");
  anim->addClip(c);
  // One cycle every 15 frames.
  anim->play("N_AnimationStart");
  frames(60);
  int zero = 0, tenth = 0;
  for (auto& f : fired) (f.rfind("zero", 0) == 0 ? zero : tenth)++;
  EXPECT_EQ(tenth, 4);
  EXPECT_GE(zero, 4);
  EXPECT_LE(zero, 5);
  fired.clear();
  // A pause on the clip's first frame must not fire its start events again and again.
  anim->play("N_AnimationStart");
  Time::timeScale = 0;
  frames(30);
  Time::timeScale = 1;
  EXPECT_LE(fired.size(), 1u);
}

TEST_F(AnimationTest, LoopWrappingExactlyOnAFrameFiresStartEventsOnce) {
  eng = testsupport::makeEngine(64);  // binary-exact frame times: every wrap lands on a frame
  anim = world().create("Car")->addComponent<Animation>();
  auto c = clip("blink", 0.5f, WrapMode::Loop);
  addEvent(*c, 0.0f, "zero");
  anim->addClip(c);
  anim->setSpeed("blink", 8.0f);  // 0.125 a frame: four frames a cycle
  anim->play("blink");
  frames(15);
  // Cycles begin at frames 1, 4 (0.5 reached), 8 and 12.
  EXPECT_EQ(fired, (std::vector<std::string>{"zero@1", "zero@4", "zero@8", "zero@12"}));
}

TEST_F(AnimationTest, SpeedPerClipStopAndDefaultClip) {
  auto slow = clip("car_Recover", 1.0f, WrapMode::ClampForever);
  auto fast = clip("Move_right", 1.0f, WrapMode::ClampForever);
  anim->addClip(slow);
  anim->addClip(fast);
  anim->setSpeed("Move_right", 2.0f);
  EXPECT_FLOAT_EQ(anim->speed("Move_right"), 2.0f);
  EXPECT_FLOAT_EQ(anim->speed("car_Recover"), 1.0f);
  anim->play("Move_right");
  frames(15);
  EXPECT_NEAR(value, 5.0f, 1e-4f);
  anim->play("car_Recover");
  frames(15);
  EXPECT_NEAR(value, 2.5f, 1e-4f);
  anim->stop();
  EXPECT_FALSE(anim->isPlaying());
  frames(10);
  EXPECT_NEAR(value, 2.5f, 1e-4f);  // stopped: no more sampling

  // ClampForever holds its last pose and keeps playing.
  anim->play("car_Recover");
  frames(90);
  EXPECT_NEAR(value, 10.0f, 1e-4f);
  EXPECT_TRUE(anim->isPlaying("car_Recover"));

  // The default clip plays on start when asked to.
  GameObject* other = world().create("Other");
  other->setActive(false);
  auto* a2 = other->addComponent<Animation>();
  a2->addClip(slow);
  a2->setDefaultClip("car_Recover");
  a2->playAutomatically = true;
  EXPECT_FALSE(a2->isPlaying());
  other->setActive(true);
  frames(1);
  EXPECT_TRUE(a2->isPlaying("car_Recover"));
  a2->stop();
  EXPECT_TRUE(a2->play());
}

TEST_F(AnimationTest, PlayersOfInactiveOrDestroyedObjectsDoNotAdvance) {
  auto c = clip("spin", 1.0f, WrapMode::Loop);
  addEvent(*c, 0.5f, "half");
  anim->addClip(c);
  anim->play("spin");
  frames(10);
  anim->gameObject().setActive(false);
  frames(60);
  EXPECT_TRUE(fired.empty());
  anim->gameObject().setActive(true);
  frames(30);
  EXPECT_EQ(fired.size(), 1u);
  // An event that turns its own player off must not make the next player skip a frame.
  fired.clear();
  auto off = clip("off", 0.1f, WrapMode::Loop);
  off->events.push_back({0.05f, [this](GameObject& o) { fired.push_back("off"); o.setActive(false); }});
  auto kill = clip("kill", 0.1f, WrapMode::Loop);
  kill->events.push_back({0.05f, [this](GameObject& o) { fired.push_back("kill"); o.world().destroy(&o); }});
  auto* pa = world().create("A")->addComponent<Animation>();
  auto* pb = world().create("B")->addComponent<Animation>();  // right after A in the frame order
  auto* pk = world().create("K")->addComponent<Animation>();
  pa->addClip(off);
  pk->addClip(kill);
  pb->addClip(clip("spin", 1.0f, WrapMode::Loop));
  pa->play("off");
  pk->play("kill");
  pb->play("spin");
  frames(30);
  EXPECT_EQ(fired, (std::vector<std::string>{"off", "kill"}));
  EXPECT_NEAR(pb->time(), 30.0f / 60, 1e-4f);
}

}  // namespace
