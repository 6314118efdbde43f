#pragma once
// Two static 30-sample moving averages: the frame time (MySmoothDeltaTime) and the car's
// speed (CarSpeedAverage). Each insert costs constant time through a running sum.

template <class Tag>
struct MovingAverage30 {
  static constexpr int timeQueueCount = 30;
  // Multiplied rather than divided, as the game has always done; the float is 1/30 rounded.
  static constexpr float timeQueueCount_Reciprocal = 0.033333335f;

  static inline float timeQueue[timeQueueCount] = {};
  static inline int timeQueueIndex = 0;
  static inline float preAllOfTime = 0.0f;
  static inline float average = 0.0f;

  static void insert(float sample) {
    float old = timeQueue[timeQueueIndex];
    timeQueue[timeQueueIndex] = sample;
    timeQueueIndex = (timeQueueIndex + 1) % timeQueueCount;
    preAllOfTime += sample - old;
    average = preAllOfTime * timeQueueCount_Reciprocal;
  }
  static void clear() {
    for (float& v : timeQueue) v = 0.0f;
    timeQueueIndex = 0;
    preAllOfTime = 0.0f;
    average = 0.0f;
  }
};

struct MySmoothDeltaTime : MovingAverage30<MySmoothDeltaTime> {
  static void insertDeltaTime(float dt) { insert(dt); }
};

struct CarSpeedAverage : MovingAverage30<CarSpeedAverage> {
  static void insertDeltaSpeed(float speed) { insert(speed); }
};
