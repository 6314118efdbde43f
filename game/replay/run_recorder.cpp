// The in-memory recording of the run being played.
#include "game/replay/run_recorder.h"

#include <cmath>
#include <cstring>

#include "engine/core/clock.h"
#include "engine/core/random.h"
#include "engine/core/time.h"
#include "engine/platform/engine.h"
#include "game/car/car.h"
#include "game/race/car_controller.h"
#include "game/race/game_state.h"
#include "game/road/road_controller.h"
#include "game/road/road_ex.h"
#include "game/traffic/ai_controller.h"
#include "game/ui/race/ui_controller.h"

namespace replay {

namespace {
// About ten minutes of steady play before the stream buffer grows.
constexpr size_t kStreamReserve = 96 * 1024;
constexpr size_t kItemsReserve = 1024;

struct Fnv {
  uint32_t h = 2166136261u;
  void bytes(const void* p, size_t n) {
    const auto* b = static_cast<const unsigned char*>(p);
    for (size_t i = 0; i < n; ++i) h = (h ^ b[i]) * 16777619u;
  }
  template <class T>
  void add(T v) { bytes(&v, sizeof v); }
};
}  // namespace

RunRecorder& RunRecorder::shared() {
  static RunRecorder r;
  return r;
}

RunRecorder::RunRecorder() {
  engine::DateTimeClock::setReadTap(&RunRecorder::onClockRead);
  run_.stream.reserve(kStreamReserve);
  items_.reserve(kItemsReserve);
  clockReads_.reserve(64);
  buttons_.reserve(8);
  RunArchive::current = this;
}

uint32_t RunRecorder::raceChecksum() {
  Fnv f;
  f.add(static_cast<int>(GameState::state));
  f.add(static_cast<int>(GameState::preState));
  f.add(engine::Time::timeScale);
  f.add(CarController::carSpeed);
  if (Car* car = CarController::playerCar()) {
    f.add(car->gear());
    f.add(car->blood);
    const engine::Vec3 p = car->transform().position();
    f.add(p.x);
    f.add(p.y);
  }
  if (auto* road = RoadController::instance) {
    f.add(road->distance);
    f.add(RoadController::currentLevel);
    f.add(road->isInTunnel);
  }
  f.add(GameDate::goldAmounts);
  if (auto* traffic = AIController::instance) {
    f.add(static_cast<int>(traffic->createdAis.size()));
    f.add(traffic->aiCreator.diffcultyIndex);
  }
  f.add(UIController::goldGetCount);
  f.add(UIController::score);
  const char* ex = RoadEx::currentName();
  f.bytes(ex, std::strlen(ex));
  f.add(engine::Random::shared().seedValue());
  f.add(engine::Random::shared().drawsSinceSeed());
  return f.h;
}

void RunRecorder::setSuspended(bool on) {
  suspended_ = on;
  if (on) active_ = false;
}

void RunRecorder::onClockRead(int64_t ticks) {
  RunRecorder& r = shared();
  // Only while a run is recorded (or starting): the hall's readings are none of its business.
  if (!r.suspended_ && r.clockReads_.size() < 4096) r.clockReads_.push_back(ticks);
}

void RunRecorder::beforeStart(StartKind kind) {
  // The run before goes on being the finished one until this start is over: a restart
  // stores its history entry in between.
  if (suspended_) return;
  // A run starts from where the frame of its start began: a replay runs that frame whole.
  pending_ = lastEnd_;
  pending_.kind = kind;
  s_clockBase();
  starting_ = true;
}

void RunRecorder::s_clockBase() {
  // Readings are kept as differences from here; those of this frame so far belong to it.
  pending_.clockTicks = clockReads_.empty() ? engine::DateTimeClock::systemTicks() : clockReads_.front();
}

void RunRecorder::noteFrameEnd() {
  auto* eng = engine::Engine::current();
  RunStart& s = lastEnd_;
  s.seed = engine::Random::shared().seedValue();
  s.draws = engine::Random::shared().drawsSinceSeed();
  s.realTime = engine::Time::realTime;
  s.scaledTime = engine::Time::scaledTime;
  s.accumulator = eng ? eng->fixedAccumulator() : 0.0;
  s.timeScale = engine::Time::timeScale;
  s.delta = engine::Time::delta;
  s.unscaledDelta = engine::Time::unscaledDelta;
  s.smoothDelta = engine::Time::smoothDelta;
  s.frames = engine::Time::frames;
  if (!active_) clockReads_.clear();
}

void RunRecorder::afterStart() {
  starting_ = false;
  if (suspended_) return;
  // A run that ended without an entry (left from the pause window) is dropped here.
  run_.start = pending_;
  run_.start.saved = GameDate::snapshot();
  run_.stream.clear();
  run_.frameCount = 0;
  run_.seconds = 0.0;
  items_.clear();
  buttons_.clear();
  idle_ = 0;
  lastSeconds_ = -1.0;
  runSeconds_ = 0.0;
  nextCheck_ = kChecksumSeconds;
  lastClock_ = run_.start.clockTicks;
  first_ = true;
  last_ = engine::InputState{};
  active_ = true;
}

void RunRecorder::noteButton(uint8_t verb, std::string_view name) {
  if (active_) buttons_.emplace_back(verb, std::string(name));
}

void RunRecorder::writeFrameTime(double seconds) {
  if (seconds == lastSeconds_) return;
  lastSeconds_ = seconds;
  items_.push_back(static_cast<char>(Item::Time));
  const double tenths = std::round(seconds * 10000.0);
  if (tenths >= 0.0 && tenths < 4.0e9 && tenths / 10000.0 == seconds) {
    items_.push_back(0);
    putVarint(items_, static_cast<uint64_t>(tenths));
  } else {
    items_.push_back(1);
    putDouble(items_, seconds);
  }
}

void RunRecorder::writeInputChanges(const engine::InputState& in) {
  const engine::InputState& was = last_;
  // Keys, with both edges when one went down and up within the frame.
  if (first_ || in.keys != was.keys || in.keysPressed.any() || in.keysReleased.any()) {
    for (int k = 0; k < engine::kKeyCount; ++k) {
      const bool before = first_ ? false : was.keys.test(k), after = in.keys.test(k);
      const bool p = in.keysPressed.test(k), r = in.keysReleased.test(k);
      if (before == after && !p && !r) continue;
      auto key = [&](bool down) {
        items_.push_back(static_cast<char>(Item::Key));
        putVarint(items_, static_cast<uint64_t>(k));
        items_.push_back(down ? 1 : 0);
      };
      if (p && r) {
        key(!before);
        key(before);
      } else if (before != after) {
        key(after);
      }
    }
  }
  // Touches: where each finger is, and when it lifts.
  for (int i = 0; i < in.touchCount; ++i) {
    const engine::Touch& t = in.touches[i];
    if (t.id < 0 || t.id > 255) continue;
    bool known = false, moved = true;
    for (int j = 0; j < was.touchCount && !first_; ++j) {
      if (was.touches[j].id != t.id || was.touches[j].phase == engine::TouchPhase::Ended ||
          was.touches[j].phase == engine::TouchPhase::Canceled)
        continue;
      known = true;
      moved = was.touches[j].position != t.position;
    }
    const bool ends = t.phase == engine::TouchPhase::Ended || t.phase == engine::TouchPhase::Canceled;
    if (!known || moved) {
      items_.push_back(static_cast<char>(Item::Touch));
      items_.push_back(static_cast<char>(t.id));
      putFloat(items_, t.position.x);
      putFloat(items_, t.position.y);
    }
    if (ends) {
      items_.push_back(static_cast<char>(Item::Untouch));
      items_.push_back(static_cast<char>(t.id));
    }
  }
  if (first_ || in.acceleration != was.acceleration) {
    items_.push_back(static_cast<char>(Item::Tilt));
    putFloat(items_, in.acceleration.x);
    putFloat(items_, in.acceleration.y);
    putFloat(items_, in.acceleration.z);
  }
  if (first_ || in.padConnected != was.padConnected || in.padButtons != was.padButtons || in.padAxes != was.padAxes) {
    items_.push_back(static_cast<char>(Item::Pad));
    items_.push_back(in.padConnected ? 1 : 0);
    if (in.padConnected) {
      putVarint(items_, in.padButtons.to_ulong());
      for (float a : in.padAxes) putFloat(items_, a);
    }
  }
  if (first_ || in.screenWidth != was.screenWidth || in.screenHeight != was.screenHeight) {
    items_.push_back(static_cast<char>(Item::Screen));
    putVarint(items_, static_cast<uint64_t>(std::max(0, in.screenWidth)));
    putVarint(items_, static_cast<uint64_t>(std::max(0, in.screenHeight)));
  }
  if (first_ || in.focused != was.focused) {
    items_.push_back(static_cast<char>(Item::Focus));
    items_.push_back(in.focused ? 1 : 0);
  }
}

void RunRecorder::frameEnd() {
  if (!active_ || suspended_) {
    noteFrameEnd();
    return;
  }
  auto* eng = engine::Engine::current();
  if (!eng || !CarController::instance) {
    // The race scene is gone: the run ended without an entry.
    active_ = false;
    noteFrameEnd();
    return;
  }
  items_.clear();
  const double seconds = eng->lastRealSeconds();
  writeFrameTime(seconds);
  writeInputChanges(eng->input());
  for (const auto& m : eng->deliveredThisFrame()) {
    items_.push_back(static_cast<char>(Item::Host));
    putText(items_, m.method);
    putText(items_, m.arg);
  }
  for (const auto& [verb, name] : buttons_) {
    items_.push_back(static_cast<char>(Item::Button));
    items_.push_back(static_cast<char>(verb));
    putText(items_, name);
  }
  buttons_.clear();
  for (int64_t t : clockReads_) {
    items_.push_back(static_cast<char>(Item::Clock));
    putSigned(items_, t - lastClock_);
    lastClock_ = t;
  }
  clockReads_.clear();
  if (!first_) {
    runSeconds_ += seconds;
    if (runSeconds_ + 1e-9 >= nextCheck_) {
      nextCheck_ += kChecksumSeconds;
      items_.push_back(static_cast<char>(Item::Check));
      const uint32_t c = raceChecksum();
      for (int i = 0; i < 4; ++i) items_.push_back(static_cast<char>(c >> (8 * i)));
    }
  }
  // The first frame always carries the whole input state.
  if (items_.empty()) {
    ++idle_;
  } else {
    if (idle_) {
      run_.stream.push_back(static_cast<char>(Item::Idle));
      putVarint(run_.stream, idle_);
      idle_ = 0;
    }
    run_.stream.append(items_);
    run_.stream.push_back(static_cast<char>(Item::End));
  }
  ++run_.frameCount;
  run_.seconds = runSeconds_;
  last_ = eng->input();
  first_ = false;
  noteFrameEnd();
}

std::string RunRecorder::takeFinishedRun(int score, std::string_view carName) {
  if (!active_) return {};
  active_ = false;
  if (idle_) {
    run_.stream.push_back(static_cast<char>(Item::Idle));
    putVarint(run_.stream, idle_);
    idle_ = 0;
  }
  run_.score = score;
  run_.car = std::string(carName);
  return encode(run_);
}

}  // namespace replay
