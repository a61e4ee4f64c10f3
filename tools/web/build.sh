#!/usr/bin/env bash
# The browser build:  tools/web/build.sh web-build | web [PORT]
#   web-build: installs what is missing, builds the WebAssembly libraries once (cached outside the
#              clone, see build-libs.sh) and the page into build-web/dist/
#   web:       the same, then builds the reference service natively and serves the page from it at
#              /play/ on 127.0.0.1 (port 8787 unless given), the same origin as its API
# WEB_BUILD_DIR chooses another build folder; KELBIX_WEB_TESTS=1 builds the browser pieces' tests too.
set -euo pipefail
cd "$(dirname "$0")/../.."
mode=${1:-web-build}
shift || true

bash tools/web/install-deps.sh
. tools/web/env.sh
prefix=$(bash tools/web/build-libs.sh | tail -n 1)
build=${WEB_BUILD_DIR:-build-web}
mkdir -p "$build"
ln -sfn "$prefix" "$build/libs"
emcmake cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKELBIX_WEB_PREFIX="$prefix" \
  -DKELBIX_BUILD_TESTS="$([ "${KELBIX_WEB_TESTS:-0}" = 1 ] && echo ON || echo OFF)" -DKELBIX_BUILD_BENCH=OFF \
  "-DCMAKE_CROSSCOMPILING_EMULATOR=$(command -v node);--no-experimental-fetch" > "$build/configure.log" \
  || { tail -30 "$build/configure.log" >&2; exit 1; }
cmake --build "$build" -j "$KELBIX_WEB_JOBS"
echo "The page is in $build/dist/"

case "$mode" in
  web-build) ;;
  web)
    port=${1:-8787}
    bash tools/install-deps.sh
    native=${BUILD_DIR:-build}
    cmake -S . -B "$native" -G Ninja
    cmake --build "$native" -j "$KELBIX_WEB_JOBS" --target quarrow-devserver
    data=${XDG_DATA_HOME:-$HOME/.local/share}/kelbix-devserver
    mkdir -p "$data"
    echo "Open http://127.0.0.1:$port/play/ (Ctrl-C stops the service)"
    exec "$native/apps/quarrow_devserver/quarrow-devserver" --host 127.0.0.1 --port "$port" \
      --data "$data" --packs apps/quarrow_devserver/demo_packs --web "$build/dist" ;;
  *)
    echo "usage: tools/web/build.sh web-build|web [PORT]" >&2; exit 2 ;;
esac
