#!/usr/bin/env bash
# The board under load on loopback (a benchmark, not a test): 200 clients at once submit
# 5,000 real recordings (scripted sessions of many seeds, played by the game; one in
# twenty forged with a coin more) and read the boards, against a real highway-board with
# its verifiers replaying every run. Prints the API's latencies (p50/p99), the
# verifications per core-second and the replays' speed against real time, the peak memory
# of the server and of one replay, and whether every honest run was proven, no forged one
# was and nothing rejected reached the board.
#   bench/board_load.sh [--db URL] [--clients N] [--runs N] [--verifiers N] [--sessions N] [--api-only]
# Rate limits are off for it: 200 clients from one loopback address are no one player.
set -euo pipefail
cd "$(dirname "$0")/.."
db= clients=200 runs=5000 verifiers=4 sessions=320 wait=1
while [ $# -gt 0 ]; do
  case "$1" in
    --db) db=$2; shift 2 ;;
    --clients) clients=$2; shift 2 ;;
    --runs) runs=$2; shift 2 ;;
    --verifiers) verifiers=$2; shift 2 ;;
    --sessions) sessions=$2; shift 2 ;;
    --api-only) wait=0; shift ;;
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

# The API alone during the load, so that its latencies are the API's; the verifiers (a
# process of their own on the same database) start once the load is over.
log=$work/server.log
build/release/highway-board --port 0 --db "$db" --role api --no-rate-limits >"$log" 2>&1 &
server=$!
verifier=
trap 'kill -TERM $server $verifier 2>/dev/null || true' EXIT
for _ in $(seq 100); do grep -q listening "$log" && break; sleep 0.1; done
port=$(sed -n 's/.*127.0.0.1:\([0-9]*\).*/\1/p' "$log" | head -1)
[ -n "$port" ] || { cat "$log"; exit 1; }
echo "board on port $port ($db), $(find "$recs" -name '*.bin' | wc -l) distinct recordings; then $verifiers verifiers"
status=0
: >$work/result.jsonl
build/release/board_load "$port" "$recs" "$clients" "$runs" 20 $wait >$work/result.jsonl &
loader=$!
until [ -s $work/result.jsonl ] || ! kill -0 $loader 2>/dev/null; do sleep 0.1; done
hwm=$(sed -n 's/^VmHWM:\s*//p' /proc/$server/status)
head -1 $work/result.jsonl
if [ $wait = 0 ]; then
  wait $loader || status=$?
  kill -TERM $server
  wait $server || true
  trap - EXIT
  echo "peak memory: API server $hwm"
  exit $status
fi
verify_started=$(date +%s.%N)
build/release/highway-board --role verify --db "$db" --verifiers "$verifiers" >$work/verify.log 2>&1 &
verifier=$!
wait $loader || status=$?
verify_done=$(date +%s.%N)
tail -1 $work/result.jsonl
kill -TERM $verifier
wait $verifier || true
kill -TERM $server
wait $server || true
trap - EXIT
python3 - "$work/verify.log" "$hwm" "$verify_started" "$verify_done" "$verifiers" <<'PY'
import re, sys
log = open(sys.argv[1]).read()
m = re.search(r"(\d+) replays, ([0-9.e+]+) CPU s, ([0-9.e+]+) s of play proven, at most (\d+) MB", log)
n, cpu, play, mb = (int(m.group(1)), float(m.group(2)), float(m.group(3)), int(m.group(4))) if m else (0, 0.0, 0.0, 0)
wall = float(sys.argv[4]) - float(sys.argv[3])
print(f"verification: {n} runs in {wall:.1f} s with {sys.argv[5]} verifiers, {cpu:.1f} CPU s: "
      f"{n / cpu if cpu else 0:.2f} per core-second, {cpu / n if n else 0:.3f} CPU s a run; "
      f"{play:.0f} s of play proven, {play / cpu if cpu else 0:.0f}x real time per core")
print(f"peak memory: API server {sys.argv[2]}, one replay {mb} MB")
PY
exit $status
