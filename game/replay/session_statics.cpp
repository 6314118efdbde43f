// Capturing, restoring and storing the race's static fields at a session's start.
#include "game/replay/session_statics.h"

#include "game/shared/danqi.h"
#include "game/shared/moving_average.h"
#include "game/car/car_controller.h"
#include "game/shared/game_state.h"
#include "game/road/road_controller.h"
#include "game/traffic/ai_creator.h"
#include "game/ui/race/run_ledger.h"
#include "game/ui/race/ui_controller.h"

namespace replay {

namespace {

// Reads the static members through the class given as A, so one body serves both averages. The
// queue is copied slot by slot in storage order, and index says where in it the average stood.
template <class A>
SessionStatics::Average captureAverage() {
  SessionStatics::Average a;
  for (int i = 0; i < A::timeQueueCount; ++i) a.queue[static_cast<size_t>(i)] = A::timeQueue[i];
  a.index = A::timeQueueIndex;
  a.sum = A::preAllOfTime;
  a.average = A::average;
  return a;
}

// The mirror of captureAverage. The sum goes back as it was captured and is not added up again
// from the queue, so whatever rounding it carries returns too.
template <class A>
void applyAverage(const SessionStatics::Average& a) {
  for (int i = 0; i < A::timeQueueCount; ++i) A::timeQueue[i] = a.queue[static_cast<size_t>(i)];
  A::timeQueueIndex = a.index;
  A::preAllOfTime = a.sum;
  A::average = a.average;
}

// Average::queue has exactly 30 slots. A longer window would be indexed past its end, and a
// shorter one would leave slots unused while readAverage still accepts an index up to 29.
static_assert(MySmoothDeltaTime::timeQueueCount == 30 && CarSpeedAverage::timeQueueCount == 30);

void writeAverage(std::string& out, const SessionStatics::Average& a) {
  for (float v : a.queue) putFloat(out, v);
  putSigned(out, a.index);
  putFloat(out, a.sum);
  putFloat(out, a.average);
}

// Takes the values in the order writeAverage puts them. The index must lie in 0..29, since it
// becomes a position in the 30-slot queue: 29 passes, 30 or -1 makes the result false.
bool readAverage(Reader& r, SessionStatics::Average& a) {
  for (float& v : a.queue) v = r.f32();
  a.index = static_cast<int32_t>(r.signedVarint());
  a.sum = r.f32();
  a.average = r.f32();
  return r.ok() && a.index >= 0 && a.index < 30;
}

}  // namespace

SessionStatics SessionStatics::capture() {
  SessionStatics s;
  s.state = static_cast<int32_t>(GameState::state);
  s.preState = static_cast<int32_t>(GameState::preState);
  s.flames = static_cast<int32_t>(danqi::state);
  s.flamesApplied = static_cast<int32_t>(danqi::preState);
  s.carSpeed = CarController::carSpeed;
  s.steerFromKeys = CarController::steerFromKeys;
  s.score = UIController::score;
  s.preDistance = UIController::preDistance;
  s.showSpeedf = UIController::showSpeedf;
  s.bestRunScore = UIController::bestRunScore;
  s.goldGetCount = UIController::goldGetCount;
  s.credited = run_ledger::RunCoins::credited;
  s.level = RoadController::currentLevel;
  s.limitLane = AiCreator::limitLane;
  s.smoothDelta = captureAverage<MySmoothDeltaTime>();
  s.carSpeedAverage = captureAverage<CarSpeedAverage>();
  return s;
}

// Casts the integers back to enumerations without checking them, so the object must come from
// capture() or from a read() that returned true. RunReplayer calls it before the first replayed
// frame.
void SessionStatics::apply() const {
  GameState::state = static_cast<GameState::State>(state);
  GameState::preState = static_cast<GameState::State>(preState);
  danqi::state = static_cast<danqi::State>(flames);
  danqi::preState = static_cast<danqi::State>(flamesApplied);
  CarController::carSpeed = carSpeed;
  CarController::steerFromKeys = steerFromKeys;
  UIController::score = score;
  UIController::preDistance = preDistance;
  UIController::showSpeedf = showSpeedf;
  UIController::bestRunScore = bestRunScore;
  UIController::goldGetCount = goldGetCount;
  run_ledger::RunCoins::credited = credited;
  RoadController::currentLevel = level;
  AiCreator::limitLane = limitLane;
  applyAverage<MySmoothDeltaTime>(smoothDelta);
  applyAverage<CarSpeedAverage>(carSpeedAverage);
}

// The format has no tags or field names: eight signed integers, five floats, one byte, then the
// two averages. A change in order or type here needs the same change in read().
void SessionStatics::write(std::string& out) const {
  for (int32_t v : {state, preState, flames, flamesApplied, goldGetCount, credited, level, limitLane}) putSigned(out, v);
  for (float v : {carSpeed, score, preDistance, showSpeedf, bestRunScore}) putFloat(out, v);
  out.push_back(steerFromKeys ? 1 : 0);
  writeAverage(out, smoothDelta);
  writeAverage(out, carSpeedAverage);
}

// Fields are overwritten as the bytes are consumed, so after a false result the object is partly
// filled and must not be applied.
bool SessionStatics::read(Reader& r) {
  for (int32_t* v : {&state, &preState, &flames, &flamesApplied, &goldGetCount, &credited, &level, &limitLane})
    *v = static_cast<int32_t>(r.signedVarint());
  for (float* v : {&carSpeed, &score, &preDistance, &showSpeedf, &bestRunScore}) *v = r.f32();
  steerFromKeys = r.byte() != 0;
  // If the first average is bad, the second is not read; the result is false either way.
  const bool ok = readAverage(r, smoothDelta) && readAverage(r, carSpeedAverage);
  // Enumerations out of range are a damaged recording, never a state to enter.
  return ok && state >= 0 && state <= 8 && preState >= 0 && preState <= 8 && flames >= 0 && flames <= 2 &&
         flamesApplied >= 0 && flamesApplied <= 2;
}

}  // namespace replay
