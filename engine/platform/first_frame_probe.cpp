/*
 * Stamps the first call with the wall clock if asked; later calls return at once.
 */
#include "engine/platform/first_frame_probe.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace engine {

void noteFrameShown() {
  static bool done = false;
  if (done) return;
  // Set before the lookup, so getenv runs only once even when the variable is unset.
  done = true;
  if (!std::getenv("HIGHWAY_FIRST_FRAME_PROBE")) return;
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  // 2 s and 5 ns print as 2000000005.
  std::fprintf(stderr, "first frame shown at %lld\n",
               static_cast<long long>(now.tv_sec) * 1000000000LL + static_cast<long long>(now.tv_nsec));
  std::fflush(stderr);
}

}  // namespace engine
