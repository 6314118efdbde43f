#!/usr/bin/env bash
# Starts the online board on this machine, in the foreground: installs what is missing,
# builds highway-board and highway-verify (release), and serves on 127.0.0.1 (port 8080
# unless told) with SQLite in build/board.sqlite3, and the browser game from build/web
# when scripts/web.sh has built it. SIGTERM or Ctrl-C stops it cleanly (requests under way
# are answered, runs being verified go back to the queue).
#   scripts/board.sh [--port N] [--db URL] [other highway-board options]
set -euo pipefail
cd "$(dirname "$0")/.."
port=8080
db=sqlite:build/board.sqlite3
extra=()
while [ $# -gt 0 ]; do
  case "$1" in
    --port) port=${2:?--port needs a number}; shift 2 ;;
    --db) db=${2:?--db needs a URL}; shift 2 ;;
    *) extra+=("$1"); shift ;;
  esac
done
scripts/setup.sh
cmake --preset release >/dev/null
cmake --build --preset release -j"$(nproc)" --target highway-board highway-verify >build/board-build.log 2>&1 ||
  { grep -E "error" build/board-build.log | head -20; tail -5 build/board-build.log; exit 1; }
web=()
if [ -f build/web/index.html ] && [ -f build/web/highway.wasm ]; then
  web=(--web build/web)
else
  echo "board.sh: no browser build in build/web (scripts/web.sh makes one): serving the board alone"
fi
exec build/release/highway-board --host 127.0.0.1 --port "$port" --db "$db" "${web[@]}" "${extra[@]}"
