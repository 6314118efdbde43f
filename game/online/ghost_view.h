#pragma once
// The ghost of the best run: while a race runs (not a watched one), a translucent copy of
// the driven car stands where the run holding the best coin count was at the same race
// time since its start, and a read-out at the left, clear of the road ahead, says how far
// ahead or behind it is ("+0.4 KM AHEAD"). It is drawn from that run's stored track and
// only read from the race: no body, no collider, no random draw, nothing the race or its
// trace reads, so a run is the same with the ghost on or off.
#include <cstdint>
#include <optional>
#include <string>

#include "game/online/ghost_track.h"

namespace engine {
class GameObject;
}

namespace online {

// The saved setting (on unless switched off).
inline constexpr std::string_view kGhostKey = "Highway_ghost";
bool ghostOn();
void setGhostOn(bool on);

class GhostView {
 public:
  // Once a frame, after the sampler: `board` is the board whose best the race races.
  void frame(const TrackSampler& sampler, const std::string& board);
  // What is shown now (the tests read it): the ghost's place, its lead in distance.
  bool shown() const { return shown_; }
  TrackPoint place() const { return place_; }
  float lead() const { return lead_; }

 private:
  void build(engine::GameObject* car);
  void hide();

  const void* race_ = nullptr;  // the race whose ghost is built (its car controller)
  int64_t runs_ = -1;
  std::optional<GhostTrack> track_;
  engine::GameObject* ghost_ = nullptr;
  engine::GameObject* gap_ = nullptr;
  bool shown_ = false;
  bool on_ = true;
  TrackPoint place_;
  float lead_ = 0.0f;
};

}  // namespace online
