#!/usr/bin/env bash
# A throw-away PostgreSQL server in a folder of its own, for trying a fleet on one machine and
# for the tests. It listens on a unix socket inside the folder (and on 127.0.0.1 when a port is
# given) and trusts local connections, so it is for this machine only. It takes 200 connections:
# the fleet bench runs 40 PCs of two connections each beside its own.
#   scripts/postgres-local.sh start DIR [PORT]   creates the cluster when DIR has none, starts it
#                                                and prints KORVANE_FLEET_DB=<connection string>
#   scripts/postgres-local.sh stop DIR
# PostgreSQL refuses to run as root: as root the server runs as the postgres user (or nobody).
set -euo pipefail
command=${1:-}; dir=${2:-}
[ -n "$command" ] && [ -n "$dir" ] || { echo "usage: $0 start|stop DIR [PORT]" >&2; exit 2; }
port=${3:-}
bin=/usr/lib/postgresql/15/bin
[ -x "$bin/initdb" ] || bin=$(dirname "$(command -v initdb 2>/dev/null || echo /nonexistent/initdb)")
[ -x "$bin/initdb" ] || { echo "postgres-local: initdb not found (apt-get install postgresql)" >&2; exit 3; }

as_owner=()
if [ "$(id -u)" -eq 0 ]; then
  owner=postgres
  getent passwd postgres >/dev/null || owner=nobody
  as_owner=(runuser -u "$owner" --)
fi
mkdir -p "$dir"
dir=$(cd "$dir" && pwd)
data="$dir/data"
[ ${#as_owner[@]} -eq 0 ] || chown "$owner" "$dir"

case "$command" in
  start)
    if [ ! -f "$data/PG_VERSION" ]; then
      "${as_owner[@]}" "$bin/initdb" -D "$data" -A trust -U korvane -E UTF8 --locale=C.UTF-8 >"$dir/initdb.log" 2>&1 ||
        { echo "postgres-local: initdb failed, see $dir/initdb.log" >&2; exit 4; }
    fi
    listen="''"; [ -z "$port" ] || listen=127.0.0.1
    "${as_owner[@]}" "$bin/pg_ctl" -D "$data" -l "$dir/server.log" -w -t 30 \
      -o "-k $dir -c listen_addresses=$listen -p ${port:-5432} -c fsync=on -c max_connections=200" start >/dev/null ||
      { echo "postgres-local: the server did not start, see $dir/server.log" >&2; exit 5; }
    "${as_owner[@]}" "$bin/psql" -h "$dir" -p "${port:-5432}" -U korvane -d postgres -tAc \
      "SELECT 1 FROM pg_database WHERE datname = 'korvane'" | grep -q 1 ||
      "${as_owner[@]}" "$bin/createdb" -h "$dir" -p "${port:-5432}" -U korvane korvane
    echo "KORVANE_FLEET_DB=host=$dir port=${port:-5432} user=korvane dbname=korvane"
    ;;
  stop)
    [ -f "$data/postmaster.pid" ] || exit 0
    "${as_owner[@]}" "$bin/pg_ctl" -D "$data" -m fast -w stop >/dev/null
    ;;
  *) echo "usage: $0 start|stop DIR [PORT]" >&2; exit 2 ;;
esac
