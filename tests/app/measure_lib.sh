# What the measuring scripts share (bash, sourced): a work folder and the processes a
# script starts, both gone when it exits; kemo-devserver on free loopback ports with its
# administration token; a client logged in by itself; a process's CPU and memory; the
# median, minimum and maximum of repeated runs.
#
#   . "$(dirname "$0")/measure_lib.sh"
#   measure_begin "BUILD_DIR [RUNS]" "${1:-}"
#   measure_run_against_server kemo_app_measure_login "${2:-7}"
#
# Sets `build` (the build folder, absolute) and `work` (a new folder).

measure_pids=()

# measure_begin USAGE BUILD_DIR [PROGRAM...]: the build folder and the programs below it
# that the script runs (the functions below name their own); exits with the usage when the
# folder is not given, and with a note when a program is not built.
measure_begin() {
  local usage=$1 folder=${2:-}
  [ -n "$folder" ] || { echo "usage: $0 $usage" >&2; exit 2; }
  build=$(cd "$folder" && pwd)
  shift 2
  measure_require "$@"
  work=$(mktemp -d)
  trap measure_end EXIT
}

# measure_require PROGRAM...: exits with a note unless the programs below the build
# folder are built.
measure_require() {
  local program
  for program in "$@"; do
    [ -x "$build/$program" ] || { echo "$0: $build/$program is not built" >&2; exit 2; }
  done
}

