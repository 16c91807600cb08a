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
. "$(dirname "$0")/../app/measure_lib.sh"
measure_begin "BUILD_FOLDER [RUNS]" "${1:-}" src/app/kemo-client src/app/kemo-crash-reporter \
  tests/update/kemo_crash_target
runs=${2:-7}
# The median of nanoseconds (the arguments, or standard input) in milliseconds.
median_ms() { measure_median "$@" | awk '{printf "%.1f ms", $1 / 1e6}'; }

measure_start_server --history 0 --data "$work/server"
export QT_QPA_PLATFORM=offscreen
crash_once() {  # nanoseconds from the start of a crashing program to its end
  local start
  start=$(measure_now)
  # (the shell's own "Segmentation fault" line is the expected end)
  { "$build/tests/update/kemo_crash_target" "$build/src/app/kemo-crash-reporter" \
    "$work/client" 127.0.0.1 "$http"; } 2>/dev/null || true
  echo $(( $(measure_now) - start ))
}
crash=$(measure_repeat "$runs" crash_once)
uploaded=$(ls "$work/server/reports"/*.dmp | wc -l)
echo "crash -> report uploaded: median $(median_ms $crash) of $runs runs ($uploaded reports received)"

measure_home "$work/home"
export KEMO_MEASURE_STARTUP=1
mkdir -p "$work/prog" "$XDG_DATA_HOME/KemoClient" "$XDG_CONFIG_HOME"
: > "$work/replace"; : > "$work/restart"
for _ in $(seq "$runs"); do
  cp "$build/src/app/kemo-client" "$work/prog/kemo-client"
  cp "$build/src/app/kemo-crash-reporter" "$work/prog/kemo-crash-reporter"
  cp "$build/src/app/kemo-client" "$XDG_DATA_HOME/kemoupdate"
  printf lock > "$XDG_DATA_HOME/KemoClient/restart.lock"
  start=$(measure_now)
  "$XDG_DATA_HOME/kemoupdate" --replaces-version 65 -silentupdate "$work/prog/kemo-client" > /dev/null
  echo $(( $(measure_now) - start )) >> "$work/replace"
  while [ -e "$work/prog/kemo-client.previous" ]; do sleep 0.005; done
  echo $(( $(measure_now) - start )) >> "$work/restart"
  # The restarted client closes its login window at once; let it end before the next run.
  while pgrep -f "^$work/prog/kemo-client" > /dev/null; do sleep 0.05; done
done
echo "updater, replace and start again: median $(median_ms <"$work/replace") of $runs runs"
echo "updater start to the new program running: median $(median_ms <"$work/restart") of $runs runs"
