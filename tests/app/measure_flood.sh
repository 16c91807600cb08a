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
[ $# -ge 1 ] || { echo "usage: $0 BUILD_DIR [COUNT]" >&2; exit 2; }
build=$(cd "$1" && pwd)
count=${2:-200000}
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

stat_of() {  # one member of the server's /admin/stats
  curl -s -H "X-Kemo-Admin-Token: $admin" "http://127.0.0.1:$http/admin/stats" | sed -n "s/.*\"$1\" *: *\([0-9]*\).*/\1/p"
}
cpu_ticks() { awk '{sub(/^.*\) /, ""); print $12 + $13}' "/proc/$client_pid/stat"; }
kib() { awk -v key="$1:" '$1 == key {print $2}' "/proc/$client_pid/status"; }
mib() { awk -v k="$1" 'BEGIN {printf "%.1f", k / 1024}'; }
# Waits (at most a minute) until the client used no CPU for three seconds running.
settle() {
  local quiet=0 last now
  last=$(cpu_ticks)
  for _ in $(seq 60); do
    sleep 1
    now=$(cpu_ticks)
    if [ "$now" = "$last" ]; then quiet=$((quiet + 1)); else quiet=0; fi
    last=$now
    [ "$quiet" -ge 3 ] && return 0
  done
}
for _ in $(seq 600); do
  kill -0 "$client_pid" 2>/dev/null || { echo "$0: kemo-client ended" >&2; cat "$work/client.out" >&2; exit 1; }
  [ "$(stat_of logged_in || true)" = 1 ] && break
  sleep 0.1
done
[ "$(stat_of logged_in || true)" = 1 ] || { echo "$0: kemo-client did not log in" >&2; exit 1; }
settle
before=$(kib VmRSS)
published_before=$(stat_of published)
ticks_before=$(cpu_ticks)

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
  left=$(stat_of flood_left)
  published=$(( $(stat_of published) - published_before ))
  rss=$(kib VmRSS)
  [ "$rss" -gt "$peak" ] && peak=$rss
  samples="$samples $rss"
  printf "%8d %12d %12d %10s\n" $(( $(date +%s) - start )) "$published" "$left" "$(mib "$rss")"
  [ "$left" = 0 ] && break
done
flood_seconds=$(( $(date +%s) - start ))
settle
after=$(kib VmRSS)
ticks=$(( $(cpu_ticks) - ticks_before ))
closed=$(stat_of closed_for_misbehaviour)
# The first and the last quarter of the samples: growth would show as a difference.
read -r first_quarter last_quarter < <(tr ' ' '\n' <<<"$samples" | sed '/^$/d' | awk '
  { v[NR] = $1 } END {
    q = int(NR / 4); if (q < 1) q = 1
    for (i = 1; i <= q; i++) { a += v[i]; b += v[NR - q + i] }
    printf "%d %d\n", a / q, b / q }')
echo "rss_before_MiB=$(mib "$before") rss_peak_MiB=$(mib "$peak") rss_after_MiB=$(mib "$after")"
echo "rss_first_quarter_MiB=$(mib "$first_quarter") rss_last_quarter_MiB=$(mib "$last_quarter")"
echo "published=$count seconds=$flood_seconds notices_per_s=$(( count / (flood_seconds > 0 ? flood_seconds : 1) )) client_cpu_ticks=$ticks connections_dropped_by_server=$closed hwm_MiB=$(mib "$(kib VmHWM)")"
