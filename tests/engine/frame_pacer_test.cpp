// The window's frame-rate limit, on a simulated clock: a frame's work, then the pacer's sleep.
#include <gtest/gtest.h>

#include "engine/platform/frame_pacer.h"

using engine::FramePacer;

namespace {

struct Paced {
  double fps = 0.0;    // frames per second over the measured frames
  double slept = 0.0;  // seconds the pacer asked to sleep over them
};

// Frames whose work (drawing plus the swap) takes `work` seconds each; the first 60 frames
// settle the pacer, the next `frames` are measured.
Paced simulate(FramePacer& pacer, double work, int frames = 240) {
  double now = 100.0;
  pacer.afterPresent(now);
  Paced r;
  double start = 0.0;
  for (int i = 0; i < 60 + frames; ++i) {
    if (i == 60) { start = now; r.slept = 0.0; }
    now += work;
    double s = pacer.afterPresent(now);
    EXPECT_GE(s, 0.0);
    r.slept += s;
    now += s;
  }
  r.fps = frames / (now - start);
  return r;
}

TEST(FramePacer, HoldsTheRateWhenNothingElseDoes) {
  struct Case { const char* name; FramePacer::Mode mode; double fps; bool vsync; double work; double wantFps; bool sleeps; };
  using M = FramePacer::Mode;
  const Case cases[] = {
      // Software GL accepts the swap interval but never waits: the display's rate.
      {"vsync asked for but not waiting", M::Display, 60, true, 0.002, 60, true},
      {"no vsync, refresh rate unknown", M::Display, 0, false, 0.002, 60, true},
      {"no vsync on a 144 Hz display", M::Display, 144, false, 0.002, 144, true},
      // The swap itself waits a display period: nothing to add.
      {"vsync holding the loop", M::Display, 60, true, 1.0 / 60.0, 60, false},
      {"frames slower than the display", M::Display, 60, false, 0.025, 40, false},
      {"a chosen cap below what vsync gives", M::Fixed, 30, true, 1.0 / 60.0, 30, true},
      {"a chosen cap without vsync", M::Fixed, 200, false, 0.002, 200, true},
      {"uncapped", M::None, 0, false, 0.002, 500, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FramePacer pacer(c.mode, c.fps, c.vsync);
    Paced r = simulate(pacer, c.work);
    EXPECT_NEAR(r.fps, c.wantFps, c.wantFps * 0.01);
    EXPECT_EQ(r.slept > 0.0, c.sleeps);
  }
}

TEST(FramePacer, AStallIsNotMadeUpWithARushOfFrames) {
  FramePacer pacer(FramePacer::Mode::Display, 60, false);
  simulate(pacer, 0.002);
  double now = 1000.0;
  pacer.afterPresent(now);  // a frame after a long pause (a dragged window)
  for (int i = 0; i < 10; ++i) {
    now += 0.002;
    double s = pacer.afterPresent(now);
    // Every frame after the stall still waits out most of a period: no burst to catch up.
    EXPECT_GT(s, 0.8 / 60.0 - 0.002) << "frame " << i;
    now += s;
  }
}

TEST(FramePacer, MovingToAFasterDisplayRaisesTheLimitOnlyInDisplayMode) {
  FramePacer display(FramePacer::Mode::Display, 60, false);
  display.setDisplayRate(120);
  EXPECT_NEAR(simulate(display, 0.002).fps, 120, 1.2);
  FramePacer fixed(FramePacer::Mode::Fixed, 50, false);
  fixed.setDisplayRate(120);
  EXPECT_NEAR(simulate(fixed, 0.002).fps, 50, 0.5);
}

}  // namespace
