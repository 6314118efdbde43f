#pragma once
// The one component of the race scene that knows how far the player has driven and what
// the road ahead holds: the run's distance, the level (0 to 5), the alternation of open
// road and tunnels with the light fading down and up around each tunnel, the head lights,
// and the countdown schedules (all in driven distance) that place coins, magnets, road
// events and fog ahead of the car. It calls the coins and magnets, the road events and the
// car directly, the traffic registry through RoadTraffic and the interface through
// RaceInterface (both on lower floors, null while absent).
#include <array>
#include <vector>

#include "engine/core/math.h"
#include "engine/scene/component.h"

namespace engine {
class GameObject;
class Material;
}
class Road;
class RoadEx;
class Tunnel;

class RoadController : public engine::Component, public engine::Singleton<RoadController> {
 public:
  using LevelTable = std::array<float, 6>;
  static constexpr int kMaxLevel = 5;

  // --- fixed placements ahead of the car (z) ---
  static constexpr float birthPos = 200.0f;          // coin patterns
  static constexpr float kMagnetZ = 170.0f;
  static constexpr float kRoadExZ = 190.0f;
  static constexpr float kFirstRoadZ = 50.0f;
  static constexpr float kFogWindowSeconds = 15.0f;
  // Distances before a stretch's end at which the next piece is placed, the head lights
  // come on (tunnel ahead) and go off (tunnel exit near).
  static constexpr float kSwitchAhead = 300.0f;
  static constexpr float kLightsOnAhead = 100.0f;
  static constexpr float kLightsOffAhead = 50.0f;
  // Light levels and their per-frame fade steps.
  static constexpr float kTunnelLight = 0.7f;
  static constexpr float kFadeDownStep = 0.003f;
  static constexpr float kFadeUpStep = 0.01f;

  // --- level and course ---
  static inline int currentLevel = 0;
  LevelTable LevelDistanceList{900, 500, 500, 500, 500, 500};
  LevelTable tunnelLengthCurrentLevelNeed{780, 1280, 1780, 2280, 2780, 3280};
  float currentLevelDistance = 0.0f;
  float preLevelDistance = 0.0f;
  float currentLevelNeedDistance = 0.0f;
  float distance = 0.0f;
  float normalRoadMoveFlag = 0.0f;

  // --- schedules ---
  LevelTable distanceToInitGold{200, 200, 200, 200, 200, 200};
  float distanceToCountGold = 0.0f;
  LevelTable distanceToInitRoadEx{150, 170, 200, 250, 300, 300};
  LevelTable roadExProbability{0.50f, 0.55f, 0.60f, 0.65f, 0.70f, 0.75f};
  float distanceToCountRoadEx = 0.0f;
  LevelTable magnetProbability{0.30f, 0.30f, 0.30f, 0.35f, 0.40f, 0.45f};
  LevelTable distanceToInitFog{1200, 1200, 2300, 2500, 3000, 3000};
  LevelTable fogProbability{0.00f, 0.00f, 0.30f, 0.35f, 0.40f, 0.40f};
  float distanceToCountFog = 0.0f;
  float showFogTimeFlag = kFogWindowSeconds;  // exactly 15: the window has not started
  // The three road events, in roadxList order.
  static constexpr int kRoadExCount = 3;
  // The road event at an index of roadxList (0 "AccelerateRoad", 1 "DecelerateRoad",
  // 2 "Rock") below the live road controller; null when absent.
  static RoadEx* roadExAt(int index);

  // --- tunnel ---
  engine::GameObject* tunnelObject = nullptr;  // "Tunnel"
  float tunnelLength = 0.0f;
  float tunnelMoveFlag = 0.0f;
  bool isInTunnel = false;
  bool flagSwitchRoad = false;
  bool flagInTunnel = false;  // from 100 before a tunnel to 50 before its end
  bool flagShowLightOnce = false;

  // --- road pieces ---
  std::vector<engine::GameObject*> roadObjects;  // "Road"
  int currentRoadIndex = 0;
  Road* currentRoad = nullptr;
  std::vector<int> roadOrders;

  // --- light ---
  bool flagLightToLow = false;
  bool flagLightToHight = false;
  float lightValue = 1.0f;
  // Materials whose colour becomes (v, v, v, 1) at light level v (set in the scene).
  std::vector<engine::Material*> roadMats;
  // The scene's ambient light at full light, taken when the controller starts from what the
  // scene's lighting rig set; level v gives v times this. Our surfaces are lit by a sun and
  // the ambient together, so a white (1, 1, 1) ambient at full light would wash the sun's
  // shading flat and over-bright; scaling the scene's own ambient keeps its look on open
  // road and dims it by the same factor as the road materials in a tunnel. The rig stays
  // the one source: the controller never writes an ambient of its own choosing, and leaves
  // the ambient alone when it goes (the next scene sets its own when it is built).
  engine::Vec4 fullAmbientLight{1.0f};

  // --- race controller calls ---
  void play() { reset(); }
  void retry() { reset(); }
  void pause() {}
  void resume() {}
  void onRecoverEnter() {}
  void reset();

  // The tunnel's road piece (null when the scene has no "Tunnel").
  Tunnel* tunnel() const { return tunnel_; }

  // --- engine hooks ---
  void start() override;
  void update() override;
  const char* typeName() const override { return "RoadController"; }
  void describe(engine::JsonWriter& out) const override;

 private:
  void applyLight(float v);
  void switchRoad(bool isEnterTunnel);
  void resetInitDaoJuFlag();
  void hideOther(int index);
  void fogSchedule(float moved);
  void goldSchedule(float moved);
  void roadExSchedule(float moved);
  void tunnelStep(float moved);
  void openRoadStep(float moved);
  void carHeadLights(bool on);
  Road* roadAt(int index) const;
  Tunnel* tunnel_ = nullptr;
};
