#!/bin/sh
# kemo-client needs none of the web engine's libraries, directly or through another
# library; its web engine module needs them, and is a file the program would load. Nor
# does it link the libraries it loads when first needed (libcurl, libcanberra) or those
# only its crash reporter uses (libdw): none of them is mapped before the login window.
# Usage: links_no_web_engine_test.sh KEMO_CLIENT WEB_ENGINE_MODULE
set -u
client=$1
module=$2
engine='libQt6(WebEngine|WebChannel|Quick|Qml)'
failed=0
fail() { echo "FAIL: $*"; failed=1; }

needed=$(readelf -d "$client" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')
[ -n "$needed" ] || fail "no NEEDED entries read from $client"
if echo "$needed" | grep -E "$engine"; then fail "kemo-client names the engine's libraries"; fi
if ldd "$client" | grep -E "$engine"; then fail "kemo-client loads the engine's libraries"; fi
lazy='lib(curl|canberra|dw)\.'
if echo "$needed" | grep -E "$lazy"; then fail "kemo-client names a library it loads when needed"; fi
if ldd "$client" | grep -E "$lazy"; then fail "kemo-client loads libcurl, libcanberra or libdw at start"; fi

[ -f "$module" ] || fail "no module $module"
for lib in libQt6WebEngineWidgets libQt6WebEngineCore; do
  readelf -d "$module" | grep -q "NEEDED.*\[$lib" || fail "the module does not link $lib"
done
readelf --dyn-syms "$module" | grep -q ' kemo_web_engine_entry$' || fail "the module has no entry point"
[ "$(dirname "$module")" = "$(dirname "$client")" ] || fail "the module is not beside kemo-client"

[ "$failed" = 0 ] && echo "1 passed, 0 failed" || echo "0 passed, 1 failed"
exit "$failed"
