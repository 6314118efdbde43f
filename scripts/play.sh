#!/usr/bin/env bash
# Builds the release game and plays it in a window; without a display, a bot plays a
# minute headless and prints the run's summary.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
cmake --preset release >/dev/null
cmake --build --preset release -j"$(nproc)" --target highway
if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  exec build/release/highway "$@"
fi
echo "No display found: running a 60-second headless game with the bot instead."
exec build/release/highway --headless --autopilot --seconds 60 --summary "$@"
