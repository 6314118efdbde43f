#!/usr/bin/env bash
# The long soak: the bot plays headless for MINUTES of wall time (default 60): it races,
# repairs once a run (an item, or a rewarded video the desktop host plays through), and
# every ten runs goes to the hall to buy items and unlock cars, then back. At the end it is
# stopped with SIGTERM (which must still give the summary) and the script prints the run
# count, peak and final resident memory and the pool balance. It fails on a NaN or
# infinity anywhere in the trace (the trace writes them as null), on resident memory that
# grows more than 2 MB after the first minute, on any sanitizer report, and on a run that
# ends by itself or without its summary.
#   bench/soak.sh [MINUTES] [BUILD_DIR]     (BUILD_DIR: build/release, or build/sanitize)
set -euo pipefail
cd "$(dirname "$0")/.."
minutes=${1:-60}
build=${2:-build/release}
bin="$build/highway"
[ -x "$bin" ] || { echo "soak: $bin is not built" >&2; exit 1; }
work=$(mktemp -d /tmp/highway-soak-XXXXXX)
trap 'rm -rf "$work"' EXIT
# A sanitizer build keeps freed memory in quarantine (16 MB of it grew the resident memory
# by 12 MB over two minutes); without it the memory figures are the game's, and the
# sanitizers still check every access.
export ASAN_OPTIONS="detect_leaks=0:quarantine_size_mb=0:malloc_context_size=10:${ASAN_OPTIONS:-}"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export SDL_AUDIODRIVER=dummy

mkfifo "$work/trace"
# One trace line per simulated second, read as it comes: a NaN anywhere fails the soak.
awk '/null|nan|inf/ { bad++; if (bad <= 3) print "soak: NaN or infinity in the trace: " substr($0, 1, 300) > "/dev/stderr" }
     END { printf "%d %d\n", NR, bad > "'"$work/trace.count"'" }' <"$work/trace" &
reader=$!
"$bin" --headless --autopilot --seconds 1000000000 --seed 11 --summary --trace "$work/trace" --trace-every 60 \
  --save "$work/prefs.sqlite3" >"$work/summary.json" 2>"$work/stderr.txt" &
pid=$!

kb() { awk -v k="$1:" '$1 == k { print $2 }' "/proc/$pid/status" 2>/dev/null || true; }
start=$(date +%s)
end=$((start + minutes * 60))
baseline=""
peak_after=0
fail=0
while [ "$(date +%s)" -lt "$end" ]; do
  sleep 5
  if ! kill -0 "$pid" 2>/dev/null; then
    echo "soak: the game ended by itself" >&2
    fail=1
    break
  fi
  rss=$(kb VmRSS)
  [ -n "$rss" ] || continue
  if [ -z "$baseline" ] && [ $(( $(date +%s) - start )) -ge 60 ]; then baseline=$rss; fi
  if [ -n "$baseline" ] && [ "$rss" -gt "$peak_after" ]; then peak_after=$rss; fi
done
final=$(kb VmRSS)
peak=$(kb VmHWM)
kill -TERM "$pid" 2>/dev/null || true
status=0
wait "$pid" || status=$?
wait "$reader" || true

summary=$(cat "$work/summary.json")
field() { echo "$summary" | grep -o "\"$1\":[^,}]*" | head -1 | cut -d: -f2- | tr -d '"'; }
read -r lines bad <"$work/trace.count" || { lines=0; bad=0; }
echo "soak: ${minutes} min, $(field frames) frames ($(field sim_seconds) s simulated), $(field runs) runs, $(field crashes) crashes, trace lines $lines"
echo "soak: resident memory peak ${peak:-?} kB, final ${final:-?} kB, after the first minute ${baseline:-?} kB rising to at most ${peak_after} kB"
echo "soak: pools: $(field pool_checks) race starts checked, $(field pool_unbalanced) with pooled objects out, $(field pool_instances) instances; first: $(field pool_first_imbalance)"
echo "soak: gold $(field gold), items $(echo "$summary" | grep -o '"items":\[[^]]*\]'), unlocked $(echo "$summary" | grep -o '"unlocked":\[[^]]*\]')"

if [ "$status" -ne 143 ] || [ "$(field exit)" != "signal" ]; then
  echo "soak: SIGTERM gave status $status and exit \"$(field exit)\" (want 143, \"signal\")" >&2
  fail=1
fi
if [ "${bad:-0}" -gt 0 ]; then echo "soak: $bad trace lines hold NaN or infinity" >&2; fail=1; fi
if [ -n "$baseline" ] && [ $((peak_after - baseline)) -gt 2048 ]; then
  echo "soak: resident memory grew $((peak_after - baseline)) kB after the first minute (at most 2048)" >&2
  fail=1
fi
if grep -qE "ERROR: AddressSanitizer|runtime error:|ERROR: LeakSanitizer" "$work/stderr.txt"; then
  echo "soak: sanitizer report:" >&2
  grep -m5 -E "ERROR|runtime error" "$work/stderr.txt" >&2
  fail=1
fi
[ $fail -eq 0 ] && echo "soak: ok"
exit $fail
