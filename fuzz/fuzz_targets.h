#pragma once
// The fuzz targets: each takes any bytes and must neither crash, nor trip a sanitizer,
// nor break the invariant it checks (a broken one aborts). libfuzzer_main.cpp makes one
// libFuzzer executable per target (scripts/fuzz.sh); the test suite replays the seed
// corpora under tests/fuzz/ through the same functions, so whatever a run found stays
// fixed.
#include <cstddef>
#include <cstdint>

namespace fuzz {

int scriptParser(const uint8_t* data, size_t size);    // script text
int scoreHistory(const uint8_t* data, size_t size);    // stored score-history text
int hostCallbacks(const uint8_t* data, size_t size);   // byte 0: method, byte 1: scene, rest: argument
int commandLine(const uint8_t* data, size_t size);     // argv, NUL-separated
int storeValues(const uint8_t* data, size_t size);     // byte 0: key, byte 1: type, rest: value
int runRecording(const uint8_t* data, size_t size);    // a stored run's bytes

// Aborts with the message when `ok` is false: an invariant the fuzzer broke.
void require(bool ok, const char* what);

}  // namespace fuzz
