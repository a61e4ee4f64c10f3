#!/usr/bin/env bash
# Builds the game for the browser, runs the tests of its platform pieces in node, then plays it in
# headless Chromium against the reference service of a native build:  tests/web/run.sh [NATIVE_BUILD_DIR]
# Screenshots go to build-web/screenshots (WEB_SHOTS to change).
set -euo pipefail
cd "$(dirname "$0")/../.."
native=${1:-build}
KELBIX_WEB_TESTS=1 bash tools/setup.sh web-build
. tools/web/env.sh
web=${WEB_BUILD_DIR:-build-web}

# The fetch client against a loopback server of its own.
coproc SERVER { exec /usr/bin/python3 tests/web/fetch_test_server.py; }
read -r origin <&"${SERVER[0]}"
status=0
timeout 300 node "$web/tests/web/fetch_http_client_test.js" "$origin" || status=$?
kill "$SERVER_PID"
wait "$SERVER_PID" 2>/dev/null || true
[ "$status" -eq 0 ] || { echo "fetch client tests failed" >&2; exit "$status"; }

cmake --build "$native" -j "$KELBIX_WEB_JOBS" --target quarrow-devserver kelbix-driver
exec /usr/bin/python3 tests/web/browser_test.py "$native/apps/quarrow_devserver/quarrow-devserver" \
  "$web/dist" "${WEB_SHOTS:-$web/screenshots}" \
  "$native/apps/driver/kelbix-driver"
