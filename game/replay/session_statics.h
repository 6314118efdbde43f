#pragma once
// The race's static fields as a race session begins. They survive scene changes, so a
// session played after another one starts from what that one left (the state before the
// last, the smoothed frame time, the run's score fields ...); a replay puts them back
// before the session's first frame, as the recording keeps them.
#include <array>
#include <cstdint>
#include <string>

#include "game/replay/byte_stream.h"

namespace replay {

struct SessionStatics {
  int32_t state = 0, preState = 0;      // GameState
  int32_t flames = 0, flamesApplied = 0;  // danqi
  float carSpeed = 0.0f;
  bool steerFromKeys = true;
  float score = 0.0f, preDistance = 0.0f, showSpeedf = 0.0f, bestRunScore = 0.0f;
  int32_t goldGetCount = 0, credited = 0;
  int32_t level = 0, limitLane = -1;
  struct Average {
    std::array<float, 30> queue{};
    int32_t index = 0;
    float sum = 0.0f, average = 0.0f;
  } smoothDelta, carSpeedAverage;

  static SessionStatics capture();
  void apply() const;
  void write(std::string& out) const;
  // False when the bytes do not hold one.
  bool read(Reader& r);
};

}  // namespace replay
