#!/usr/bin/env bash
# Idle cost of kemo-client: wake-ups and CPU of every thread while the main window is open
# and nothing arrives. Starts kemo-devserver (no generated notices) on free loopback ports,
# remembers the demo account with automatic login in a fresh data folder, starts the
# client (offscreen unless QT_QPA_PLATFORM names another platform), waits until it is
# logged in and has settled, then samples /proc/PID/task/* over SECONDS (default 60).
#
#   tests/app/measure_idle.sh BUILD_DIR [SECONDS]
#
# A wake-up is a context switch of the thread, voluntary (it slept and was woken) or not
# (it was preempted); CPU is utime+stime in clock ticks.
set -euo pipefail
[ $# -ge 1 ] || { echo "usage: $0 BUILD_DIR [SECONDS]" >&2; exit 2; }
build=$(cd "$1" && pwd)
seconds=${2:-60}
for program in server/kemo-devserver src/app/kemo-client tests/app/kemo_app_remember_account; do
  [ -x "$build/$program" ] || { echo "$0: $build/$program is not built" >&2; exit 2; }
done

work=$(mktemp -d)
server_pid=""
client_pid=""
stop() {  # ends what this script started, by process id
  local pid=$1
  [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null || return 0
  kill "$pid" 2>/dev/null || true
  for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || return 0; sleep 0.1; done
  kill -9 "$pid" 2>/dev/null || true
}
cleanup() { stop "$client_pid"; stop "$server_pid"; rm -rf "$work"; }
trap cleanup EXIT

"$build/server/kemo-devserver" --bind 127.0.0.1 --sotp-port 0 --probe-port 0 --http-port 0 \
  --rate 0 >"$work/server.out" 2>"$work/server.err" &
server_pid=$!
ports=""
for _ in $(seq 100); do
  ports=$(head -n 1 "$work/server.out" 2>/dev/null || true)
  [ -n "$ports" ] && break
  sleep 0.1
done
[ -n "$ports" ] || { echo "$0: the server did not start" >&2; cat "$work/server.err" >&2; exit 1; }
sotp=$(sed -n 's/.*sotp=\([0-9]*\).*/\1/p' <<<"$ports")
probe=$(sed -n 's/.*probe=\([0-9]*\).*/\1/p' <<<"$ports")
http=$(sed -n 's/.*http=\([0-9]*\).*/\1/p' <<<"$ports")
admin=$(sed -n 's/.*admin=\([0-9a-f]*\).*/\1/p' <<<"$ports")

cat >"$work/kemo.ini" <<INI
[server]
addresses = 127.0.0.1
fallback_host = 127.0.0.1
sotp_port = $sotp
probe_port = $probe
INI
mkdir -p "$work/home/Desktop" "$work/run"
chmod 700 "$work/run"
export HOME="$work/home" XDG_DATA_HOME="$work/home/data" XDG_CONFIG_HOME="$work/home/config"
export XDG_RUNTIME_DIR="$work/run" KEMO_CONFIG="$work/kemo.ini"
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
"$build/tests/app/kemo_app_remember_account" demo demo123

"$build/src/app/kemo-client" >"$work/client.out" 2>&1 &
client_pid=$!

logged_in() {  # the server's count of logged-in sessions
  local answer
  exec 3<>"/dev/tcp/127.0.0.1/$http" || return 1
  printf 'GET /admin/stats HTTP/1.0\r\nHost: 127.0.0.1\r\nX-Kemo-Admin-Token: %s\r\n\r\n' "$admin" >&3
  answer=$(cat <&3)
  exec 3<&-
  sed -n 's/.*"logged_in" *: *\([0-9]*\).*/\1/p' <<<"$answer"
}
cpu_ticks() {  # utime+stime of the whole process
  awk '{sub(/^.*\) /, ""); print $12 + $13}' "/proc/$client_pid/stat"
}
for _ in $(seq 300); do
  kill -0 "$client_pid" 2>/dev/null || { echo "$0: kemo-client ended" >&2; cat "$work/client.out" >&2; exit 1; }
  [ "$(logged_in || true)" = 1 ] && break
  sleep 0.1
done
[ "$(logged_in || true)" = 1 ] || { echo "$0: kemo-client did not log in" >&2; exit 1; }
# Settled: no CPU tick in three seconds running (at most a minute), then two more seconds.
quiet=0
last=$(cpu_ticks)
for _ in $(seq 60); do
  sleep 1
  now=$(cpu_ticks)
  if [ "$now" = "$last" ]; then quiet=$((quiet + 1)); else quiet=0; fi
  last=$now
  [ "$quiet" -ge 3 ] && break
done
# Qt's pooled worker threads (image scaling while the windows were built) end 30 s after
# their last task; their ending belongs to the start, not to the idle state.
for _ in $(seq 60); do
  grep -qx 'Thread (pooled)' /proc/"$client_pid"/task/*/comm 2>/dev/null || break
  sleep 1
done
sleep 2

# One line per thread: tid name voluntary nonvoluntary ticks
snapshot() {
  local task tid name vol nonvol ticks
  for task in /proc/"$client_pid"/task/*; do
    tid=${task##*/}
    name=$(cat "$task/comm" 2>/dev/null) || continue
    vol=$(awk '/^voluntary_ctxt_switches/ {print $2}' "$task/status" 2>/dev/null) || continue
    nonvol=$(awk '/^nonvoluntary_ctxt_switches/ {print $2}' "$task/status" 2>/dev/null) || continue
    ticks=$(awk '{sub(/^.*\) /, ""); print $12 + $13}' "$task/stat" 2>/dev/null) || continue
    printf '%s %s %s %s %s\n' "$tid" "${name// /_}" "$vol" "$nonvol" "$ticks"
  done
}
snapshot >"$work/before"
sleep "$seconds"
snapshot >"$work/after"
kill -0 "$client_pid" 2>/dev/null || { echo "$0: kemo-client ended while measured" >&2; exit 1; }

echo "kemo-client idle over ${seconds} s: main window open as demo, server --rate 0, platform $QT_QPA_PLATFORM, clock tick $(getconf CLK_TCK)/s"
awk -v seconds="$seconds" -v pid="$client_pid" '
  NR == FNR { was[$1] = $2; vol[$1] = $3; nonvol[$1] = $4; ticks[$1] = $5; next }
  {
    tid = $1; fresh = !(tid in vol)
    dv = $3 - (fresh ? 0 : vol[tid]); dn = $4 - (fresh ? 0 : nonvol[tid])
    dt = $5 - (fresh ? 0 : ticks[tid])
    name = $2 (tid == pid ? " (main)" : "") (fresh ? " (new)" : "")
    printf "%-28s %8s %10.2f %12.2f %10.2f %6d\n", name, tid, dv / seconds, dn / seconds,
           (dv + dn) / seconds, dt
    tv += dv; tn += dn; tt += dt; seen[tid] = 1
  }
  END {
    for (tid in vol) if (!(tid in seen)) printf "%-28s %8s   (ended while measured)\n", was[tid], tid
    printf "%-28s %8s %10.2f %12.2f %10.2f %6d\n", "total", "", tv / seconds, tn / seconds,
           (tv + tn) / seconds, tt
    printf "idle_wakeups_per_s=%.2f idle_cpu_ticks=%d seconds=%d\n", (tv + tn) / seconds, tt, seconds
  }' "$work/before" "$work/after" | {
  printf "%-28s %8s %10s %12s %10s %6s\n" thread tid voluntary/s involuntary/s wakeups/s ticks
  cat
}
