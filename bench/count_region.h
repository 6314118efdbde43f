#pragma once
// Under `valgrind --tool=callgrind --instr-atstart=no` only the measured frames are
// counted (no start-up, no loading, no warm-up): instruction counts per frame that do not
// depend on how busy the machine is. Every thread counts, a software rasterizer's too.
#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#define HIGHWAY_COUNT_FROM_HERE() CALLGRIND_START_INSTRUMENTATION
#define HIGHWAY_COUNT_TO_HERE() CALLGRIND_STOP_INSTRUMENTATION
#else
#define HIGHWAY_COUNT_FROM_HERE() ((void)0)
#define HIGHWAY_COUNT_TO_HERE() ((void)0)
#endif
