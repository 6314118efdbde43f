// One libFuzzer executable per target: HIGHWAY_FUZZ_TARGET names the function.
#include "fuzz/fuzz_targets.h"

// An empty input builds what a target keeps between inputs (the host target makes a
// whole game), before libFuzzer starts timing the inputs.
extern "C" int LLVMFuzzerInitialize(int*, char***) { return fuzz::HIGHWAY_FUZZ_TARGET(nullptr, 0); }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) { return fuzz::HIGHWAY_FUZZ_TARGET(data, size); }
