#!/usr/bin/env bash
# Start-up time of kemo-client (process start to the login window on screen) and its
# memory per live notice (two rounds of 2,000, kemo_app_measure_memory).
# Usage: tests/app/measure.sh BUILD_DIR [RUNS]
set -eu
. "$(dirname "$0")/measure_lib.sh"
measure_begin "BUILD_DIR [RUNS]" "${1:-}" src/app/kemo-client tests/app/kemo_app_measure_memory
runs=${2:-7}
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}

startup() {  # prints milliseconds from process start to "login window shown"
  measure_home "$work/home"
  measure_shown_ms "$build/src/app/kemo-client"
}
first_startup() { rm -rf "$work/home"; startup; }  # a new data folder each time
first=$(measure_repeat "$runs" first_startup)
again=$(measure_repeat "$runs" startup)
echo "startup_first_ms_median=$(measure_median $first) runs:$first"
echo "startup_again_ms_median=$(measure_median $again) runs:$again"

measure_start_server --history 0
"$build/tests/app/kemo_app_measure_memory" "$sotp" "$http" 2000 "$admin" 2>/dev/null
