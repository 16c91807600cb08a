#!/usr/bin/env bash
# Resident memory of kemo-client itself after its login: main window open on 杭州 with the
# first page and the side content of the reference back end, no web panel and no web
# engine prepared (the engine's preparation is measured with the application tabs).
# Starts kemo-devserver (no generated notices) on free loopback ports and, RUNS times
# (default 5), a client in a fresh data folder that logs the demo account in by itself;
# once it is quiet reads /proc/PID/status and smaps_rollup.
#
#   tests/app/measure_client_memory.sh BUILD_DIR [RUNS]
set -euo pipefail
. "$(dirname "$0")/measure_lib.sh"
measure_begin "BUILD_DIR [RUNS]" "${1:-}"
runs=${2:-5}
measure_start_server --rate 0
measure_extra_settings="[web]
host = 127.0.0.1
side_port = $http
left_panel = false
prepare_engine = false"

rss=()
for run in $(seq "$runs"); do
  rm -rf "$work/home"
  measure_start_client
  measure_settle "$client_pid"
  kib=$(measure_status "$client_pid" VmRSS)
  anonymous=$(awk '$1 == "Anonymous:" {print $2}' "/proc/$client_pid/smaps_rollup")
  echo "run $run: rss_kib=$kib anonymous_kib=$anonymous file_backed_kib=$((kib - anonymous))"
  rss+=("$kib")
  measure_stop "$client_pid"
  for _ in $(seq 100); do  # the server lets the session go
    [ "$(measure_server_stat logged_in || true)" = 0 ] && break
    sleep 0.1
  done
done
median=$(measure_median "${rss[@]}")
verdict=over
[ "$median" -lt $((60 * 1024)) ] && verdict=within
echo "rss_after_login_mib_median=$(measure_mib "$median") bound_mib=60 $verdict"
