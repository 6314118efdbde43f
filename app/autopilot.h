#pragma once
// The bot: it plays through the same input state a player, a script or a gamepad fills,
// so everything it does is replayable from its trace. In the race it reads the traffic
// ahead and holds the arrow keys to change lanes, as a player would.
#include <cstdint>
#include <string>

namespace engine {
class Engine;
struct InputState;
}  // namespace engine

namespace app {

class Autopilot {
 public:
  // A finished run is restarted this long after the race state became Over.
  static constexpr double kRestartDelay = 3.0;
  // On average one glance away every this many seconds of play, lasting 1 to 4 s.
  static constexpr double kMeanAttentionSpan = 20.0;

  // Called once per frame before game code reads input.
  void drive(engine::Engine& engine, engine::InputState& input);

  // The lane the bot wants from the traffic it sees; exposed for tests.
  static int chooseLane(int currentLane, float carX, float carZ);

 private:
  void inHall(engine::Engine& engine);
  void inRace(engine::Engine& engine, engine::InputState& input);
  void restartWhenOver(engine::Engine& engine);
  // A player looks away now and then: while distracted the bot keeps its hands still.
  bool distracted(double now);
  uint32_t nextRandom();
  double nextPress_ = 0.0;
  double distractedUntil_ = -1.0;
  uint32_t rng_ = 0;
  double overSince_ = -1.0;
  int targetLane_ = 2;
  // Between races: a repair once per run, every tenth run a trip to the hall to unlock and
  // buy (the hall's buttons, pressed one by one).
  static constexpr int kRunsPerHallTrip = 10;
  int runsOver_ = 0;
  bool repairedThisRun_ = false;
  size_t errand_ = 0;
  bool errandsDue_ = false;
  double hallSince_ = -1.0;
};

}  // namespace app
