#include "app/autopilot.h"

#include <algorithm>
#include <cmath>

#include "engine/core/random.h"
#include "engine/core/time.h"
#include "engine/input/input.h"
#include "engine/platform/engine.h"
#include "engine/ui/ui_input.h"
#include "game/car/car.h"
#include "game/game.h"
#include "game/car/car_controller.h"
#include "game/data/control_settings.h"
#include "game/race/game_controller.h"
#include "game/shared/game_state.h"
#include "game/shared/lane.h"
#include "game/traffic/ai.h"
#include "game/traffic/ai_controller.h"
#include "game/traffic/road_event_view.h"

namespace app {

namespace {
using S = GameState::State;

// A click as a player's would be: recorded with the run (no input shows it).
bool click(engine::Engine& eng, const char* name) {
  if (!engine::clickByName(eng.world(), name)) return false;
  game::noteScriptButton(0, name);
  return true;
}
// Close enough to the lane centre to stop steering; the car keeps drifting a little.
constexpr float kDeadBand = 0.35f;
// How far ahead the bot looks, and the room it wants beside itself to cross a lane.
constexpr float kLookAhead = 120.0f;
constexpr float kCrossBehind = 5.0f;
constexpr float kCrossAhead = 9.0f;
constexpr float kCarHalfLength = 2.1f;
constexpr float kCarHalfWidth = 1.0f;
constexpr float kPatience = 14.0f;

// Something in a lane: the span of z it covers.
struct Blocker {
  int lane;
  float z0, z1;
};

// Walks the live traffic and the road event: every lane a car covers now or is moving
// into counts as covered by it.
template <class F>
void forEachBlocker(F&& f) {
  if (auto* reg = AIController::instance)
    for (const AI* ai : reg->createdAis) {
      const engine::Vec3 p = ai->transform().localPosition();
      const float half = ai->aiLength * 0.5f;
      const int lanes[3] = {ai->laneType, ai->claimedLane(), Lane::inLane(p.x)};
      for (int i = 0; i < 3; ++i) {
        bool seen = false;
        for (int j = 0; j < i; ++j) seen |= lanes[j] == lanes[i];
        if (!seen) f(Blocker{lanes[i], p.z - half, p.z + half});
      }
      // Between two lanes: both sides are covered.
      const int other = Lane::inLane(p.x + (p.x > Lane::convertToXpos(Lane::inLane(p.x)) ? 1.2f : -1.2f));
      if (other != lanes[2] && other != lanes[0] && other != lanes[1]) f(Blocker{other, p.z - half, p.z + half});
    }
  RoadEventView ex;
  if (currentRoadEx(ex) && ex.roadx_Type == 2 && ex.Ex_Pos >= 0)
    f(Blocker{ex.Ex_Pos, ex.z - ex.length * 0.5f, ex.z + ex.length * 0.5f});
}
}  // namespace

int Autopilot::chooseLane(int current, float carX, float carZ) {
  float freeAhead[Lane::kCount];
  bool crossable[Lane::kCount];
  for (int l = 0; l < Lane::kCount; ++l) {
    freeAhead[l] = kLookAhead;
    crossable[l] = true;
  }
  forEachBlocker([&](const Blocker& b) {
    if (b.lane < 0 || b.lane >= Lane::kCount) return;
    if (b.z1 < carZ - kCrossBehind) return;  // passed
    const float gap = b.z0 - (carZ + kCarHalfLength);
    if (gap < kCrossAhead && b.z1 > carZ - kCrossBehind) crossable[b.lane] = false;
    if (b.z1 >= carZ - kCarHalfLength) freeAhead[b.lane] = std::min(freeAhead[b.lane], std::max(gap, 0.0f));
  });
  // The lane the car is really in may differ from the one it aims at: count both.
  const int here = Lane::inLane(carX);
  auto reachable = [&](int to) {
    const int from = current;
    const int step = to > from ? 1 : -1;
    for (int l = from; l != to; l += step)
      if (!crossable[l + step]) return false;
    return here == current || crossable[here];
  };
  // Like most players, the bot stays in its lane until the car ahead gets close.
  if (freeAhead[current] >= kPatience) return current;
  int best = current;
  float bestScore = freeAhead[current] + 6.0f;  // staying put is worth a little
  for (int l = 0; l < Lane::kCount; ++l) {
    if (l == current || !reachable(l)) continue;
    // Nearer lanes first; the centre lanes leave more ways out later.
    const float score = freeAhead[l] - 4.0f * static_cast<float>(std::abs(l - current)) - (l == 0 || l == 4 ? 3.0f : 0.0f);
    if (score > bestScore) {
      best = l;
      bestScore = score;
    }
  }
  (void)kCarHalfWidth;
  return best;
}

void Autopilot::drive(engine::Engine& eng, engine::InputState& in) {
  const std::string& scene = eng.world().activeScene();
  if (scene == "Scene_UI") inHall(eng);
  else if (scene == "Scene_Game") inRace(eng, in);
}

namespace {
// The hall trip: the car window, every item, both ways of unlocking each car (gold, and a
// rewarded video the desktop host plays through), back to the menu. A button that is not
// on show (a car already unlocked) is skipped.
constexpr const char* kHallErrands[] = {
    "CarBtn",        "BuyBtnFog",     "BuyBtnProtect", "BuyBtnRepair", "RightBtn",      "UnlockNormalBtn",
    "UnlockFreeBtn", "RightBtn",      "UnlockNormalBtn", "UnlockFreeBtn", "LeftBtn", "LeftBtn", "BackBtn",
};
constexpr double kErrandGap = 0.5;  // a video plays 3 s; a press meanwhile is refused
constexpr double kHallSettle = 3.0;
}  // namespace

void Autopilot::inHall(engine::Engine& eng) {
  // Press Play when the menu offers it; a second press while loading is harmless.
  double now = engine::Time::unscaledTime();
  if (now < nextPress_) return;
  if (errandsDue_) {
    // The hall fades in and fills its windows first: the errands start once it has settled.
    if (errand_ == 0 && hallSince_ < 0.0) {
      hallSince_ = now;
      nextPress_ = now + kHallSettle;
      return;
    }
    if (errand_ < std::size(kHallErrands)) {
      click(eng, kHallErrands[errand_++]);
      nextPress_ = now + (errand_ > 5 ? 4.0 : kErrandGap);
      return;
    }
    errandsDue_ = false;
  }
  if (click(eng, "PlayBtn")) nextPress_ = now + 2.0;
}

void Autopilot::restartWhenOver(engine::Engine& eng) {
  if (GameState::state != S::Over) {
    overSince_ = -1.0;
    return;
  }
  const double now = engine::Time::unscaledTime();
  if (overSince_ < 0.0) overSince_ = now;
  if (now - overSince_ < kRestartDelay) return;
  // As a player would: turn the rate dialog down if it asks, then press the game-over
  // window's restart button; without a window, restart directly.
  if (click(eng, "CancelBtn")) return;
  overSince_ = -1.0;
  // A repair (an item, or a video when none is left) once per run; every tenth run ends
  // with a trip to the hall.
  if (!repairedThisRun_ && click(eng, "RepaireBtn")) {
    repairedThisRun_ = true;
    return;
  }
  if (++runsOver_ % kRunsPerHallTrip == 0 && click(eng, "MenuBtn")) {
    errandsDue_ = true;
    errand_ = 0;
    hallSince_ = -1.0;
    return;
  }
  if (click(eng, "RestartBtn")) return;
  if (auto* game = GameController::instance) game->retry();
}

uint32_t Autopilot::nextRandom() {
  // Seeded from the game's generator once, so that each seed gives its own player and the
  // same seed the same one; after that the bot draws on its own and leaves the game's alone.
  if (rng_ == 0) rng_ = static_cast<uint32_t>(engine::Random::shared().range(1, 0x7fffffff));
  rng_ ^= rng_ << 13;
  rng_ ^= rng_ >> 17;
  rng_ ^= rng_ << 5;
  return rng_;
}

bool Autopilot::distracted(double now) {
  if (now < distractedUntil_) return true;
  const double perFrame = engine::Time::deltaTime() / kMeanAttentionSpan;
  if (static_cast<double>(nextRandom() % 1000000u) / 1e6 < perFrame) {
    distractedUntil_ = now + 1.0 + 3.0 * static_cast<double>(nextRandom() % 1000u) / 1000.0;
    return true;
  }
  return false;
}

void Autopilot::inRace(engine::Engine& eng, engine::InputState& in) {
  in.setKey(static_cast<int>(engine::Key::Left), false);
  in.setKey(static_cast<int>(engine::Key::Right), false);
  restartWhenOver(eng);
  if (GameState::state != S::Play) {
    if (GameState::state == S::Tutorial) {
      targetLane_ = 2;
      repairedThisRun_ = false;
    }
    return;
  }
  Car* car = CarController::playerCar();
  if (!car || distracted(engine::Time::time())) return;
  const engine::Vec3 p = car->transform().position();
  targetLane_ = chooseLane(targetLane_, p.x, p.z);
  const float error = Lane::convertToXpos(targetLane_) - p.x;
  if (ControlSettings::steeringMode() == SteeringMode::LaneTaps) {
    // Lane taps: one press a lane, once the last slide has ended.
    if (car->laneTween.moving || Lane::inLane(p.x) == targetLane_) return;
  } else if (std::fabs(error) < kDeadBand) {
    return;
  }
  in.setKey(static_cast<int>(error < 0 ? engine::Key::Left : engine::Key::Right), true);
}

}  // namespace app
