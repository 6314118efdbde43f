#pragma once
// Lane-tap steering's move: each tap sends the car one lane over in a short eased slide
// that ends exactly on the lane's centre; a tap during a slide goes on from the lane being
// moved into. Never past the outer lanes. No allocation, a few operations a frame.
#include <algorithm>

#include "game/shared/lane.h"

struct LaneTween {
  // Seconds of one lane's slide, whatever the speed (the world scrolls, the car slides).
  static constexpr float kSeconds = 0.22f;

  int lane = Lane::Center;  // the lane the car is in, or moving into
  float fromX = 0.0f;
  float toX = 0.0f;
  float elapsed = 0.0f;
  bool moving = false;

  void reset() { *this = LaneTween{}; }

  // A tap towards dir (-1 left, +1 right) with the car at x. A tap into the rail does
  // nothing: a still car stays put, a sliding one slides on to where it was going.
  void tap(int dir, float x) {
    const int from = moving ? lane : Lane::inLane(x);
    lane = from;
    const int to = std::clamp(from + (dir < 0 ? -1 : 1), static_cast<int>(Lane::Left1), static_cast<int>(Lane::Right2));
    if (to == from) {
      if (!moving && x != Lane::convertToXpos(from)) start(from, x);  // off-centre: settle on the lane
      return;
    }
    start(to, x);
  }

  // Advances the slide by dt and gives the car's new x; `share` becomes the part of the
  // slide's top sideways speed the car moves at now, signed (for the body's lean).
  float step(float dt, float x, float& share) {
    share = 0.0f;
    if (!moving) return x;
    elapsed += dt;
    if (elapsed >= kSeconds) {
      moving = false;
      return toX;
    }
    const float u = elapsed / kSeconds;
    // Smoothstep: at rest at both ends, fastest half-way (1.5 times the mean speed).
    const float eased = u * u * (3.0f - 2.0f * u);
    const float dir = toX > fromX ? 1.0f : -1.0f;
    share = dir * 4.0f * u * (1.0f - u);
    return fromX + (toX - fromX) * eased;
  }

 private:
  void start(int to, float x) {
    lane = to;
    fromX = x;
    toX = Lane::convertToXpos(to);
    elapsed = 0.0f;
    moving = true;
  }
};
