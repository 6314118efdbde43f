/*
 * Turns a pattern number and a start z into coins from the coin pool. The chosen pattern works out
 * x for coin i from a lane or a curve, and put passes each position to the pool controller, which
 * keeps track of the coins. The curves are read at coin numbers, so the S and O keys must match
 * the counts used in the loops.
 */
#include "game/pickups/gold_creater.h"

#include "engine/core/random.h"
#include "game/pickups/pool_controllers.h"
#include "game/shared/lane.h"

using engine::Vec3;

void GoldCreater::start() {
  registerInstance();
  buildCurves();
}

// The S and O keys scale with their counts, so a changed count needs another call. At a count of
// 10 the S reaches 3 at 2.5 and -3 at 7.5, and is back at 0 at 10; at a count of 5 the O peaks at
// 4 at 2.5.
void GoldCreater::buildCurves() {
  const float s = static_cast<float>(countGold_S_Shape);
  curve_S_Shape = engine::Curve();
  curve_S_Shape.addKey(0.0f, 0.0f);
  curve_S_Shape.addKey(0.25f * s, 3.0f);
  curve_S_Shape.addKey(0.75f * s, -3.0f);
  curve_S_Shape.addKey(s, 0.0f);
  curve_middle_S_Shape = curve_S_Shape;

  const float o = static_cast<float>(countGold_O_Shape);
  curve_O_Shape = engine::Curve();
  curve_O_Shape.addKey(0.0f, 0.0f, 0.0f, 1.0f);
  curve_O_Shape.addKey(0.5f * o, 4.0f);
  curve_O_Shape.addKey(o, 0.0f, -1.0f, 0.0f);

  curve_jiantou_Shape = engine::Curve();
  for (int i = 0; i < 20; ++i) curve_jiantou_Shape.addKey(static_cast<float>(i), static_cast<float>(i) / 3.0f);
}

void GoldCreater::put(float x, float z) {
  if (GoldPoolController::instance) GoldPoolController::instance->InitEffect(Vec3(x, kHeight, z));
}

void GoldCreater::createOneLineImp(float x, float z0, int n) {
  for (int i = 0; i < n; ++i) put(x, z0 + goldSpace * static_cast<float>(i));
}

void GoldCreater::createOneLine(float z0) {
  const int lane = engine::Random::shared().range(0, Lane::kCount);
  createOneLineImp(Lane::convertToXpos(lane), z0, countGoldOneLine);
}

void GoldCreater::createTwoLine(float z0) {
  auto& rng = engine::Random::shared();
  const int a = rng.range(0, Lane::kCount);
  createOneLineImp(Lane::convertToXpos(a), z0, countGoldTwoLine);
  // A clash moves the second line one lane on, and from the last lane round to lane 0.
  int c = rng.range(0, Lane::kCount);
  // The second line never shares the first one's lane.
  if (c == a) c = a == Lane::kCount - 1 ? 0 : a + 1;
  createOneLineImp(Lane::convertToXpos(c), z0, countGoldTwoLine);
}

// The loop includes the last step, where the curve is back at 0, so this side and its mirror image
// close the oval: at a count of 5, six coins each over 40 units of road.
void GoldCreater::createOCurveImp(float z0) {
  for (int i = 0; i <= countGold_O_Shape; ++i)
    put(curve_O_Shape.evaluate(static_cast<float>(i)), z0 + goldSpace * static_cast<float>(i));
}

void GoldCreater::createOppsiteOCurveImp(float z0) {
  for (int i = 0; i <= countGold_O_Shape; ++i)
    put(-curve_O_Shape.evaluate(static_cast<float>(i)), z0 + goldSpace * static_cast<float>(i));
}

void GoldCreater::createCurveImpS(const engine::Curve& curve, float z0) {
  // Centred on lanes 1..3 only, so the swing stays on the road.
  const float x = Lane::convertToXpos(engine::Random::shared().range(1, 4));
  for (int i = 0; i <= countGold_S_Shape; ++i)
    put(x + curve.evaluate(static_cast<float>(i)), z0 + goldSpace * static_cast<float>(i));
}

// One arm of the arrow, with its tip at z0: five coins get x = 0, 0.67, 1.33, 2 and 2.67. The
// other arm mirrors it.
void GoldCreater::createJiantouCurveImp(float z0) {
  for (int i = 0; i < countGold_jiantou_Shape; ++i)
    put(2.0f * curve_jiantou_Shape.evaluate(static_cast<float>(i)), z0 + goldSpace * static_cast<float>(i));
}

void GoldCreater::createOppositeJiantouCurveImp(float z0) {
  for (int i = 0; i < countGold_jiantou_Shape; ++i)
    put(-2.0f * curve_jiantou_Shape.evaluate(static_cast<float>(i)), z0 + goldSpace * static_cast<float>(i));
}

void GoldCreater::createGold(int type, const Vec3& startPos) {
  // Lets a pattern be laid before start has built the curves. Only the z of startPos is used.
  if (curve_S_Shape.empty()) buildCurves();
  const float z0 = startPos.z;
  switch (type) {
    case Type_OneLine: createOneLine(z0); break;
    case Type_O_Shape:
      createOCurveImp(z0);
      createOppsiteOCurveImp(z0);
      break;
    case Type_S_Shape: createCurveImpS(curve_S_Shape, z0); break;
    case Type_jiatou_Shape:
      createJiantouCurveImp(z0);
      createOppositeJiantouCurveImp(z0);
      break;
    case Type_Middle_S_Shape: createCurveImpS(curve_middle_S_Shape, z0); break;
    case Type_TwoLine: createTwoLine(z0); break;
    default: break;
  }
}

void GoldCreater::destroyAllGolds() {
  if (GoldPoolController::instance) GoldPoolController::instance->retry();
}
