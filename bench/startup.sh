#!/usr/bin/env bash
# Start-up to the first frame, as the player waits for it.
#  - headless: the whole process of `highway --headless --frames 1` on one core (taskset);
#  - windowed: from launch to the first frame handed to the screen (the game reports the
#    moment itself, HIGHWAY_FIRST_FRAME_PROBE), beside a bare SDL window with a GL 3.3 core
#    context showing its first triangle (build/release/bare_gl_context), run in turn so both
#    see the same machine; and the time from that frame to the process's end (`--frames 1`
#    quits right after it), which is how long closing the game takes.
# Each is run RUNS times; prints medians and spreads. Goals: headless at most 30 ms on one
# core; the window's first frame at most 25 ms after the bare context's.
#   bench/startup.sh [RUNS] [BUILD_DIR] [CORE] [BASE_BUILD_DIR]   (defaults 11, build/release, 0)
# With BASE_BUILD_DIR (another build of the game, e.g. of the commit before a change) its
# window start is measured too, in turn with the others, so the two compare on one machine
# state.
# Without a display the windowed runs use SDL's offscreen driver; sound goes to SDL's dummy
# driver.
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-11}
build=${2:-build/release}
core=${3:-0}
base_build=${4:-}
bin="$build/highway"
bare="$build/bare_gl_context"
[ -x "$bin" ] || { echo "startup: $bin is not built" >&2; exit 1; }
[ -x "$bare" ] || { echo "startup: $bare is not built" >&2; exit 1; }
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

# "median min max" of the numbers on stdin, with the unit given.
spread() {
  sort -n | awk -v unit="$1" '{ v[NR] = $1 } END { printf "%.1f %s (min %.1f, max %.1f)", v[int((NR + 1) / 2)], unit, v[1], v[NR] }'
}

# Prints "<first frame ms> <exit ms>" of one run of the arguments: launch to the reported
# first frame, and from there to the process's end.
frame_ms() {
  local t0 t1 shown
  t0=$(date +%s%N)
  HIGHWAY_FIRST_FRAME_PROBE=1 "$@" >/dev/null 2>"$tmp/err" || true
  t1=$(date +%s%N)
  shown=$(sed -n 's/^first frame shown at \([0-9]*\)$/\1/p' "$tmp/err" | head -n 1)
  [ -n "$shown" ] || { echo "startup: no first frame reported by $1" >&2; tail -n 5 "$tmp/err" >&2; exit 1; }
  awk -v a="$t0" -v s="$shown" -v b="$t1" 'BEGIN { printf "%.1f %.1f\n", (s - a) / 1e6, (b - s) / 1e6 }'
}

"$bin" --headless --frames 1 --save "$tmp/h.sqlite3" >/dev/null 2>&1 || true
headless=$(for _ in $(seq "$runs"); do wall_ms taskset -c "$core" "$bin" --headless --frames 1 --save "$tmp/h.sqlite3"; done | spread ms)
echo "headless, one core:           $headless"

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${SDL_VIDEODRIVER:-}" ]; then
  export SDL_VIDEODRIVER=offscreen
fi
# One of each first to warm the caches, then the two in turn.
frame_ms "$bin" --frames 1 --save "$tmp/w.sqlite3" >/dev/null
frame_ms "$bare" 0.001 >/dev/null
[ -z "$base_build" ] || frame_ms "$base_build/highway" --frames 1 --save "$tmp/b.sqlite3" >/dev/null
: >"$tmp/game" ; : >"$tmp/bare" ; : >"$tmp/base"
for _ in $(seq "$runs"); do
  frame_ms "$bin" --frames 1 --save "$tmp/w.sqlite3" >>"$tmp/game"
  frame_ms "$bare" 0.001 >>"$tmp/bare"
  [ -z "$base_build" ] || frame_ms "$base_build/highway" --frames 1 --save "$tmp/b.sqlite3" >>"$tmp/base"
done
game_first=$(cut -d' ' -f1 "$tmp/game" | spread ms)
bare_first=$(cut -d' ' -f1 "$tmp/bare" | spread ms)
game_exit=$(cut -d' ' -f2 "$tmp/game" | spread ms)
med() { cut -d' ' -f1 "$1" | sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
echo "windowed, first frame shown:  $game_first"
echo "bare GL context, first frame: $bare_first"
awk -v g="$(med "$tmp/game")" -v b="$(med "$tmp/bare")" \
  'BEGIN { printf "window above the bare context: %.1f ms (%.2fx the bare context; goal: at most 25 ms above)\n", g - b, g / b }'
echo "windowed, first frame to exit: $game_exit"
if [ -n "$base_build" ]; then
  echo "base build, first frame shown: $(cut -d' ' -f1 "$tmp/base" | spread ms)"
  awk -v g="$(med "$tmp/base")" -v b="$(med "$tmp/bare")" \
    'BEGIN { printf "base above the bare context:   %.1f ms (%.2fx)\n", g - b, g / b }'
  echo "base build, first frame to exit: $(cut -d' ' -f2 "$tmp/base" | spread ms)"
fi
