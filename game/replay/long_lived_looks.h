#pragma once
// What the long-lived objects show that a race session carries on from the sessions
// before it in the same process: the shield visuals of the eight pooled player cars
// (their stripes' and cells' scroll, the grey pulse, the flip-book ring) and their
// particle systems (nitro flames, magnet sparks: each draws from a stream of its own)
// and the flames' pulse. Nothing of the
// race depends on them, but a run watched in the process that played later sessions
// would show them at another phase; a replay puts them back as its session began.
#include <string>
#include <vector>

#include "engine/core/math.h"
#include "engine/render/particle_system.h"
#include "game/replay/byte_stream.h"

namespace replay {

struct LongLivedLooks {
  struct Shield {
    float shellOffset = 0.0f, pulse = 0.0f;
    bool pulseDown = false;
    engine::Vec4 shellColor{0.0f};
    float flowOffset = 0.0f;
    int flipIndex = 0, flipTexture = -1;
    float flipTime = 0.0f;
    bool flipStarted = false;
  };
  std::vector<Shield> shields;  // one per pooled player car, in pool order
  std::vector<engine::ParticleSystem::State> particles;  // the cars' systems, in the same order
  struct Flame {
    bool decrease = true, increase = false;
    engine::Vec3 position{0.0f}, scale{1.0f};  // the pulse moves and stretches it
  };
  std::vector<Flame> flames;  // the cars' flame pulses, in the same order

  static LongLivedLooks capture();
  void apply() const;
  void write(std::string& out) const;
  bool read(Reader& r);
};

}  // namespace replay
