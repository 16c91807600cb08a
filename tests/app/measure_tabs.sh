#!/usr/bin/env bash
# A click on an application leaf to its page loaded in a new tab, with five application
# tabs' memory, against kemo-devserver on loopback: first with the web engine prepared
# after the login as kemo-client does (the first click comes after it), then "cold"
# (the first click starts the engine), in the same run.
# Usage: tests/app/measure_tabs.sh BUILD_DIR [RUNS]
set -eu
. "$(dirname "$0")/measure_lib.sh"
measure_begin "BUILD_DIR [RUNS]" "${1:-}"
echo "== prepared after the login"
measure_run_against_server kemo_app_measure_tabs "${2:-7}"
echo "== cold"
"$build/tests/app/kemo_app_measure_tabs" "$sotp" "$http" "${2:-7}" cold 2>/dev/null
echo "load_average=$(cut -d' ' -f1-3 /proc/loadavg)"
