#!/bin/bash
# Measures, for docs/performance.md:
#  1. crash -> report uploaded: a program with the client's crash handler crashes; the
#     time from its start to its end, which comes after the reporter has written the
#     report, uploaded it to the reference server and removed it;
#  2. the updater's replace-and-restart: "kemoupdate --replaces-version 65 -silentupdate
#     <copy of kemo-client>" (the copy counts as an older build)
#     with the restart marker and no running client: until the updater has ended (the
#     program replaced, the new one started), and until the new program has started (it
#     removes "<target>.previous" as it starts).
# Usage: tests/update/measure.sh BUILD_FOLDER [RUNS]
set -euo pipefail
build=$(cd "$1" && pwd)
runs=${2:-7}
work=$(mktemp -d)
server_pid=
cleanup() { [ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null; rm -rf "$work"; }
trap cleanup EXIT
now() { date +%s%N; }
median() { sort -n | awk '{a[NR]=$1} END {m=a[int((NR+1)/2)]; printf "%.1f ms", m/1e6}'; }

"$build/server/kemo-devserver" --sotp-port 0 --probe-port 0 --http-port 0 --history 0 \
  --data "$work/server" > "$work/ports" &
server_pid=$!
for _ in $(seq 100); do grep -q http= "$work/ports" 2>/dev/null && break; sleep 0.1; done
port=$(sed -n 's/.*http=\([0-9]*\).*/\1/p' "$work/ports")

export QT_QPA_PLATFORM=offscreen
: > "$work/crash"
for _ in $(seq "$runs"); do
  start=$(now)
  # (the shell's own "Segmentation fault" line is the expected end)
  { "$build/tests/update/kemo_crash_target" "$build/src/app/kemo-crash-reporter" \
    "$work/client" 127.0.0.1 "$port"; } 2>/dev/null || true
  echo $(( $(now) - start )) >> "$work/crash"
done
uploaded=$(ls "$work/server/reports"/*.dmp | wc -l)
echo "crash -> report uploaded: median $(median < "$work/crash") of $runs runs ($uploaded reports received)"

export HOME="$work/home" XDG_DATA_HOME="$work/home/data" XDG_CONFIG_HOME="$work/home/config"
export XDG_RUNTIME_DIR="$work/run" KEMO_MEASURE_STARTUP=1
mkdir -p "$work/prog" "$XDG_DATA_HOME/KemoClient" "$XDG_CONFIG_HOME" "$XDG_RUNTIME_DIR" "$HOME/Desktop"
chmod 700 "$XDG_RUNTIME_DIR"
: > "$work/replace"; : > "$work/restart"
for _ in $(seq "$runs"); do
  cp "$build/src/app/kemo-client" "$work/prog/kemo-client"
  cp "$build/src/app/kemo-crash-reporter" "$work/prog/kemo-crash-reporter"
  cp "$build/src/app/kemo-client" "$XDG_DATA_HOME/kemoupdate"
  printf lock > "$XDG_DATA_HOME/KemoClient/restart.lock"
  start=$(now)
  "$XDG_DATA_HOME/kemoupdate" --replaces-version 65 -silentupdate "$work/prog/kemo-client" > /dev/null
  echo $(( $(now) - start )) >> "$work/replace"
  while [ -e "$work/prog/kemo-client.previous" ]; do sleep 0.005; done
  echo $(( $(now) - start )) >> "$work/restart"
  # The restarted client closes its login window at once; let it end before the next run.
  while pgrep -f "^$work/prog/kemo-client" > /dev/null; do sleep 0.05; done
done
echo "updater, replace and start again: median $(median < "$work/replace") of $runs runs"
echo "updater start to the new program running: median $(median < "$work/restart") of $runs runs"
