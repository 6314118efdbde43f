// Lanes, the spawner, one traffic car's behaviour and the registry.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>

#include "engine/anim/animation.h"
#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/mixer.h"
#include "engine/audio/synth.h"
#include "engine/core/random.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/mesh_renderer.h"
#include "game/art/traffic_cars.h"
#include "game/car/player_car_head_lights.h"
#include "game/data/game_date.h"
#include "game/shared/lane.h"
#include "support/traffic_fixture.h"

using traffictest::TrafficFixture;
using ST = AI::SteeringType;

// ------------------------------------------------------------------ lanes

TEST(Lanes, CentresAndTheLaneOfAPositionWithTheirBoundaries) {
  // Lanes lie 3.9 apart around the centre lane 2. A number outside 0 to 4 gives x 0, the same as
  // lane 2, so a caller cannot tell a bad lane from the centre by its x.
  const struct { int lane; float x; } centres[] = {{-1, 0.0f}, {0, -7.8f}, {1, -3.9f}, {2, 0.0f}, {3, 3.9f}, {4, 7.8f}, {5, 0.0f}};
  for (auto c : centres) EXPECT_FLOAT_EQ(Lane::convertToXpos(c.lane), c.x) << "lane " << c.lane;
  // Each pair straddles a boundary halfway between two centres. A position exactly on one belongs
  // to lane 1 or 3 on both sides: -5.85 and -1.95 give 1, 1.95 and 5.85 give 3. Positions off the
  // road count as the outermost lane on their side.
  const struct { float x; int lane; } positions[] = {
      {-100.0f, 0}, {-5.86f, 0}, {-5.85f, 1}, {-1.95f, 1}, {-1.94f, 2}, {0.0f, 2},
      {1.94f, 2},   {1.95f, 3},  {5.85f, 3},  {5.86f, 4},  {100.0f, 4}};
  for (auto p : positions) EXPECT_EQ(Lane::inLane(p.x), p.lane) << "x " << p.x;
}

// ------------------------------------------------------------------ spawner

namespace {
// Tally of batches by size for one difficulty, indexed by createType, so the array needs
// createType to stay within 0 to 3.
struct BatchCount {
  int sizes[4] = {0, 0, 0, 0};
};
}  // namespace

TEST_F(TrafficFixture, BatchSizesFollowTheDifficultyAndABatchNeverSharesALaneOrAStyle) {
  buildTrafficOnly();
  AiCreator& c = reg->aiCreator;
  // A fixed seed repeats the same draws in each run, which keeps the statistical thresholds below
  // from passing one time and failing the next.
  engine::Random::shared().seed(7);
  // -1 leaves every lane open; 2 closes the centre lane, and no car of a batch may then be put
  // there.
  for (int limit : {-1, 2}) {
    AiCreator::limitLane = limit;
    for (int d = 0; d < AiCreator::diffcultyCount; ++d) {
      c.diffcultyIndex = d;
      BatchCount n;
      for (int i = 0; i < 400; ++i) {
        // Emptied before each batch so that createdAis holds this batch alone; otherwise its size
        // could not be compared with createType.
        reg->destoryAllAis();
        c.timeFlag = -1.0f;  // the five-second rule forces a batch now
        c.updateCreateAis();
        ASSERT_EQ(static_cast<int>(reg->createdAis.size()), c.createType);
        ++n.sizes[c.createType];
        std::set<int> lanes, styles;
        for (AI* ai : reg->createdAis) {
          lanes.insert(ai->laneType);
          styles.insert(ai->aiStyle);
          EXPECT_NE(ai->laneType, limit);
          EXPECT_FLOAT_EQ(ai->transform().position().x, Lane::convertToXpos(ai->laneType));
        }
        // A set drops duplicates, so it matches the list's size only if no lane, and below no
        // style, came up twice.
        EXPECT_EQ(lanes.size(), reg->createdAis.size());
        EXPECT_EQ(styles.size(), reg->createdAis.size());
      }
      if (d <= 2) EXPECT_EQ(n.sizes[3], 0) << "difficulty " << d;
      else EXPECT_GT(n.sizes[3], 10) << "difficulty " << d;
      // The table entry is read as a percentage of the 400 batches, less 60 for chance: an entry
      // of 50 would ask for more than 200 - 60 = 140 batches of one car.
      EXPECT_GT(n.sizes[1], 400 * AiCreator::createAmountsFlag_One[d] / 100 - 60) << "difficulty " << d;
    }
  }
}

