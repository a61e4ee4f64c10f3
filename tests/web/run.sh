#!/usr/bin/env bash
# Builds the game for the browser and plays it in headless Chromium against the reference
# service of a native build:  tests/web/run.sh [NATIVE_BUILD_DIR]
# Screenshots go to build-web/screenshots (WEB_SHOTS to change).
set -euo pipefail
cd "$(dirname "$0")/../.."
native=${1:-build}
bash tools/setup.sh web-build
. tools/web/env.sh
cmake --build "$native" -j "$KELBIX_WEB_JOBS" --target quarrow-devserver kelbix-driver
exec /usr/bin/python3 tests/web/browser_test.py "$native/apps/quarrow_devserver/quarrow-devserver" \
  "${WEB_BUILD_DIR:-build-web}/dist" "${WEB_SHOTS:-${WEB_BUILD_DIR:-build-web}/screenshots}" \
  "$native/apps/driver/kelbix-driver"
