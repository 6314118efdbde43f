#pragma once
// Start-up timing from outside the process: with HIGHWAY_FIRST_FRAME_PROBE set in the
// environment, the first frame handed to the screen writes one line to stderr,
//   first frame shown at <CLOCK_REALTIME nanoseconds>
// which bench/startup.sh subtracts its own launch time from. Without the variable it does
// nothing. The bare GL program (bench/bare_gl) reports the same way, so the two compare.

namespace engine {

void noteFrameShown();

}  // namespace engine