TEST_F(TrafficFixture, NoTwoLiveCarsShareAStyleAndEachNewCarGoesThirtyBeyondTheFarthest) {
  buildTrafficOnly();
  AiCreator& c = reg->aiCreator;
  // The list handed in stays empty throughout, so the cars placed below affect the answer without
  // being in it.
  std::vector<AI*> none;
  EXPECT_FLOAT_EQ(c.CurrentFurtherCar(none, 0), AiCreator::birthLine);
  // The arguments of place are style, lane and z, optionally followed by speed and the planned
  // lane change.
  place(3, 1, 10.0f);
  EXPECT_FLOAT_EQ(c.CurrentFurtherCar(none, 0), 50.0f);  // 10 + 30 is nearer than the birth line
  // Now the farthest car decides: 90 + 30 = 120, which is beyond the 50 of the step before.
  place(4, 2, 90.0f);
  EXPECT_FLOAT_EQ(c.CurrentFurtherCar(none, 3), 120.0f);
  reg->destoryAllAis();
  engine::Random::shared().seed(11);
  for (int i = 0; i < 200; ++i) {
    // Holding the road to about eight cars leaves most of the 34 styles free, and the styles given
    // back may be drawn again without clashing with a live car.
    if (reg->createdAis.size() >= 8) reg->createdAis.front()->destroy();
    c.createOne();
    std::set<int> styles;
    for (AI* ai : reg->createdAis) styles.insert(ai->aiStyle);
    ASSERT_EQ(styles.size(), reg->createdAis.size());
  }
}

TEST_F(TrafficFixture, TheDifficultyStopsAtSixAndAResetStartsOver) {
  buildTrafficOnly();
  // Ten switches are more than the cap of 6, so the last ones show that the index stays there and
  // does not run on or wrap.
  for (int i = 0; i < 10; ++i) reg->onSwitchRoad();
  EXPECT_EQ(reg->aiCreator.diffcultyIndex, 6);
  // Given a value other than 0 first, so that the check after the reset proves it was cleared.
  reg->aiCreator.aiRunFlag = 12.0f;
  reg->reset();
  EXPECT_EQ(reg->aiCreator.diffcultyIndex, 0);
  EXPECT_EQ(reg->aiCreator.aiRunFlag, 0.0f);
  EXPECT_TRUE(reg->createdAis.empty());
}

// ------------------------------------------------------------------ models

TEST_F(TrafficFixture, TheThirtyFourModelsCarryTheirPartsInThreeSizes) {
  buildTrafficOnly();
  int sizes[3] = {0, 0, 0};
  std::set<std::string> labels;
  for (int style = 0; style < kTrafficModels; ++style) {
    // Each model is placed, measured and destroyed before the next, spread over the five lanes by
    // style % 5.
    AI* ai = place(style, style % 5, 60.0f + style);
    ASSERT_NE(ai, nullptr);
    auto& o = ai->gameObject();
    EXPECT_EQ(o.tag, "AI");
    for (const char* part : {"cheshen", "lights_stop", "tailLight_L", "tailLight_R", "lights_headlights"})
      EXPECT_NE(o.findDeep(part), nullptr) << style << " " << part;
    ++sizes[static_cast<int>(ai->type)];
    labels.insert(trafficModelInfo(style).label);
    // The length the driving code works with has to agree with the drawn model to within 0.4,
    // since gaps between cars are judged by it.
    EXPECT_NEAR(ai->aiLength, trafficModelSize(style).z, 0.4f) << style;
    ai->destroy();
  }
  // The three minimums add up to 24 of the 34 models, leaving ten free to fall in whichever size.
  EXPECT_GE(sizes[0], 8);
  EXPECT_GE(sizes[1], 8);
  EXPECT_GE(sizes[2], 8);
  for (const char* kind : {"sedan", "bus", "truck", "police", "ambulance", "van", "pickup", "hatchback"})
    EXPECT_TRUE(labels.count(kind)) << kind;
}

// ------------------------------------------------------------------ one traffic car