# Ends what the script started (the last first) and removes the work folder.
measure_end() {
  local i
  for ((i = ${#measure_pids[@]} - 1; i >= 0; i--)); do measure_stop "${measure_pids[i]}"; done
  rm -rf "$work"
}

# Ends a process this script started, by its id: asked first, killed after five seconds.
measure_stop() {
  local pid=$1
  [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null || return 0
  kill "$pid" 2>/dev/null || true
  for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || return 0; sleep 0.1; done
  kill -9 "$pid" 2>/dev/null || true
}

# measure_start_server [OPTION...]: kemo-devserver on free loopback ports with the given
# options; sets server_pid, sotp, probe, http and admin (the token it prints at each start).
measure_start_server() {
  measure_require server/kemo-devserver
  "$build/server/kemo-devserver" --bind 127.0.0.1 --sotp-port 0 --probe-port 0 --http-port 0 \
    "$@" >"$work/server.out" 2>"$work/server.err" &
  server_pid=$!
  measure_pids+=("$server_pid")
  local line=""
  for _ in $(seq 100); do
    line=$(head -n 1 "$work/server.out" 2>/dev/null || true)
    [[ $line == *admin=* ]] && break
    sleep 0.1
  done
  [[ $line == *admin=* ]] || { echo "$0: the server did not start" >&2; cat "$work/server.err" >&2; exit 1; }
  sotp=$(sed -n 's/.*sotp=\([0-9]*\).*/\1/p' <<<"$line")
  probe=$(sed -n 's/.*probe=\([0-9]*\).*/\1/p' <<<"$line")
  http=$(sed -n 's/.*http=\([0-9]*\).*/\1/p' <<<"$line")
  admin=$(sed -n 's/.*admin=\([0-9a-f]*\).*/\1/p' <<<"$line")
}

# One member of the server's /admin/stats.
measure_server_stat() {
  local answer
  exec 3<>"/dev/tcp/127.0.0.1/$http" || return 1
  printf 'GET /admin/stats HTTP/1.0\r\nHost: 127.0.0.1\r\nX-Kemo-Admin-Token: %s\r\n\r\n' "$admin" >&3
  answer=$(cat <&3)
  exec 3<&-
  sed -n "s/.*\"$1\" *: *\([0-9]*\).*/\1/p" <<<"$answer"
}

# measure_home FOLDER: a user of their own for the client (home, data, settings and
# runtime folders below FOLDER), in this shell's environment.
measure_home() {
  export HOME="$1" XDG_DATA_HOME="$1/data" XDG_CONFIG_HOME="$1/config" XDG_RUNTIME_DIR="$1/run"
  mkdir -p "$HOME/Desktop" "$XDG_RUNTIME_DIR"
  chmod 700 "$XDG_RUNTIME_DIR"
}

# Starts kemo-client (offscreen unless QT_QPA_PLATFORM names another platform) aimed at
# the server, with a data folder of its own in which the demo account logs in by itself,
# and waits until the server counts it logged in; sets client_pid. The settings file
# ends with $measure_extra_settings when a script sets it.
measure_start_client() {
  cat >"$work/kemo.ini" <<INI
[server]
addresses = 127.0.0.1
fallback_host = 127.0.0.1
sotp_port = $sotp
probe_port = $probe
INI
  if [ -n "${measure_extra_settings:-}" ]; then
    printf '%s\n' "$measure_extra_settings" >>"$work/kemo.ini"
  fi
  measure_require src/app/kemo-client tests/app/kemo_app_remember_account
  measure_home "$work/home"
  export KEMO_CONFIG="$work/kemo.ini"
  export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
  "$build/tests/app/kemo_app_remember_account" demo demo123
  "$build/src/app/kemo-client" >"$work/client.out" 2>&1 &
  client_pid=$!
  measure_pids+=("$client_pid")
  for _ in $(seq 600); do
    kill -0 "$client_pid" 2>/dev/null || { echo "$0: kemo-client ended" >&2; cat "$work/client.out" >&2; exit 1; }
    [ "$(measure_server_stat logged_in || true)" = 1 ] && return 0
    sleep 0.1
  done
  echo "$0: kemo-client did not log in" >&2
  exit 1
}

# kemo-devserver without generated notices and kemo-client logged in by itself, once the
# client has used no CPU for three seconds running (at most a minute).
measure_start_settled_client() {
  measure_start_server --rate 0
  measure_start_client
  measure_settle "$client_pid"
}

# measure_run_against_server PROGRAM [ARG...]: kemo-devserver on free loopback ports,
# then tests/app/PROGRAM SOTP_PORT HTTP_PORT ARG... (offscreen unless QT_QPA_PLATFORM
# names another platform), its errors left out. The server's probe port is in
# KEMO_MEASURE_PROBE_PORT, for programs whose clients probe as the real one does.
measure_run_against_server() {
  local program=tests/app/$1
  shift
  measure_require "$program"
  export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
  measure_start_server
  KEMO_MEASURE_PROBE_PORT=$probe "$build/$program" "$sotp" "$http" "$@" 2>/dev/null
}

# utime+stime of a process (or of a thread: /proc/PID/task/TID) in clock ticks.
measure_cpu_ticks() { awk '{sub(/^.*\) /, ""); print $12 + $13}' "/proc/$1/stat"; }

# measure_status PID FIELD: a number of /proc/PID/status (VmRSS and VmHWM in KiB), or of
# a thread's (PID/task/TID).
measure_status() { awk -v key="$2:" '$1 == key {print $2}' "/proc/$1/status"; }

# KiB as MiB with one decimal.
measure_mib() { awk -v k="$1" 'BEGIN {printf "%.1f", k / 1024}'; }

# Waits (at most a minute) until the process used no CPU for three seconds running.
measure_settle() {
  local quiet=0 last now
  last=$(measure_cpu_ticks "$1")
  for _ in $(seq 60); do
    sleep 1
    now=$(measure_cpu_ticks "$1")
    if [ "$now" = "$last" ]; then quiet=$((quiet + 1)); else quiet=0; fi
    last=$now
    [ "$quiet" -ge 3 ] && return 0
  done
}

# The clock in nanoseconds, and the milliseconds since such a reading.
measure_now() { date +%s%N; }
measure_ms_since() { echo $((($(measure_now) - $1) / 1000000)); }

# measure_shown_ms PROGRAM: milliseconds from the start of PROGRAM (under
# KEMO_MEASURE_STARTUP=1) to its line "login window shown".
measure_shown_ms() {
  # Taken when the line arrives, by the shell itself (no process started for it): how
  # long the program then takes to end is not part of its start. The reader still waits
  # for the end, so that no two runs overlap.
  local start=${EPOCHREALTIME/./} line
  KEMO_MEASURE_STARTUP=1 "$1" 2>/dev/null | {
    while IFS= read -r line; do
      if [[ $line == *shown* ]]; then
        echo $(((${EPOCHREALTIME/./} - start) / 1000))
        break
      fi
    done
    cat >/dev/null
  }
}

# measure_repeat N COMMAND...: runs COMMAND N times, each printing one number; prints the
# numbers on one line, each after a space.
measure_repeat() {
  local n=$1 i
  shift
  for i in $(seq "$n"); do printf ' %s' "$("$@")"; done
  echo
}

# The median (the lower middle one of an even count), the minimum and the maximum of the
# numbers given as arguments or, without arguments, on standard input.
measure_stats() {
  { if [ $# -gt 0 ]; then printf '%s\n' "$@"; else cat; fi; } | sort -n |
    awk '{a[NR] = $1} END {print a[int((NR + 1) / 2)], a[1], a[NR]}'
}
measure_median() { measure_stats "$@" | cut -d' ' -f1; }
