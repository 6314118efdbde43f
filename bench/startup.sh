#!/usr/bin/env bash
# Start-up to the first frame, as the player waits for it: the whole process of
# `highway --headless --frames 1` on one core (taskset), and of `highway --frames 1` in a
# window (the GL driver's own start included), each run RUNS times; prints the median and
# the spread of the wall time. Goals: headless at most 30 ms on one core, windowed at
# most 120 ms.
#   bench/startup.sh [RUNS] [BUILD_DIR] [CORE]     (defaults 11, build/release, 0)
# Without a display the windowed runs use SDL's offscreen driver.
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-11}
build=${2:-build/release}
core=${3:-0}
bin="$build/highway"
[ -x "$bin" ] || { echo "startup: $bin is not built" >&2; exit 1; }
command -v taskset >/dev/null || { echo "startup: needs taskset (util-linux)" >&2; exit 1; }
export SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# Prints the wall milliseconds of one run of the arguments.
wall_ms() {
  local t0 t1
  t0=$(date +%s%N)
  "$@" >/dev/null 2>&1
  t1=$(date +%s%N)
  echo $(((t1 - t0) / 1000000))
}

# Prints "median min max" of RUNS runs of the arguments, after one run to warm the caches.
measure() {
  "$@" >/dev/null 2>&1 || true
  for _ in $(seq "$runs"); do wall_ms "$@"; done | sort -n |
    awk '{ v[NR] = $1 } END { printf "%d ms (min %d, max %d)\n", v[int((NR + 1) / 2)], v[1], v[NR] }'
}

echo "headless, one core:  $(measure taskset -c "$core" "$bin" --headless --frames 1 --save "$tmp/h.sqlite3")"
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${SDL_VIDEODRIVER:-}" ]; then
  export SDL_VIDEODRIVER=offscreen
fi
echo "windowed:            $(measure "$bin" --frames 1 --save "$tmp/w.sqlite3")"