TEST_F(TrafficFixture, ACarSlowsBehindAnotherThenCruisesAgain) {
  buildTrafficOnly();
  // Lane 0 is the edge, so the rear car could only escape into lane 1, which the third car blocks.
  // Braking is what remains.
  AI* front = place(30, 0, 80.0f, 13.0f);   // a truck
  AI* rear = place(0, 0, 70.0f, 17.0f);     // a hatchback right behind it
  place(24, 1, 72.0f, 13.0f);               // the only way round is taken
  frames(2);
  ASSERT_EQ(rear->aiState, AI::State_Slow);
  // The target is 5 below the car in front: 13 - 5 = 8, the speed checked again once the braking
  // is over.
  EXPECT_FLOAT_EQ(rear->toSpeed, front->aiSpeed - 5.0f);
  EXPECT_TRUE(rear->light_Stop->activeSelf());
  // Keep the gap (nothing else should decide here) and let it brake to the target.
  int n = 0;
  while (rear->aiState == AI::State_Slow && n++ < 600) {
    eng->frame();
    // Put back after each frame because the car keeps driving; at z 20 it stays well clear of the
    // truck while it brakes.
    rear->transform().setLocalPosition(engine::Vec3(-7.8f, 0.1f, 20.0f));
  }
  ASSERT_EQ(rear->aiState, AI::State_Normal);
  EXPECT_FLOAT_EQ(rear->aiSpeed, 8.0f);
  // The flag marks a speed lowered by braking that still has to climb back; the next second takes
  // it from 8 to about 9.
  EXPECT_TRUE(rear->flagNeedResetSpeed);
  seconds(1.0f);
  EXPECT_NEAR(rear->aiSpeed, 9.0f, 0.05f);  // 1 unit per second squared
}

TEST_F(TrafficFixture, ACarWaitsAtARoadBlockAndGetsPastAtAThirdOfItsSpeed) {
  buildTrafficOnly();
  // A road block in the centre lane, 4 long around z 100.
  engine::GameObject* rock = world().create("Rock");
  rock->transform().setPosition(engine::Vec3(0.0f, 0.0f, 100.0f));
  auto* block = rock->addComponent<RoadEx>(RoadEx::RoadEx_Type::RoadBlock);
  block->length = 4.0f;
  block->Ex_Pos = 2;
  block->isShow = true;
  // The block is announced in two shared places, the current road block and the closed lane, and
  // both must name the same lane, here 2.
  RoadEx::currentRoadEx = block;
  AiCreator::limitLane = 2;
  AI* car = place(5, 2, 60.0f, 17.0f);
  // Cars in lanes 1 and 3 close both ways round, so the car can neither pass nor go on and has to
  // wait.
  AI* left = place(6, 1, 62.0f, 17.0f);
  AI* right = place(7, 3, 62.0f, 17.0f);
  frames(2);
  ASSERT_EQ(car->aiState, AI::State_WaitToStartAgain);
  EXPECT_EQ(car->toSpeed, 0.0f);
  left->destroy();
  right->destroy();
  // It tries again every two seconds; the first try after the lanes opened succeeds.
  for (int i = 0; i < 200 && car->aiState == AI::State_WaitToStartAgain; ++i) {
    eng->frame();
    car->transform().setLocalPosition(engine::Vec3(0.0f, 0.1f, 60.0f));
  }
  ASSERT_EQ(car->aiState, AI::State_Steering);
  EXPECT_NEAR(car->aiSpeed, car->topSpeed / 3.0f, 0.02f);
  EXPECT_TRUE(car->aiSteeringHelper.has_value());
}

TEST_F(TrafficFixture, PlannedLaneChangesIntelligenceNearThePlayerAndTheEdgeLanes) {
  buildTrafficOnly();
  // No player car: its x counts as 0, so a car on the centre lane is within 2 of it.
  AI* smart = place(1, 2, 40.0f, 17.0f, ST::Intelligence);
  frames(1);
  EXPECT_FALSE(smart->needSteering);
  EXPECT_EQ(smart->aiState, AI::State_Normal);
  EXPECT_EQ(smart->steeringType, ST::Null);
  // Thirty more frames show that the plan was dropped for good and not just put off.
  frames(30);
  EXPECT_EQ(smart->laneType, 2);
  EXPECT_EQ(smart->aiState, AI::State_Normal);

  // Lane 0 has nothing to its left, so steering() turns the planned Left into Right and claims
  // lane 1.
  AI* edge = place(2, 0, 150.0f, 17.0f, ST::Left);
  ASSERT_TRUE(edge->steering());
  EXPECT_EQ(edge->steeringType, ST::Right);
  EXPECT_EQ(edge->claimedLane(), 1);
  // Dropping the helper cancels the change and its claim on lane 1, so the second attempt starts
  // from lane 0 with the same plan.
  edge->aiSteeringHelper.reset();
  edge->steeringType = ST::Left;
  // Only 2 units ahead in the lane wanted, this car makes steering() fail. A refused change claims
  // nothing: claimedLane() stays the car's own lane.
  AI* beside = place(3, 1, 152.0f, 17.0f);
  EXPECT_FALSE(edge->steering());
  EXPECT_EQ(edge->claimedLane(), 0);
  (void)beside;
}

