#!/usr/bin/env bash
# Live fan-out load on kemo-devserver, loopback only and bounded in time:
# 500 logged-in sessions follow 20 cities (25 each); the server generates notices at each
# rate given, 85% of them into those 20 cities; the load generator counts the live rows
# delivered over a fixed span and reads the server's CPU time over the same span.
#
#   bench/server_load/run_load.sh [BUILD_DIR] [SECONDS] [RATE...]
#   e.g. bench/server_load/run_load.sh build-server 10 200 500 1000 2000
set -euo pipefail
build=${1:-build-server}
seconds=${2:-10}
shift $(( $# > 2 ? 2 : $# ))
rates=("$@")
[ ${#rates[@]} -gt 0 ] || rates=(200 500 1000 2000)
server="$build/server/kemo-devserver"
load="$build/server/kemo-server-load"
sessions=500
cities=20

work=$(mktemp -d)
pid=
cleanup() {
  [ -n "$pid" ] && kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

"$load" --write-accounts "$work/accounts.json" --sessions $sessions
echo "# $(date -u +%FT%TZ) $(nproc) cores; sessions=$sessions cities=$cities span=${seconds}s"
for rate in "${rates[@]}"; do
  "$server" --sotp-port 0 --probe-port 0 --http-port 0 --accounts "$work/accounts.json" \
            --rate "$rate" --seed 1 --history 600 >"$work/out" 2>&1 &
  pid=$!
  for _ in $(seq 100); do [ -s "$work/out" ] && break; sleep 0.1; done
  port=$(sed -n 's/^sotp=\([0-9]*\) .*/\1/p' "$work/out")
  [ -n "$port" ] || { cat "$work/out"; exit 1; }
  printf 'rate=%s ' "$rate"
  "$load" --port "$port" --server-pid "$pid" --sessions $sessions --cities $cities --seconds "$seconds"
  kill "$pid"; wait "$pid" 2>/dev/null || true; pid=
done
