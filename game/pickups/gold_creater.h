#pragma once
// Lays out coins ahead of the car in one of six patterns: a line, two lines, an oval, an
// S (two pattern numbers) and an arrow. Consecutive coins are 8 apart along z, all at
// height 0.75; the curves give the sideways offset of coin i at whole-number times.
#include "engine/anim/curve.h"
#include "engine/core/math.h"
#include "engine/scene/component.h"

class GoldCreater : public engine::Component, public engine::Singleton<GoldCreater> {
 public:
  static constexpr int goldTypeCount = 6;
  static constexpr int Type_OneLine = 0;
  static constexpr int Type_O_Shape = 1;
  static constexpr int Type_S_Shape = 2;
  static constexpr int Type_jiatou_Shape = 3;
  static constexpr int Type_Middle_S_Shape = 4;
  static constexpr int Type_TwoLine = 5;
  static constexpr float kHeight = 0.75f;

  float goldSpace = 8.0f;
  int countGoldOneLine = 5;
  int countGoldTwoLine = 5;
  int countGold_O_Shape = 5;
  int countGold_S_Shape = 10;
  int countGold_jiantou_Shape = 5;
  engine::Curve curve_O_Shape;
  engine::Curve curve_S_Shape;
  engine::Curve curve_middle_S_Shape;
  engine::Curve curve_jiantou_Shape;

  // Builds the four curves from the counts (done when the object starts).
  void buildCurves();
  // Lays out pattern `type` (0..5; others place nothing) from startPos.z on.
  // (Virtual, as destroyAllGolds, only so that a road test can stand a recorder in.)
  virtual void createGold(int type, const engine::Vec3& startPos);
  // Every coin on the road goes back to its pool.
  virtual void destroyAllGolds();

  void start() override;
  const char* typeName() const override { return "GoldCreater"; }

 private:
  void createOneLineImp(float x, float z0, int n);
  void createOneLine(float z0);
  void createTwoLine(float z0);
  void createOCurveImp(float z0);
  void createOppsiteOCurveImp(float z0);
  void createCurveImpS(const engine::Curve& curve, float z0);
  void createJiantouCurveImp(float z0);
  void createOppositeJiantouCurveImp(float z0);
  void put(float x, float z);
};
