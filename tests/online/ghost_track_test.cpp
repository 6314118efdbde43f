// The ghost's track: what is sampled ten times a second of race time comes back from its
// stored form within a centimetre, the place between samples lies on the line between
// them, and a new run begins a new track.
#include <gtest/gtest.h>

#include <cmath>

#include "game/online/ghost_track.h"

namespace {

TEST(GhostTrack, StoredFormKeepsEverySampleToTheCentimetre) {
  online::GhostTrack t;
  float d = 0.0f;
  for (int i = 0; i < 600; ++i) {
    d += 0.5f + static_cast<float>(i % 7) * 0.37f;
    t.add(std::sin(static_cast<float>(i) * 0.1f) * 4.0f, d);
  }
  const std::string bytes = t.encode();
  EXPECT_EQ(bytes.size(), 3u + 600u * 4u);  // 2.4 KB a minute
  auto back = online::GhostTrack::decode(bytes);
  ASSERT_TRUE(back);
  ASSERT_EQ(back->size(), t.size());
  for (size_t i = 0; i < t.size(); ++i) {
    EXPECT_NEAR(back->points()[i].x, t.points()[i].x, 0.006f) << i;
    // Rounding never adds up along a long run.
    EXPECT_NEAR(back->points()[i].distance, t.points()[i].distance, 0.006f) << i;
  }
  for (const char* bad : {"", "GT", "GT2abcd", "GT1abc", "XYZ1234"}) EXPECT_FALSE(online::GhostTrack::decode(bad)) << bad;
  EXPECT_TRUE(online::GhostTrack::decode("GT1"));  // a run of no time
}

TEST(GhostTrack, ThePlaceAtATimeLiesBetweenItsSamples) {
  online::GhostTrack t;
  t.add(0.0f, 0.0f);
  t.add(2.0f, 10.0f);
  t.add(2.0f, 30.0f);
  struct Case {
    double seconds;
    float x, distance;
  } cases[] = {{-1.0, 0, 0}, {0.0, 0, 0}, {0.05, 1, 5}, {0.1, 2, 10}, {0.15, 2, 20}, {0.2, 2, 30}, {9.0, 2, 30}};
  for (const auto& c : cases) {
    const auto p = t.at(c.seconds);
    EXPECT_NEAR(p.x, c.x, 1e-4f) << c.seconds;
    EXPECT_NEAR(p.distance, c.distance, 1e-4f) << c.seconds;
  }
  EXPECT_EQ(online::GhostTrack().at(1.0).distance, 0.0f);
}

TEST(GhostTrack, TheSamplerTakesTenSamplesASecondAndStartsAgainWithEachRun) {
  online::TrackSampler s;
  // Run 1: 2 s at 60 fps, 10 units a second; a paused stretch adds no time.
  for (int f = 0; f < 120; ++f) s.frame(1, 1.0 / 60.0, true, 1.0f, static_cast<float>(f + 1) / 6.0f);
  for (int f = 0; f < 30; ++f) s.frame(1, 0.0, true, 1.0f, 20.0f);
  EXPECT_NEAR(s.runSeconds(), 2.0, 1e-9);
  EXPECT_EQ(s.track().size(), 21u);
  EXPECT_NEAR(s.track().at(1.0).distance, 10.0f, 0.2f);
  // A long frame fills every step it passed.
  s.frame(1, 0.5, true, 1.0f, 25.0f);
  EXPECT_EQ(s.track().size(), 26u);
  // Run 2 begins anew.
  s.frame(2, 1.0 / 60.0, true, -2.0f, 0.1f);
  EXPECT_EQ(s.track().size(), 1u);
  EXPECT_EQ(s.track().points()[0].x, -2.0f);
  // Outside the race nothing is sampled.
  s.frame(2, 1.0, false, 0.0f, 50.0f);
  EXPECT_EQ(s.track().size(), 1u);
}

}  // namespace
