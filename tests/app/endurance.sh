#!/usr/bin/env bash
# A compressed trading day of kemo-client (offscreen unless QT_QPA_PLATFORM names another
# platform). Starts kemo-devserver on free loopback ports without generated notices, then
# kemo_app_endurance, the client's windows in a program that logs in through the login
# window and plays the day: waves of live notices into its city and two others at up to
# 1,000 a second, dropped connections, searches, publications with re-publishing, city and
# type changes, windows opened and closed. MINUTES scales the day (30: 200,000 notices,
# 50 drops, 20 searches and publications ...; shorter days keep every kind of action at
# least three times, drops six). Checks, each a FAILED line and a non-zero exit status
# when it fails:
# every notice the server sent while connected reached the client; resident memory grew
# less than 5 % over the last half; threads and descriptors are back to their count after
# login; no error in the client's log or the server's; the window's event loop answers
# (its round trip is reported against one frame, 16.7 ms, not checked).
#
#   tests/app/endurance.sh BUILD_DIR [MINUTES]      (MINUTES defaults to 30)
#
# ENDURANCE_SEED=N plays again the day of an earlier run's plan_seed line.
set -euo pipefail
. "$(dirname "$0")/measure_lib.sh"
measure_begin "BUILD_DIR [MINUTES]" "${1:-}" tests/app/kemo_app_endurance
minutes=${2:-30}
seconds=$(awk -v m="$minutes" 'BEGIN {printf "%d", m * 60}')

measure_start_server --rate 0
measure_home "$work/home"
# No sound card on a test machine: the arrival sound plays into nothing instead of
# filling the log with the sound library's complaints.
printf 'pcm.!default { type null }\nctl.!default { type hw card 0 }\n' >"$HOME/.asoundrc"
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
# Under AddressSanitizer freed memory waits in a quarantine (256 MiB unless told) that
# fills through the whole of a short day: the memory check would measure the quarantine.
# A small one fills in seconds and leaves the program's own growth to be seen.
if grep -q '^KEMO_SANITIZE:.*address' "$build/CMakeCache.txt" 2>/dev/null; then
  export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}quarantine_size_mb=16"
fi
echo "a trading day of $minutes minute(s) ($seconds s) against kemo-devserver" \
  "(platform $QT_QPA_PLATFORM, load average $(cut -d' ' -f1-3 /proc/loadavg))"
status=0
"$build/tests/app/kemo_app_endurance" "$sotp" "$probe" "$http" "$admin" "$seconds" \
  "$work/client.log" ${ENDURANCE_SEED:+"$ENDURANCE_SEED"} 2>>"$work/client.log" || status=$?
kill -0 "$server_pid" 2>/dev/null || { echo "FAILED: kemo-devserver ended"; status=1; }
if [ -s "$work/server.err" ]; then
  echo "FAILED: kemo-devserver wrote errors:"
  head -n 20 "$work/server.err"
  status=1
fi
echo "client log: $(wc -l <"$work/client.log") lines; the errors among them, by count:"
grep -i -E '^(critical|fatal):|error' "$work/client.log" | sort | uniq -c | sort -rn | head -n 20 || true
echo "the other lines, by count:"
grep -v -i -E '^(critical|fatal):|error' "$work/client.log" | sort | uniq -c | sort -rn | head -n 10 || true
echo "load average at the end: $(cut -d' ' -f1-3 /proc/loadavg)"
exit "$status"