TEST_F(TrafficFixture, ALaneChangeBlinksMovesOneLaneAndComesBackToCruising) {
  buildTrafficOnly();
  AI* car = place(4, 2, 45.0f, 15.0f, ST::Right);
  // At z 45 the car is already within this distance, so the change begins in the first frame.
  car->distanceFromCarForSteering = 50.0f;
  frames(1);
  ASSERT_EQ(car->aiState, AI::State_Steering);
  // The target lane is claimed from the start of the move, before the car gets there, so others
  // can keep out of it.
  EXPECT_EQ(car->claimedLane(), 3);
  bool blinked = false;
  for (int i = 0; i < 240 && car->aiState == AI::State_Steering; ++i) {
    eng->frame();
    // Collected over all frames because a blinking light is off part of the time, and a single
    // look could miss it.
    blinked |= car->tailLight_R->enabled();
  }
  EXPECT_TRUE(blinked);
  EXPECT_EQ(car->aiState, AI::State_Normal);
  EXPECT_EQ(car->laneType, 3);
  EXPECT_FALSE(car->isChangingLane());
  EXPECT_NEAR(car->transform().position().x, 3.9f, 0.05f);
}

TEST_F(TrafficFixture, TheLaneChangeWaitIsNeverNegativeAndALongOneBecomesHalfASecond) {
  buildTrafficOnly();
  AI& ai = *place(0, 2, 100.0f);
  ai.aiLength = 4.0f;
  ai.aiSpeed = 10.0f;
  // With length 4 and speed 10 the waits fit (distance - 2) / 10 - 1. 17 gives 1.5 - 1 = 0.5 and
  // 22 gives 2 - 1 = 1; 2 gives -1, held at 0; 60 gives 4.8, too long, so 0.5.
  const struct { float distance; float wait; } planned[] = {{2.0f, 0.0f}, {17.0f, 0.5f}, {22.0f, 0.0f + 1.0f}, {60.0f, 0.5f}};
  for (auto p : planned) {
    ai.CalCatchUpTime(p.distance);
    EXPECT_FLOAT_EQ(ai.timeWait, p.wait) << p.distance;
    EXPECT_FLOAT_EQ(ai.timeWaitFlag, ai.timeWait);
    // The wait plus one second is split into six equal light phases: a wait of 0.5 gives 1.5 / 6 =
    // 0.25 each.
    EXPECT_FLOAT_EQ(ai.oneLightTime, (ai.timeWait + 1.0f) / 6.0f);
  }
  // At equal speeds the gap does not close and dividing by their difference has no result; the
  // wait expected here is 1.
  ai.CalCatchUpTime(30.0f, 10.0f, 10.0f);
  EXPECT_FLOAT_EQ(ai.timeWait, 1.0f);
  ai.CalCatchUpTime(100.0f, 10.0f, -40.0f);  // 2 - 1 = 1
  EXPECT_FLOAT_EQ(ai.timeWait, 1.0f);
  ai.CalCatchUpTime(150.0f, 10.0f, -40.0f);  // 3 - 1 = 2: too long
  EXPECT_FLOAT_EQ(ai.timeWait, 0.5f);
}

