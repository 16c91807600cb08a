#!/usr/bin/env bash
# Memory of kemo-client under a flood of live notices. Starts kemo-devserver on free
# loopback ports, remembers the demo account with automatic login in a fresh data folder,
# starts the client (offscreen unless QT_QPA_PLATFORM names another platform), waits until
# it is logged in and has settled on 杭州, then has the server publish COUNT generated
# notices into 杭州 (POST /admin/flood) as fast as the client reads them, and samples the
# client's resident memory (VmRSS, VmHWM) every second until the server has published
# them all and the client has gone quiet again.
#
#   tests/app/measure_flood.sh BUILD_DIR [COUNT]      (COUNT defaults to 200000)
set -euo pipefail
. "$(dirname "$0")/measure_lib.sh"
measure_begin "BUILD_DIR [COUNT]" "${1:-}"
count=${2:-200000}

measure_start_settled_client
before=$(measure_status "$client_pid" VmRSS)
published_before=$(measure_server_stat published)
ticks_before=$(measure_cpu_ticks "$client_pid")

answer=$(curl -s -H "X-Kemo-Admin-Token: $admin" --data-urlencode "city=杭州" --data "count=$count" "http://127.0.0.1:$http/admin/flood")
grep -q '"flood"' <<<"$answer" || { echo "$0: the server refused the flood: $answer" >&2; exit 1; }
start=$(date +%s)
echo "kemo-client under a flood of $count live notices into 杭州 (platform $QT_QPA_PLATFORM)"
printf "%8s %12s %12s %10s\n" seconds published flood_left rss_MiB
peak=$before
samples=""
while :; do
  sleep 1
  kill -0 "$client_pid" 2>/dev/null || { echo "$0: kemo-client ended under the flood" >&2; exit 1; }
  left=$(measure_server_stat flood_left)
  published=$(( $(measure_server_stat published) - published_before ))
  rss=$(measure_status "$client_pid" VmRSS)
  [ "$rss" -gt "$peak" ] && peak=$rss
  samples="$samples $rss"
  printf "%8d %12d %12d %10s\n" $(( $(date +%s) - start )) "$published" "$left" "$(measure_mib "$rss")"
  [ "$left" = 0 ] && break
done
flood_seconds=$(( $(date +%s) - start ))
measure_settle "$client_pid"
after=$(measure_status "$client_pid" VmRSS)
ticks=$(( $(measure_cpu_ticks "$client_pid") - ticks_before ))
closed=$(measure_server_stat closed_for_misbehaviour)
# The first and the last quarter of the samples: growth would show as a difference.
read -r first_quarter last_quarter < <(tr ' ' '\n' <<<"$samples" | sed '/^$/d' | awk '
  { v[NR] = $1 } END {
    q = int(NR / 4); if (q < 1) q = 1
    for (i = 1; i <= q; i++) { a += v[i]; b += v[NR - q + i] }
    printf "%d %d\n", a / q, b / q }')
echo "rss_before_MiB=$(measure_mib "$before") rss_peak_MiB=$(measure_mib "$peak") rss_after_MiB=$(measure_mib "$after")"
echo "rss_first_quarter_MiB=$(measure_mib "$first_quarter") rss_last_quarter_MiB=$(measure_mib "$last_quarter")"
echo "published=$count seconds=$flood_seconds notices_per_s=$(( count / (flood_seconds > 0 ? flood_seconds : 1) )) client_cpu_ticks=$ticks connections_dropped_by_server=$closed hwm_MiB=$(measure_mib "$(measure_status "$client_pid" VmHWM)")"
