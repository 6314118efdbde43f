#!/usr/bin/env bash
# CPU per frame of the game in a window, capped at 60 frames per second and uncapped:
# the cap must cost no more per frame than drawing flat out, and at 60 fps the whole
# process should stay within a fraction of a core. Each round runs both, one after the
# other, on the same scene (the race, the bot driving), and prints the CPU the kernel
# counted for the process (user + system, every thread: the game's and llvmpipe's) over
# the frames the summary reports. The medians of the rounds are printed last.
#   bench/pacer.sh [ROUNDS] [SECONDS] [BUILD_DIR]     (defaults 3, 10, build/release)
# LP_NUM_THREADS (llvmpipe's rasterizer threads) defaults to 2 here, a phone's share.
set -euo pipefail
cd "$(dirname "$0")/.."
rounds=${1:-3}
seconds=${2:-6}
build=${3:-build/release}
bin="$build/highway"
[ -x "$bin" ] || { echo "pacer: $bin is not built" >&2; exit 1; }
[ -x /usr/bin/time ] || { echo "pacer: needs /usr/bin/time (apt-get install time)" >&2; exit 1; }
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${SDL_VIDEODRIVER:-}" ]; then
  export SDL_VIDEODRIVER=offscreen
fi
export SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}
export LP_NUM_THREADS=${LP_NUM_THREADS:-2}
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# Prints "<CPU seconds> <frames> <wall seconds>" of one run: --fps-cap $1 for $2 seconds.
once() {
  /usr/bin/time -f '%U %S %e' -o "$tmp/time" "$bin" --fps-cap "$1" --seconds "$2" --scene Scene_Game \
    --autopilot --summary --save "$tmp/prefs.sqlite3" >"$tmp/summary" 2>/dev/null
  frames=$(grep -o '"frames":[0-9]*' "$tmp/summary" | cut -d: -f2)
  read -r user sys wall <"$tmp/time"
  echo "$(awk -v u="$user" -v s="$sys" 'BEGIN { print u + s }') $frames $wall"
}

# Prints "<ms of CPU per frame> <frames per second> <cores>" of the steady state at --fps-cap $1.
run() {
  read -r c1 f1 w1 <<<"$(once "$1" "$seconds")"
  read -r c2 f2 w2 <<<"$(once "$1" $((2 * seconds)))"
  awk -v c="$c2" -v C="$c1" -v f="$f2" -v F="$f1" -v w="$w2" -v W="$w1" \
    'BEGIN { printf "%.2f %.1f %.2f\n", 1000 * (c - C) / (f - F), (f - F) / (w - W), (c - C) / (w - W) }'
}

median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

printf '%-6s %-22s %-22s\n' round "capped 60: ms/frame fps cores" "uncapped: ms/frame fps cores"
for i in $(seq "$rounds"); do
  capped=$(run 60)
  free=$(run 0)
  echo "$capped" >>"$tmp/capped"
  echo "$free" >>"$tmp/free"
  printf '%-6s %-29s %-29s\n' "$i" "$capped" "$free"
done
cm=$(awk '{ print $1 }' "$tmp/capped" | median)
cc=$(awk '{ print $3 }' "$tmp/capped" | median)
fm=$(awk '{ print $1 }' "$tmp/free" | median)
echo "median CPU per frame: capped ${cm} ms (${cc} cores), uncapped ${fm} ms; capped/uncapped $(awk -v a="$cm" -v b="$fm" 'BEGIN { printf "%.2f", a / b }')"
