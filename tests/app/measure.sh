#!/bin/sh
# Start-up time of kemo-client (process start to the login window on screen) and its
# memory after 10,000 live notices. Usage: tests/app/measure.sh BUILD_DIR [RUNS]
set -eu
build=$(cd "$1" && pwd)
runs=${2:-7}
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
work=$(mktemp -d)
server_pid=""
cleanup() { [ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null; rm -rf "$work"; }
trap cleanup EXIT

median() { sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
startup() {  # prints milliseconds from process start to "login window shown"
  start=$(date +%s%N)
  KEMO_MEASURE_STARTUP=1 HOME="$work/home" XDG_DATA_HOME="$work/home/data" \
    XDG_CONFIG_HOME="$work/home/config" "$build/src/app/kemo-client" 2>/dev/null | grep -q shown
  end=$(date +%s%N)
  echo $(( (end - start) / 1000000 ))
}
first=""
for i in $(seq "$runs"); do rm -rf "$work/home"; mkdir -p "$work/home/Desktop"; first="$first $(startup)"; done
again=""
for i in $(seq "$runs"); do again="$again $(startup)"; done
echo "startup_first_ms_median=$(echo $first | tr ' ' '\n' | median) runs:$first"
echo "startup_again_ms_median=$(echo $again | tr ' ' '\n' | median) runs:$again"

"$build/server/kemo-devserver" --sotp-port 0 --probe-port 0 --http-port 0 --history 0 \
  >"$work/server.out" 2>/dev/null &
server_pid=$!
for _ in $(seq 100); do [ -s "$work/server.out" ] && break; sleep 0.1; done
line=$(head -n 1 "$work/server.out")
sotp=$(echo "$line" | sed -n 's/.*sotp=\([0-9]*\).*/\1/p')
http=$(echo "$line" | sed -n 's/.*http=\([0-9]*\).*/\1/p')
admin=$(echo "$line" | sed -n 's/.*admin=\([0-9a-f]*\).*/\1/p')
"$build/tests/app/kemo_app_measure_memory" "$sotp" "$http" 10000 "$admin" 2>/dev/null
