#pragma once
// Where a run's car was on the road, ten times a second of race time from the run's start:
// its sideways position and the distance driven. The board client keeps the track of the
// run holding the best coin count beside its recording, and the ghost of that run is
// drawn from it. Stored form: "GT1", then per sample the x in centimetres (int16) and the
// distance since the last sample in centimetres (uint16), little-endian: 4 bytes a
// sample, 2.4 KB a minute.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace online {

struct TrackPoint {
  float x = 0.0f;
  float distance = 0.0f;
};

class GhostTrack {
 public:
  static constexpr double kStep = 0.1;  // seconds between samples

  void clear() { points_.clear(); }
  // Adds the car's place at sample time size() * kStep.
  void add(float x, float distance) { points_.push_back({x, distance}); }
  size_t size() const { return points_.size(); }
  bool empty() const { return points_.empty(); }
  const std::vector<TrackPoint>& points() const { return points_; }
  // Where the car was `seconds` after the run began (between samples: on the line between
  // them); after the track's end, where it ended.
  TrackPoint at(double seconds) const;

  std::string encode() const;
  static std::optional<GhostTrack> decode(std::string_view bytes);

 private:
  std::vector<TrackPoint> points_;
};

// Samples the running race's player car (read only: it changes nothing of the race).
class TrackSampler {
 public:
  // Once a frame while a race scene runs; `runs` counts run starts (a new one begins the
  // track anew), `driving` says the race clock runs for the run (not paused, not ended).
  void frame(int64_t runs, double deltaSeconds, bool racing, float x, float distance);
  // Race time since the current run began.
  double runSeconds() const { return seconds_; }
  const GhostTrack& track() const { return track_; }
  void reset();

 private:
  GhostTrack track_;
  int64_t runs_ = -1;
  double seconds_ = 0.0;
};

}  // namespace online
