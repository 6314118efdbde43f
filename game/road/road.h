#pragma once
// The endless road under the car: a ring of four 100-unit parts that scrolls towards -z
// at the player's speed and moves its nearest part to the far end once the car has left
// it behind. The tunnel is the same ring of tunnel parts plus an entrance model that
// stands in for its first part and an exit model that stands in for its last one. The
// road controller says when and where a piece is shown and when it is to go away.
#include <array>

#include "engine/core/math.h"
#include "engine/scene/component.h"

namespace engine {
class GameObject;
}

class Road : public engine::Component {
 public:
  static constexpr int kPartCount = 4;
  static constexpr float kPartLength = 100.0f;
  // The parts looked up below the object, nearest first.
  static constexpr const char* kRoadPartNames[kPartCount] = {"SeaRoadPart_01", "SeaRoadPart_02", "SeaRoadPart_03",
                                                             "SeaRoadPart_04"};
  static constexpr const char* kTunnelPartNames[kPartCount] = {"Tunnel_01", "Tunnel_02", "Tunnel_03", "Tunnel_04"};
  // A part has passed once its centre is this far behind the car's depth: the whole part
  // lies behind z = 0.
  static constexpr float kPassedZ = -50.0f;

  std::array<engine::GameObject*, kPartCount> roadParts{};
  bool isShow = false;
  bool isNeedHide = false;
  int currentPartIndex = 0;

  // --- driven by the road controller ---
  // Places the road with its first part at p (parent frame = world frame) and starts it scrolling.
  virtual void show(const engine::Vec3& p);
  // Stops recycling; the road deactivates itself once its farthest part has passed.
  virtual void hide();
  // The centre of the slot just beyond the farthest part: where the next piece goes.
  virtual engine::Vec3 getLastAndNextPartPos() const;

  // --- engine hooks ---
  void start() override;
  void lateUpdate() override;

  const char* typeName() const override { return "Road"; }
  void describe(engine::JsonWriter& out) const override;

 protected:
  // Finds the four parts below this object by name, once.
  virtual void findParts();
  virtual void waitHide();
  virtual void switchPart();
  // Moves the road by one frame of the player's speed; false when it is paused.
  bool scroll();
  float partWorldZ(int index) const;
  bool partsFound_ = false;
};

class Tunnel : public Road {
 public:
  bool showRuKou = false;
  bool showChuKou = false;
  int showChuKouIndex = 0;
  engine::GameObject* rukou = nullptr;   // "RuKou"
  engine::GameObject* chukou = nullptr;  // "ChuKou"

  // Also places the entrance over part 0 and the exit over the last part, both hidden:
  // only showRukou and showChukou show them.
  void show(const engine::Vec3& p) override;

  void showRukou();
  void HideRukou();
  void showChukou();
  void HideChukou();

  void lateUpdate() override;

  const char* typeName() const override { return "Tunnel"; }
  void describe(engine::JsonWriter& out) const override;

 protected:
  void findParts() override;
  void waitHide() override;

 private:
  void followParts();
};
