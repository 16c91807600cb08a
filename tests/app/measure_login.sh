#!/usr/bin/env bash
# Login to the main window's first page painted, without and with the left web panel, and
# memory with the web panel showing its page, against kemo-devserver on loopback.
# Usage: tests/app/measure_login.sh BUILD_DIR [RUNS]
set -eu
. "$(dirname "$0")/measure_lib.sh"
measure_begin "BUILD_DIR [RUNS]" "${1:-}"
measure_run_against_server kemo_app_measure_login "${2:-7}"
