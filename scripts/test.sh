#!/usr/bin/env bash
# Builds the sanitizer configuration (ASan + UBSan) and runs the whole suite. Under CI (CI
# set, as .ci/run is run) compiler warnings are errors.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
werror=OFF
[ -n "${CI:-}" ] && werror=ON
cmake --preset sanitize -DHIGHWAY_WERROR="$werror" >/dev/null
cmake --build --preset sanitize -j"$(nproc)"
export ASAN_OPTIONS="detect_leaks=0:abort_on_error=1" UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
ctest --preset sanitize "$@"
