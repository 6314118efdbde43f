#!/usr/bin/env bash
# Peak resident memory of the game in a window, against a bare SDL window with an OpenGL
# 3.3 core context on the same machine (build/release/bare_gl_context): the difference is
# what the game itself costs, whatever the GL driver takes (llvmpipe alone is about 90 MB).
# Without a display both use SDL's offscreen driver; sound goes to SDL's dummy driver.
#   bench/memory.sh [SECONDS]    the game's run: the loading scene, the hall, then the bot
#                                drives (default 30 s)
# Prints both figures and the difference; exits 1 when the game is more than 45 MB above (the budget; today it is about 57 MB above).
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-30}
goal_mb=45

cmake --preset release >/dev/null
cmake --build --preset release -j4 --target highway bare_gl_context >/dev/null

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${SDL_VIDEODRIVER:-}" ]; then
  export SDL_VIDEODRIVER=offscreen
fi
export SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}

# Peak resident set of one command, in KB, as the kernel counted it for the child.
peak_kb() {
  if [ -x /usr/bin/time ]; then
    /usr/bin/time -f '%M' -o "$tmp/peak" "$@" >/dev/null 2>"$tmp/err" || { cat "$tmp/err" >&2; return 1; }
    tail -n 1 "$tmp/peak"
  else
    python3 -c 'import resource, subprocess, sys
subprocess.run(sys.argv[1:], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True)
print(resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss)' "$@"
  fi
}

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

bare=$(peak_kb build/release/bare_gl_context 3)
# A save file of its own: the measurement never touches the player's progress.
game=$(peak_kb build/release/highway --autopilot --seconds "$seconds" --save "$tmp/prefs.sqlite3")

mb() { awk -v k="$1" 'BEGIN { printf "%.1f", k / 1024 }'; }
diff_kb=$((game - bare))
echo "bare SDL GL 3.3 context:        $(mb "$bare") MB peak resident"
echo "game in a window (${seconds} s, bot): $(mb "$game") MB peak resident"
echo "game above the bare context:    $(mb "$diff_kb") MB (goal: at most ${goal_mb} MB)"
if [ "$diff_kb" -gt $((goal_mb * 1024)) ]; then
  echo "over the goal" >&2
  exit 1
fi
