// The in-memory recording of the run being played.
#include "game/replay/run_recorder.h"

#include <cmath>
#include <cstring>

#include "engine/core/clock.h"
#include "engine/core/random.h"
#include "engine/core/time.h"
#include "engine/platform/engine.h"
#include "engine/store/run_tables.h"
#include "game/car/car.h"
#include "game/car/car_controller.h"
#include "game/shared/game_state.h"
#include "game/road/road_controller.h"
#include "game/road/road_ex.h"
#include "game/traffic/ai_controller.h"
#include "game/ui/race/ui_controller.h"

namespace replay {

// A session the recorder could write is never one its reader refuses, nor one the save
// cannot keep.
static_assert(kStreamCap + (size_t{1} << 16) <= kMaxRecordingBytes);
static_assert(kMaxRecordingBytes <= engine::run_tables::kMaxBlobBytes);

namespace {
constexpr size_t kItemsReserve = 1024;
// Date-time readings kept until the recorder writes its next frame: reserved whole up front,
// so a burst of readings (the random reseeds of a road-event roll) never allocates in a frame.
constexpr size_t kClockReadsCap = 4096;
// Room left for the frame being written and the idle run before it when the cap is near.
constexpr size_t kStreamSlack = 64;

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
  session_.stream.reserve(kStreamCap);
  items_.reserve(kItemsReserve);
  clockReads_.reserve(kClockReadsCap);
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
  if (!r.suspended_ && r.clockReads_.size() < kClockReadsCap) r.clockReads_.push_back(ticks);
}

void RunRecorder::beforeStart(bool restart) {
  if (suspended_) return;
  starting_ = true;
  restarting_ = restart;
  if (restart) {
    // The run before stays the finished one until this start is over: the restart stores
    // its history entry in between. The new run begins with the frame under way.
    pendingRunFrame_ = session_.frameCount;
    return;
  }
  // A session starts from where the frame of its first play began: a replay runs that
  // frame whole, from the saved values as they were.
  pending_ = lastEnd_;
  pending_.saved = GameDate::snapshot();
  pending_.looks = LongLivedLooks::capture();
  // Readings are kept as differences from here; those of this frame so far belong to it.
  // Without one, the origin is the game's own clock (the virtual one in a headless run, so
  // the same seed and script store the same bytes), read without counting as a reading.
  pending_.clockTicks = clockReads_.empty() ? engine::DateTimeClock::peekTicks() : clockReads_.front();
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
  s.statics = SessionStatics::capture();
  if (!active_) clockReads_.clear();
}

void RunRecorder::afterStart() {
  starting_ = false;
  if (suspended_) return;
  if (restarting_) {
    runFrame_ = pendingRunFrame_;
    return;
  }
  // A session that ended without a stored run (left from the pause window) is dropped here.
  session_.start = pending_;
  session_.stream.clear();
  session_.frameCount = 0;
  session_.seconds = 0.0;
  runFrame_ = 0;
  items_.clear();
  buttons_.clear();
  inputDraws_ = 0;
  sessionDraws_ = false;
  idle_ = 0;
  lastSeconds_ = -1.0;
  lastTenths_ = -1;
  runSeconds_ = 0.0;
  nextCheck_ = kChecksumSeconds;
  lastClock_ = session_.start.clockTicks;
  first_ = true;
  last_ = engine::InputState{};
  active_ = true;
}

void RunRecorder::noteButton(uint8_t verb, std::string_view name) {
  if (active_) buttons_.emplace_back(verb, std::string(name));
}

void RunRecorder::noteInputDraws(uint64_t n) {
  if (active_) inputDraws_ += n;
}

void RunRecorder::writeFrameTime(double seconds) {
  stepOnly_ = false;
  if (seconds == lastSeconds_) return;
  lastSeconds_ = seconds;
  const double tenths = std::round(seconds * 10000.0);
  const bool whole = tenths >= 0.0 && tenths < 2.0e9 && tenths / 10000.0 == seconds;
  if (whole && lastTenths_ >= 0) {
    const int64_t delta = static_cast<int64_t>(tenths) - lastTenths_;
    if (delta >= kStepFirst - kStepZero && delta <= kStepLast - kStepZero) {
      // Kept apart: when nothing else changed, the frame is this one byte.
      stepOnly_ = true;
      stepDelta_ = static_cast<int>(delta);
      lastTenths_ = static_cast<int64_t>(tenths);
      return;
    }
  }
  items_.push_back(static_cast<char>(Item::Time));
  if (whole) {
    items_.push_back(0);
    putVarint(items_, static_cast<uint64_t>(tenths));
    lastTenths_ = static_cast<int64_t>(tenths);
  } else {
    items_.push_back(1);
    putDouble(items_, seconds);
    lastTenths_ = -1;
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
    const engine::TouchChange change = engine::touchChange(was, t, first_);
    if (change.news) {
      items_.push_back(static_cast<char>(Item::Touch));
      items_.push_back(static_cast<char>(t.id));
      putFloat(items_, t.position.x);
      putFloat(items_, t.position.y);
    }
    if (change.ends) {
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

void RunRecorder::flushIdle() {
  if (!idle_) return;
  session_.stream.push_back(static_cast<char>(Item::Idle));
  putVarint(session_.stream, idle_);
  idle_ = 0;
}

void RunRecorder::frameEnd() {
  if (!active_ || suspended_) {
    noteFrameEnd();
    return;
  }
  auto* eng = engine::Engine::current();
  if (!eng || !CarController::instance) {
    // The race scene is gone: the session is over.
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
  if (inputDraws_) {
    items_.push_back(static_cast<char>(Item::Draws));
    putVarint(items_, inputDraws_);
    inputDraws_ = 0;
    sessionDraws_ = true;
  }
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
  if (stepOnly_ && !items_.empty()) {
    // Other news as well: the frame time goes in as a whole item (its place in the frame
    // does not matter, the frame's time is read at its end).
    items_.push_back(static_cast<char>(Item::Time));
    items_.push_back(0);
    putVarint(items_, static_cast<uint64_t>(lastTenths_));
    stepOnly_ = false;
  }
  if (session_.stream.size() + items_.size() + kStreamSlack > kStreamCap) {
    // The room is used up: this session's later runs are stored without a recording.
    active_ = false;
    noteFrameEnd();
    return;
  }
  // The first frame always carries the whole input state.
  if (items_.empty() && !stepOnly_) {
    ++idle_;
  } else {
    flushIdle();
    if (stepOnly_) {
      session_.stream.push_back(static_cast<char>(kStepZero + stepDelta_));
    } else {
      session_.stream.append(items_);
      session_.stream.push_back(static_cast<char>(Item::End));
    }
  }
  ++session_.frameCount;
  session_.seconds = runSeconds_;
  last_ = eng->input();
  first_ = false;
  noteFrameEnd();
}

std::string RunRecorder::takeFinishedRun(int score, std::string_view carName) {
  if (!active_ || session_.frameCount <= runFrame_) return {};
  // The session goes on (a restart): the idle run so far is closed, the next one starts anew.
  flushIdle();
  session_.score = score;
  session_.car = std::string(carName);
  session_.runFrame = runFrame_;
  takenVersion_ = sessionDraws_ ? kVersion : kFirstVersion;
  return encode(session_);
}

}  // namespace replay
