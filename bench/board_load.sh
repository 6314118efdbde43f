#!/usr/bin/env bash
# The board under load on loopback (a benchmark, not a test): 200 clients at once submit
# 5,000 real recordings (scripted sessions of many seeds, played by the game; one in
# twenty forged with a coin more) and read the boards, against a real highway-board with
# its verifiers replaying every run. Prints the API's latencies (p50/p99), the
# verifications per core-second and the replays' speed against real time, the peak memory
# of the server and of one replay, and whether every honest run was proven, no forged one
# was and nothing rejected reached the board.
#   bench/board_load.sh [--db URL] [--clients N] [--runs N] [--verifiers N] [--sessions N]
# Rate limits are off for it: 200 clients from one loopback address are no one player.
set -euo pipefail
cd "$(dirname "$0")/.."
db= clients=200 runs=5000 verifiers=4 sessions=320
while [ $# -gt 0 ]; do
  case "$1" in
    --db) db=$2; shift 2 ;;
    --clients) clients=$2; shift 2 ;;
    --runs) runs=$2; shift 2 ;;
    --verifiers) verifiers=$2; shift 2 ;;
    --sessions) sessions=$2; shift 2 ;;
    *) echo "board_load.sh: unknown option $1" >&2; exit 2 ;;
  esac
done
scripts/setup.sh
cmake --preset release >/dev/null
cmake --build --preset release -j"${JOBS:-5}" --target highway highway-board highway-verify board_load >/dev/null
work=build/board_load
recs=$work/recordings
mkdir -p "$recs"
if [ "$(find "$recs" -name '*.bin' | wc -l)" -lt "$sessions" ]; then
  rm -rf "$recs"
  python3 bench/board_load/make_recordings.py build/release/highway "$recs" "$sessions" "${JOBS:-5}"
fi
[ -n "$db" ] || { rm -f "$work"/board.sqlite3*; db=sqlite:$work/board.sqlite3; }

log=$work/server.log
build/release/highway-board --port 0 --db "$db" --verifiers "$verifiers" --no-rate-limits >"$log" 2>&1 &
server=$!
trap 'kill -TERM $server 2>/dev/null || true' EXIT
for _ in $(seq 100); do grep -q listening "$log" && break; sleep 0.1; done
port=$(sed -n 's/.*127.0.0.1:\([0-9]*\).*/\1/p' "$log" | head -1)
[ -n "$port" ] || { cat "$log"; exit 1; }
echo "board on port $port ($db), $verifiers verifiers, $(find "$recs" -name '*.bin' | wc -l) distinct recordings"
status=0
build/release/board_load "$port" "$recs" "$clients" "$runs" 20 | tee $work/result.jsonl || status=$?
curl -s "http://127.0.0.1:$port/metrics" >$work/metrics.txt
hwm=$(sed -n 's/^VmHWM:\s*//p' /proc/$server/status)
kill -TERM $server
wait $server || true
trap - EXIT
python3 - "$work/metrics.txt" "$hwm" <<'PY'
import re, sys
text = open(sys.argv[1]).read()
def metric(name):
    m = re.search(r"^" + re.escape(name) + r" ([0-9.e+]+)$", text, re.M)
    return float(m.group(1)) if m else 0.0
n = sum(float(v) for v in re.findall(r'^board_verifications_total\{outcome="[^"]*"\} ([0-9.]+)$', text, re.M))
cpu, play = metric("board_verify_cpu_seconds_total"), metric("board_verify_play_seconds_total")
print(f"verifications: {n:.0f} in {cpu:.1f} CPU s: {n / cpu if cpu else 0:.1f} per core-second; "
      f"{play:.0f} s of play proven, {play / cpu if cpu else 0:.0f}x real time per core")
print(f"peak memory: server {sys.argv[2]}, one replay {metric('board_verify_peak_rss_bytes') / 1048576:.0f} MB")
PY
exit $status
