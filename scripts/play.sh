#!/usr/bin/env bash
# Builds the release game (build/release/highway) and plays it in a window; without a
# display, a bot plays a minute headless and prints the run's summary. Arguments go to the
# game; without a display, an option the player gives replaces the default of the same
# option (--frames also replaces --seconds; --script, --record and --replay also replace
# the bot: a recording is of the player's own play, and a replay brings its own input and
# length).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
cmake --preset release >/dev/null
cmake --build --preset release -j"$(nproc)" --target highway
if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  exec build/release/highway "$@"
fi

# True when the player's arguments hold one of the given options, as "--opt" or "--opt=V".
given() {
  local arg opt
  for arg in "${ARGS[@]}"; do
    for opt in "$@"; do
      [ "$arg" = "$opt" ] || [ "${arg%%=*}" = "$opt" ] && return 0
    done
  done
  return 1
}
ARGS=("$@")
defaults=()
given --headless || defaults+=(--headless)
given --autopilot --script --record --replay || defaults+=(--autopilot)
given --seconds --frames --replay || defaults+=(--seconds 60)
given --summary || defaults+=(--summary)
echo "No display found: running headless: build/release/highway ${defaults[*]} $*" >&2
exec build/release/highway "${defaults[@]}" "$@"
