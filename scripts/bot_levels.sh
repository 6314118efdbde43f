#!/bin/sh
# How far the bot gets: runs it headless on N seeds (default 20) for S seconds (default
# 600), each from a fresh save, prints each run's summary, then how many reached level 3.
# Usage: scripts/bot_levels.sh [N] [S] [path/to/highway]
n=${1:-20}; secs=${2:-600}; bin=${3:-build/release/highway}
dir=$(mktemp -d) || exit 1
trap 'rm -rf "$dir"' EXIT
reached=0
for seed in $(seq 1 "$n"); do
  line=$("$bin" --headless --scene Scene_Game --autopilot --seconds "$secs" --seed "$seed" \
    --save "$dir/seed$seed.sqlite3" --summary) || exit 1
  echo "seed $seed: $line"
  level=$(echo "$line" | sed -n 's/.*"max_level":\([0-9]*\).*/\1/p')
  [ "${level:-0}" -ge 3 ] && reached=$((reached + 1))
done
echo "level >= 3 on $reached of $n seeds"
