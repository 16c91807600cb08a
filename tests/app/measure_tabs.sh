#!/usr/bin/env bash
# A click on an application leaf to its page loaded in a new tab (first time: the web
# engine starts; then warm), and memory with five application tabs open, against
# kemo-devserver on loopback.
# Usage: tests/app/measure_tabs.sh BUILD_DIR [RUNS]
set -eu
. "$(dirname "$0")/measure_lib.sh"
measure_begin "BUILD_DIR [RUNS]" "${1:-}"
measure_run_against_server kemo_app_measure_tabs "${2:-7}"
