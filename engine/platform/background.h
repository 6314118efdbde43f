#pragma once
// Work that may run beside the main thread (sound synthesis, sprite painting). A browser
// page without threads runs it inline instead: std::async's deferred launch does the work
// when its result is first asked for, pools have one worker, this thread, and what would
// run on a thread of its own ahead of need is left to be made when first needed.
// The results are the same either way; only when they are made differs.
#include <algorithm>
#include <future>
#include <thread>

namespace engine {

#ifdef __EMSCRIPTEN__
inline constexpr bool kHasThreads = false;
inline constexpr std::launch kBackground = std::launch::deferred;
inline unsigned backgroundWorkers() { return 1; }
#else
inline constexpr bool kHasThreads = true;
inline constexpr std::launch kBackground = std::launch::async;
inline unsigned backgroundWorkers() { return std::max(1u, std::thread::hardware_concurrency()); }
#endif

}  // namespace engine