TEST_F(TrafficFixture, CarsLeaveTheRoadBeyondItsEndsAndWhenThrownUp) {
  buildTrafficOnly();
  // -6 and 251 lie just past the two ends of the road, while the car at 80 in lane 4 is the
  // control that must stay.
  AI* behind = place(1, 1, -6.0f);
  AI* far = place(2, 2, 251.0f);
  AI* thrown = place(3, 3, 80.0f);
  thrown->isAlive = false;
  thrown->transform().setLocalPosition(engine::Vec3(3.9f, 8.5f, 80.0f));
  AI* ok = place(4, 4, 80.0f);
  frames(3);
  EXPECT_FALSE(behind->gameObject().activeSelf());
  EXPECT_FALSE(far->gameObject().activeSelf());
  EXPECT_FALSE(thrown->gameObject().activeSelf());
  ASSERT_EQ(reg->createdAis.size(), 1u);
  EXPECT_EQ(reg->createdAis[0], ok);
  // Leaving the road is not being overtaken: even the car removed behind the player reports no
  // pass of any grade.
  EXPECT_EQ(count("pass:0") + count("pass:1") + count("pass:2"), 0);
}

// ------------------------------------------------------------------ registry

TEST_F(TrafficFixture, AWallOfFiveIsBrokenUpOnceAndOnlyWithAllFiveLanes) {
  buildTrafficOnly();
  AI* cars[5];
  // Four neighbouring lanes filled at nearly the same z still leave lane 4 open, so nobody is
  // slowed yet.
  for (int l = 0; l < 4; ++l) cars[l] = place(l, l, 100.0f + l);
  reg->checkCanAcross();
  for (int l = 0; l < 4; ++l) EXPECT_FALSE(cars[l]->hasForceSlow);
  cars[4] = place(4, 4, 104.0f);
  reg->checkCanAcross();
  int slowed = 0;
  // Each true adds 1, so the sum is the number of cars told to slow down.
  for (AI* c : cars) slowed += c->hasForceSlow;
  EXPECT_EQ(slowed, 1);
  // No player: lane 2 chooses between lanes 1 and 3, the nearer one.
  EXPECT_TRUE(cars[1]->hasForceSlow);
  EXPECT_EQ(cars[1]->aiState, AI::State_ForceSlow);
  reg->checkCanAcross();  // the only chain has a force-slowed car in it
  slowed = 0;
  for (AI* c : cars) slowed += c->hasForceSlow;
  EXPECT_EQ(slowed, 1);
}

TEST_F(TrafficFixture, ARoadBlockNeedsALaneWithTrafficThatIsFarFromWhereTheBlockGoes) {
  buildTrafficOnly();
  EXPECT_EQ(reg->isCanCreateBlock(), -1);  // no traffic at all
  for (int l = 0; l < 5; ++l) place(l, l, 60.0f + 40.0f * l);  // every lane busy between 40 and 340
  EXPECT_EQ(reg->isCanCreateBlock(), -1);
  reg->destoryAllAis();
  // Lane 3 has traffic, but at z 20, outside the stretch from 40 to 340. Lane 1 is busy inside it
  // and lanes 0, 2 and 4 are empty, which leaves 3 as the one answer.
  place(0, 3, 20.0f);
  place(1, 1, 100.0f);
  // Asked ten times, so that a choice varying among several lanes would show up.
  for (int i = 0; i < 10; ++i) EXPECT_EQ(reg->isCanCreateBlock(), 3);
}

TEST_F(TrafficFixture, TheCarsBehindAWreckAreMarkedAndRemovedOnRecovery) {
  buildTrafficOnly();
  AI* wreck = place(0, 2, 30.0f);
  AI* behind = place(1, 2, 20.0f);
  AI* ahead = place(2, 2, 60.0f);
  AI* aside = place(3, 4, 20.0f);
  // The wreck marks itself and the car behind it in its lane; a car ahead or in another lane stays
  // unmarked. Recovery then removes the two marked cars of four.
  reg->CheckAllAi(wreck);
  EXPECT_TRUE(wreck->flagBehindCrashCar);
  EXPECT_TRUE(behind->flagBehindCrashCar);
  EXPECT_FALSE(ahead->flagBehindCrashCar);
  EXPECT_FALSE(aside->flagBehindCrashCar);
  reg->destroyBrokenAis();
  EXPECT_EQ(reg->createdAis.size(), 2u);
}

TEST_F(TrafficFixture, TheHeadLightsFollowTheTunnelAndFadePerFrame) {
  buildTrafficOnly();
  AI* car = place(0, 2, 80.0f);
  auto* beams = car->lights_headlights;
  ASSERT_NE(beams, nullptr);
  EXPECT_FALSE(beams->gameObject().activeSelf());
  reg->ShowAiHeadLight();
  EXPECT_TRUE(beams->gameObject().activeSelf());
  // The beams are switched on at once but brighten frame by frame; after 20 frames they must rest
  // at 0.6 and not overshoot.
  frames(20);
  EXPECT_FLOAT_EQ(beams->a, 0.6f);
  reg->HideAiHeadLight();
  // Fading out needs frames too, and must end with the object inactive, not merely transparent.
  frames(20);
  EXPECT_FALSE(beams->gameObject().activeSelf());
}

