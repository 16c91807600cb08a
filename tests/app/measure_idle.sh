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
. "$(dirname "$0")/measure_lib.sh"
measure_begin "BUILD_DIR [SECONDS]" "${1:-}"
seconds=${2:-60}

# Settled: no CPU tick in three seconds running (at most a minute), then two more seconds.
measure_start_settled_client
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
    vol=$(measure_status "$client_pid/task/$tid" voluntary_ctxt_switches 2>/dev/null) || continue
    nonvol=$(measure_status "$client_pid/task/$tid" nonvoluntary_ctxt_switches 2>/dev/null) || continue
    ticks=$(measure_cpu_ticks "$client_pid/task/$tid" 2>/dev/null) || continue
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
