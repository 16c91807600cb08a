#!/bin/sh
# A click on an application leaf to its page loaded in a new tab (first time: the web
# engine starts; then warm), and memory with five application tabs open, against
# kemo-devserver on loopback.
# Usage: tests/app/measure_tabs.sh BUILD_DIR [RUNS]
set -eu
build=$(cd "$1" && pwd)
runs=${2:-7}
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
work=$(mktemp -d)
server_pid=""
cleanup() { [ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null; rm -rf "$work"; }
trap cleanup EXIT

"$build/server/kemo-devserver" --sotp-port 0 --probe-port 0 --http-port 0 \
  >"$work/server.out" 2>/dev/null &
server_pid=$!
for _ in $(seq 100); do [ -s "$work/server.out" ] && break; sleep 0.1; done
line=$(head -n 1 "$work/server.out")
sotp=$(echo "$line" | sed -n 's/.*sotp=\([0-9]*\).*/\1/p')
http=$(echo "$line" | sed -n 's/.*http=\([0-9]*\).*/\1/p')
"$build/tests/app/kemo_app_measure_tabs" "$sotp" "$http" "$runs" 2>/dev/null
