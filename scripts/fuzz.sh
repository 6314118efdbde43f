#!/usr/bin/env bash
# Builds the libFuzzer targets with clang 14 (ASan + UBSan) in build/fuzz and runs each for
# SECONDS (default 60), starting from the seed corpus in tests/fuzz/<target>/. New inputs
# that reach new code go to build/fuzz/corpus/<target>/; a crash, a sanitizer report or a
# broken invariant leaves its input in build/fuzz/findings/<target>/ and makes the script
# fail. Copy such an input into tests/fuzz/<target>/ once it is fixed: the test suite
# replays that folder on every run.
#   scripts/fuzz.sh [SECONDS] [TARGET...]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
shift || true
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(script score_history host_callbacks command_line store_values run_recording board_run)

CC=${CC:-clang-14} CXX=${CXX:-clang++-14}
# libFuzzer's runtime comes with clang's runtime libraries, a package of its own.
[ "$CXX" = clang++-14 ] && scripts/setup.sh clang-14 libclang-rt-14-dev
if ! command -v "$CXX" >/dev/null; then echo "fuzz.sh: $CXX is missing" >&2; exit 1; fi
# Under CI (CI set) compiler warnings are errors, as in scripts/test.sh.
werror=OFF
[ -n "${CI:-}" ] && werror=ON
cmake -S . -B build/fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER="$CC" -DCMAKE_CXX_COMPILER="$CXX" \
  -DHIGHWAY_FUZZ=ON -DHIGHWAY_TESTS=OFF -DHIGHWAY_BENCH=OFF -DHIGHWAY_WERROR="$werror" >/dev/null
cmake --build build/fuzz -j"${FUZZ_JOBS:-4}" --target $(printf 'fuzz_%s ' "${targets[@]}")

export ASAN_OPTIONS="detect_leaks=0:abort_on_error=1:${ASAN_OPTIONS:-}"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export SDL_AUDIODRIVER=dummy
failed=0
for t in "${targets[@]}"; do
  mkdir -p "build/fuzz/corpus/$t" "build/fuzz/findings/$t"
  log="build/fuzz/$t.log"
  # The command-line target prints help and errors by the thousand: both its streams go
  # (libFuzzer keeps its own); the others keep stderr for the invariant messages.
  mask=1; [ "$t" = command_line ] && mask=3
  if build/fuzz/fuzz_$t "build/fuzz/corpus/$t" "tests/fuzz/$t" -max_total_time="$seconds" -timeout=25 -rss_limit_mb=2048 \
       -max_len=65536 -close_fd_mask=$mask -artifact_prefix="build/fuzz/findings/$t/" -print_final_stats=1 >"$log" 2>&1; then
    status=ok
  else
    status=FAILED
    failed=1
  fi
  runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' || echo "?")
  cov=$(grep -o 'cov: [0-9]*' "$log" | tail -1 | grep -o '[0-9]*' || echo "?")
  printf '%-15s %s: %s executions in %ss, coverage %s\n' "$t" "$status" "$runs" "$seconds" "$cov"
  if [ $status = FAILED ]; then
    grep -m1 -E 'ERROR|invariant broken|runtime error|deadly signal|timeout' "$log" >&2 || true
    ls "build/fuzz/findings/$t/" >&2
  fi
done
exit $failed
