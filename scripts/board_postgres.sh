#!/usr/bin/env bash
# A throwaway PostgreSQL for the board's tests and fault runs: a new cluster in a temp
# folder, on a free loopback port, owned by the postgres user when run as root (PostgreSQL
# refuses to run as root), with a database "board" its role "board" may use.
#   scripts/board_postgres.sh start STATE [--fsync]   # writes url=... and dir=... to STATE
#   scripts/board_postgres.sh stop STATE              # stops it and removes the folder
#   scripts/board_postgres.sh restart STATE           # stop and start on the same data and port
# Without --fsync the cluster does not wait for the disk (tests lose nothing by that: a
# killed server process keeps what PostgreSQL was told, only a lost machine would not).
set -euo pipefail
cmd=${1:?start, stop or restart}
state=${2:?a state file}
fsync=off
[ "${3:-}" = --fsync ] && fsync=on

bindir() {
  local d
  d=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -1 || true)
  if [ -z "$d" ] || [ ! -x "$d/initdb" ]; then
    echo "board_postgres.sh: no PostgreSQL server binaries (apt install postgresql)" >&2
    exit 1
  fi
  echo "$d"
}

as_owner() {
  if [ "$(id -u)" -eq 0 ]; then runuser -u postgres -- "$@"; else "$@"; fi
}

free_port() {
  python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'
}

start_cluster() {
  local dir=$1 port=$2 bin=$3
  as_owner "$bin/pg_ctl" -D "$dir/data" -l "$dir/log" -w -t 60 \
    -o "-p $port -k $dir -c listen_addresses=127.0.0.1 -c fsync=$fsync -c max_connections=200" start >/dev/null
}

case "$cmd" in
  start)
    bin=$(bindir)
    dir=$(mktemp -d /tmp/highway-board-pg.XXXXXX)
    chmod 755 "$dir"
    [ "$(id -u)" -eq 0 ] && chown postgres: "$dir"
    as_owner "$bin/initdb" -D "$dir/data" -A trust -U board -E UTF8 --no-sync >/dev/null
    port=$(free_port)
    start_cluster "$dir" "$port" "$bin"
    as_owner "$bin/createdb" -h 127.0.0.1 -p "$port" -U board board
    printf 'dir=%s\nport=%s\nurl=postgresql://board@127.0.0.1:%s/board\n' "$dir" "$port" "$port" >"$state"
    echo "PostgreSQL on 127.0.0.1:$port ($dir)"
    ;;
  stop | restart)
    [ -f "$state" ] || exit 0
    dir=$(sed -n 's/^dir=//p' "$state")
    port=$(sed -n 's/^port=//p' "$state")
    bin=$(bindir)
    as_owner "$bin/pg_ctl" -D "$dir/data" -m fast -w stop >/dev/null || true
    if [ "$cmd" = restart ]; then
      start_cluster "$dir" "$port" "$bin"
    else
      rm -rf "$dir" "$state"
    fi
    ;;
  *)
    echo "usage: $0 start|stop|restart STATE [--fsync]" >&2
    exit 2
    ;;
esac
