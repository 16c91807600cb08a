#!/usr/bin/env bash
# Start-up time of kemo-client (process start to the login window on screen, data folder
# from an earlier start) against a bare Qt Widgets program that shows a dialog, timed
# alternately in the same run; prints both medians, their ratio and the bound (1.5).
# Usage: tests/app/measure_startup.sh BUILD_DIR [RUNS]
set -eu
. "$(dirname "$0")/measure_lib.sh"
measure_begin "BUILD_DIR [RUNS]" "${1:-}" src/app/kemo-client tests/app/kemo_app_bare_dialog
runs=${2:-15}
bound=1.5
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
measure_home "$work/home"

# Once each first: the data folder is made, the files are in the page cache.
measure_shown_ms "$build/src/app/kemo-client" >/dev/null
measure_shown_ms "$build/tests/app/kemo_app_bare_dialog" >/dev/null
client=() bare=()
for _ in $(seq "$runs"); do
  client+=("$(measure_shown_ms "$build/src/app/kemo-client")")
  bare+=("$(measure_shown_ms "$build/tests/app/kemo_app_bare_dialog")")
done
c=$(measure_median "${client[@]}")
b=$(measure_median "${bare[@]}")
echo "client_startup_ms_median=$c runs: ${client[*]}"
echo "bare_dialog_ms_median=$b runs: ${bare[*]}"
awk -v c="$c" -v b="$b" -v bound="$bound" 'BEGIN {
  r = c / b
  printf "ratio=%.2f bound=%.1f %s\n", r, bound, (r <= bound ? "within" : "OVER") }'
echo "load_average=$(cut -d' ' -f1-3 /proc/loadavg)"
