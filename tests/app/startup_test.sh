#!/bin/sh
# The program's start-up: the updater switch, the folders and files of a normal start.
set -eu
client=$1
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
export HOME="$home" XDG_DATA_HOME="$home/data" XDG_CONFIG_HOME="$home/config"
unset XDG_RUNTIME_DIR XDG_DESKTOP_DIR || true
mkdir -p "$home/Desktop"
fail() { echo "FAIL: $*"; exit 1; }

# Updater mode only with the switch at the very start. A target that is not there is not
# created, and a program not started from the download location is not removed.
"$client" "-silentupdate $home/no-such-target" || fail "updater switch"
[ ! -e "$home/data/KemoClient/KemoConfig.db" ] || fail "updater mode opened the database"
[ ! -e "$home/no-such-target" ] || fail "updater mode created its target"
[ -x "$client" ] || fail "updater mode removed the installed program"

# A normal start (closing the login window at once) prepares everything. A restart
# marker that no waiting updater will take is removed.
mkdir -p "$home/data/KemoClient"
printf lock > "$home/data/KemoClient/restart.lock"
out=$(KEMO_MEASURE_STARTUP=1 "$client" " -silentupdate /tmp/target") || fail "normal start"
[ ! -e "$home/data/KemoClient/restart.lock" ] || fail "stale restart marker kept"
[ "$out" = "login window shown" ] || fail "login window not shown: $out"
[ -f "$home/data/KemoClient/KemoConfig.db" ] || fail "database"
[ -d "$home/data/KemoClient/Skin" ] && [ -d "$home/data/KemoClient/Plugs" ] || fail "folders"
grep -q "^path = $(cd "$(dirname "$client")" && pwd -P)/$" "$home/config/KemoClient/registry.ini" || fail "registry"
grep -q "^Exec=" "$home/Desktop/Tarvo.desktop" || fail "launcher"

# Started with a settings file: the desktop launcher starts it with the same one.
printf '[web]\nhost = 127.0.0.1\n' > "$home/kemo.ini"
(cd "$home" && KEMO_MEASURE_STARTUP=1 "$client" --config kemo.ini > /dev/null) || fail "start with --config"
grep -qF "\"--config\" \"$home/kemo.ini\"" "$home/Desktop/Tarvo.desktop" || fail "launcher without the settings file"
echo ok
