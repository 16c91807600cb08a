#!/usr/bin/env bash
# kemo-client prepares the web engine after the login only for an account with
# applications, and not when the deployment says [web] prepare_engine = false: started
# three times against kemo-devserver, logged in by itself, the left web panel off, it is
# looked at once the main window has been up a while (the engine's libraries in its memory
# map, the engine's processes below it).
# Usage: web_preparation_test.sh BUILD_DIR
set -eu
. "$(dirname "$0")/measure_lib.sh"
measure_begin "BUILD_DIR" "${1:-}" src/app/kemo-client tests/app/kemo_app_remember_account
measure_start_server --rate 0
measure_home "$work/home"
export QT_QPA_PLATFORM=offscreen KEMO_CONFIG="$work/kemo.ini"
failed=0

write_config() {  # extra lines of [web]
  printf '[server]\naddresses = 127.0.0.1\nfallback_host = 127.0.0.1\nsotp_port = %s\n' "$sotp" >"$work/kemo.ini"
  printf 'probe_port = %s\n[web]\nhost = 127.0.0.1\nside_port = %s\nleft_panel = false\n%s\n' \
    "$probe" "$http" "${1:-}" >>"$work/kemo.ini"
}

# start_and_check WANTED [WEB_LINES]: WANTED is 1 when the engine should be running.
start_and_check() {
  local wanted=$1 what=$2 mapped=0 processes=0 i
  write_config "${3:-}"
  "$build/src/app/kemo-client" >>"$work/client.out" 2>&1 &
  client_pid=$!
  measure_pids+=("$client_pid")
  for i in $(seq 300); do
    [ "$(measure_server_stat logged_in || true)" = 1 ] && break
    sleep 0.1
  done
  # The preparation starts within a few seconds of the main window; the engine's
  # processes come up after it.
  for i in $(seq 30); do
    sleep 1
    mapped=$(grep -c -i 'libQt6WebEngineCore' "/proc/$client_pid/maps" || true)
    processes=$(pgrep -c -P "$client_pid" || true)
    [ "$wanted" = 1 ] && [ "$mapped" -gt 0 ] && [ "$processes" -gt 0 ] && break
    [ "$wanted" = 0 ] && [ "$i" -ge 8 ] && break
  done
  if [ "$wanted" = 1 ] && { [ "$mapped" = 0 ] || [ "$processes" = 0 ]; }; then
    echo "FAIL: $what: the engine was not prepared"
    failed=$((failed + 1))
  elif [ "$wanted" = 0 ] && { [ "$mapped" != 0 ] || [ "$processes" != 0 ]; }; then
    echo "FAIL: $what: the engine was started ($mapped mappings, $processes processes)"
    failed=$((failed + 1))
  fi
  measure_stop "$client_pid"
  # The server counts the next login afresh only once it has seen this one go.
  for i in $(seq 100); do
    [ "$(measure_server_stat logged_in || true)" = 0 ] && break
    sleep 0.1
  done
}

write_config
"$build/tests/app/kemo_app_remember_account" demo demo123
# The first login has no application list yet (the tree's list is the one stored at the
# login before); it stores the list the web back end sends.
start_and_check 0 "an account without applications"
start_and_check 1 "an account with applications"
start_and_check 0 "preparation switched off" "prepare_engine = false"
echo "$((3 - failed)) passed, $failed failed"
[ "$failed" = 0 ]