// ------------------------------------------------------------------ with the player car

namespace {
class TrafficWithCar : public TrafficFixture {
 protected:
  void SetUp() override {
    TrafficFixture::SetUp();
    buildFullRace();
    framesUntil(GameState::State::Play, 600);
    // The wait can run out after 600 frames, so the state is checked; a fatal failure here keeps
    // the test body from running.
    ASSERT_EQ(GameState::state, GameState::State::Play);
    reg->setEnabled(false);  // no spawner: only the cars a test places
  }
};
}  // namespace

TEST_F(TrafficWithCar, EachPassIsGradedByHowCloseItWasAndReportedOnce) {
  // The player in lane 0 is half a unit ahead of the three cars, which are 3.9, 7.8 and 15.6 to
  // the side. Each distance gives its own grade, and ten frames would reveal a second report.
  car()->transform().setPosition(engine::Vec3(-7.8f, 0.2f, 6.0f));
  place(0, 1, 5.5f);  // the next lane
  place(1, 2, 5.5f);  // two lanes away
  place(2, 4, 5.5f);  // across the road
  frames(10);
  EXPECT_EQ(count("pass:0"), 1);
  EXPECT_EQ(count("pass:1"), 1);
  EXPECT_EQ(count("pass:2"), 1);
}

TEST_F(TrafficWithCar, ThePoliceSirenSoundsOnceWhenThePoliceCarComesNear) {
  const std::string siren = "play:" + std::to_string(audioIndex(AudioName::police));
  AI* police = place(12, 4, 60.0f);
  frames(5);
  EXPECT_EQ(count(siren), 0);
  // Moved from 60 to 25 by hand, which brings it into hearing range without waiting for the
  // traffic to close up.
  police->transform().setLocalPosition(engine::Vec3(7.8f, 0.1f, 25.0f));
  frames(5);
  EXPECT_EQ(count(siren), 1);
  frames(30);
  EXPECT_EQ(count(siren), 1);
}

TEST_F(TrafficFixture, ACarThatHitsTheRoadBlockStopsAndRidesWithTheRoad) {
  buildTrafficOnly();
  LaneLimit::set(3);
  EXPECT_EQ(AiCreator::limitLane, 3);
  auto* rock = world().create("zuo");
  rock->tag = "Rock";
  rock->layer = scenes::kObstacleLayer;
  rock->transform().setPosition(engine::Vec3(3.9f, 0.0f, 30.0f));
  rock->addComponent<engine::BoxCollider>()->setSize(engine::Vec3(3.6f, 2.0f, 1.2f));
  AI* car = place(5, 2, 20.0f, 17.0f);
  // Lane and x are changed together, since the car's driving relies on laneType 3 matching x 3.9.
  car->laneType = 3;
  car->transform().setLocalPosition(engine::Vec3(3.9f, 0.1f, 26.5f));
  frames(30);
  EXPECT_TRUE(car->flagHasCrashRock);
  EXPECT_EQ(car->aiState, AI::State_Stop);
  EXPECT_EQ(car->aiSpeed, 0.0f);
  // A stopped car is carried back at the player's speed: 30 units per second for half a second is
  // 15.
  CarController::carSpeed = 30.0f;
  const float z = car->transform().localPosition().z;
  seconds(0.5f);
  EXPECT_NEAR(car->transform().localPosition().z, z - 15.0f, 1.0f);
  LaneLimit::set(7);  // no such lane: every lane is open
  EXPECT_EQ(AiCreator::limitLane, -1);
}

