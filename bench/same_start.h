#pragma once
// Every run of a whole-game benchmark (and every --benchmark_repetitions repetition)
// starts from the same state, as a headless game run does: the shared generator seeded
// alike and the date-time read from a virtual clock that follows the run's own time, so
// the same frames are measured each time (the wall clock changes the run: 0 to 3 crashes
// in four minutes of traffic), and the last run's race state and flags cleared.
#include <cmath>
#include <cstdint>

#include "engine/core/clock.h"
#include "engine/core/random.h"
#include "engine/core/time.h"
#include "game/data/game_date.h"
#include "game/road/road_traffic.h"
#include "game/shared/danqi.h"
#include "game/shared/game_state.h"

namespace benchstart {

inline constexpr int32_t kBenchSeed = 1;
// 2020-01-01 00:00 in date-time ticks, as the game's own headless runs.
inline constexpr int64_t kVirtualEpochTicks = 637134336000000000LL;
inline int nextStrip = 0;  // the pickups case's strip turn

inline void startFromTheSameState() {
  // The last run left its race in Play: a warm-up waits for this run's own.
  GameState::resetAll();
  GameDate::resetProcessState();
  danqi::state = danqi::preState = danqi::State::Null;
  LaneLimit::set(-1);
  nextStrip = 0;
  engine::Random::shared().seed(kBenchSeed);
  engine::DateTimeClock::setSource(
      [] { return kVirtualEpochTicks + static_cast<int64_t>(std::llround(engine::Time::unscaledTime() * 1e7)); });
}

// Puts the system clock back once a benchmark is done.
inline void finish() { engine::DateTimeClock::setSource({}); }

}  // namespace benchstart
