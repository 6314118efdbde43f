#pragma once
// The statics a road test leaves behind, back to program start.
#include "engine/core/time.h"
#include "engine/render/render_settings.h"
#include "support/race_fixture.h"

namespace testsupport {

inline void resetRoadStatics() {
  engine::RenderSettings::reset();
  racetest::resetRaceStatics();
  engine::Time::resetAll();
}

}  // namespace testsupport