// A cruising car needs no simulation: it is placed by its own driving. Its first contact
// makes it a simulated body (the rock's push moves it back), and the pool's reset makes
// the next car a cruising one again.
TEST_F(TrafficFixture, ACruisingCarIsMovedOnlyByItsDrivingUntilItsFirstContact) {
  buildTrafficOnly();
  auto* rock = world().create("zuo");
  rock->tag = "Rock";
  rock->layer = scenes::kObstacleLayer;
  rock->transform().setPosition(engine::Vec3(3.9f, 0.0f, 30.0f));
  rock->addComponent<engine::BoxCollider>()->setSize(engine::Vec3(3.6f, 2.0f, 1.2f));
  AI* car = place(5, 2, 20.0f, 17.0f);
  car->laneType = 3;
  // Farther off than in the test above: five frames at 17 units per second cover about 1.4, not
  // enough to reach the rock.
  car->transform().setLocalPosition(engine::Vec3(3.9f, 0.1f, 24.0f));
  auto* body = car->gameObject().getComponent<engine::Rigidbody>();
  ASSERT_NE(body, nullptr);
  frames(5);
  EXPECT_TRUE(body->isKinematic());
  EXPECT_FALSE(car->flagHasCrashRock);
  for (int i = 0; i < 600 && !car->flagHasCrashRock; ++i) frames(1);
  ASSERT_TRUE(car->flagHasCrashRock);
  EXPECT_FALSE(body->isKinematic());
  // The push is read one frame after the contact, once the body is being simulated; a negative z
  // means it was driven back.
  frames(1);
  EXPECT_LT(body->velocity().z, 0.0f);
  car->reset();
  EXPECT_TRUE(body->isKinematic());
  // The velocity has to go as well, or the push would carry over to the next car using this body.
  EXPECT_EQ(body->velocity(), engine::Vec3(0.0f));
}

// ------------------------------------------------------------------ horn and siren

namespace {
// A constant signal of known length, so the test can tell exactly when a clip should run out.
engine::AudioClipPtr flatClip(const char* name, float seconds) {
  return engine::AudioClip::mono(name, std::vector<float>(engine::synth::framesFor(seconds), 0.25f));
}
}  // namespace

TEST_F(TrafficFixture, TheHornSoundsAtALaneChangeAndTheAmbulanceSirenRepeatsWhileSoundIsOn) {
  // A real mixer is needed because isPlaying() has to follow the clips to their end.
  eng->setAudio(std::make_unique<engine::Mixer>());
  buildTrafficOnly();
  const bool sounding = GameDate::isSounding;
  GameDate::isSounding = true;
  AI* car = place(4, 2, 45.0f, 15.0f, ST::Right);
  auto* horn = car->gameObject().getComponent<engine::AudioSource>();
  horn->setClip(flatClip("horn", 0.4f));
  car->distanceFromCarForSteering = 50.0f;
  frames(1);
  ASSERT_EQ(car->aiState, AI::State_Steering);
  EXPECT_TRUE(horn->isPlaying());

  AI* ambulance = place(23, 0, 120.0f);
  auto* siren = ambulance->gameObject().findDeep("siren")->getComponent<engine::AudioSource>();
  siren->setClip(flatClip("siren", 2.0f));
  // The siren starts when the car is enabled, and its clip was set after that. Returning the car
  // and placing the same style again enables the same object, so the siren pointer still applies.
  ambulance->destroy();
  ambulance = place(23, 0, 120.0f);  // enabled again: the siren starts
  EXPECT_TRUE(siren->isPlaying());
  seconds(2.5f);
  EXPECT_FALSE(siren->isPlaying());
  // 2.5 + 8 = 10.5 seconds after the first start, so the second sounding, from 10 to 12, is under
  // way.
  seconds(8.0f);  // ten seconds after it started, it sounds again
  EXPECT_TRUE(siren->isPlaying());
  // The clip has over a second left, so silence three frames later comes from the setting and not
  // from the clip's end.
  GameDate::isSounding = false;
  frames(3);
  EXPECT_FALSE(siren->isPlaying());
  GameDate::isSounding = sounding;
}

TEST_F(TrafficFixture, WhenTheRaceSceneGoesItsTrafficGoesBackToThePool) {
  buildTrafficOnly();
  AI* a = place(0, 1, 60.0f);
  AI* b = place(1, 3, 90.0f);
  // The cars are pooled and outlive the registry, which is why a and b can still be read
  // afterwards: they are switched off, not deleted.
  world().destroy(&reg->gameObject());
  frames(1);
  EXPECT_FALSE(a->gameObject().activeSelf());
  EXPECT_FALSE(b->gameObject().activeSelf());
  EXPECT_TRUE(NPCPoolController::instance->listCurrent.empty());
}
