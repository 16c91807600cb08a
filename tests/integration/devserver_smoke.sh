#!/bin/sh
# Starts kemo-devserver on free ports, checks the first line names them, that the web
# back end answers on the printed port, the administration only to the printed token,
# and that SIGTERM ends it with status 0.
set -u
server=$1
out=$(mktemp)
trap 'rm -f "$out"' EXIT
"$server" --sotp-port 0 --probe-port 0 --http-port 0 --history 10 >"$out" 2>&1 &
pid=$!
i=0
while [ ! -s "$out" ] && [ $i -lt 100 ]; do sleep 0.1; i=$((i + 1)); done
line=$(head -n 1 "$out")
echo "$line" | grep -Eq '^sotp=[0-9]+ probe=[0-9]+ http=[0-9]+ admin=[0-9a-f]{32}$' || { echo "bad first line: $line"; kill $pid; exit 1; }
http=$(echo "$line" | sed -n 's/.*http=\([0-9]*\).*/\1/p')
admin=$(echo "$line" | sed -n 's/.*admin=\([0-9a-f]*\).*/\1/p')
if command -v curl >/dev/null; then
  curl -fs "http://127.0.0.1:$http/Update.aspx" | grep -q '"VerCode" : 66' || { echo "no manifest"; kill $pid; exit 1; }
  # The administration answers only with the token of this start.
  code=$(curl -s -o /dev/null -w '%{http_code}' "http://127.0.0.1:$http/admin/stats")
  [ "$code" = 403 ] || { echo "admin without token: $code"; kill $pid; exit 1; }
  curl -fs -H "X-Kemo-Admin-Token: $admin" "http://127.0.0.1:$http/admin/stats" | grep -q '"sessions"' || { echo "admin with token refused"; kill $pid; exit 1; }
fi
kill -TERM $pid
wait $pid
status=$?
[ $status -eq 0 ] || { echo "exit status $status"; exit 1; }
