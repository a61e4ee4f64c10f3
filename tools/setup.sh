#!/usr/bin/env bash
# One entry for a fresh machine:  tools/setup.sh play  |  tools/setup.sh test
#   play: install what is missing, build, start the reference account service on loopback when
#         the game is built against it and it is not running yet, then start the game
#   test: install what is missing, build, run the whole test suite
#   web, web-build: the game for the browser (tools/web/build.sh)
#   fuzz: build the fuzz targets with clang and run each for a while (tools/fuzz.sh)
# BUILD_DIR and CMAKE_ARGS may be set to build elsewhere or with other options.
set -euo pipefail
cd "$(dirname "$0")/.."

mode=${1:-play}
shift || true
case "$mode" in
  web|web-build) exec bash tools/web/build.sh "$mode" "$@" ;;
  fuzz) exec bash tools/fuzz.sh "$@" ;;
esac
bash tools/install-deps.sh

build=${BUILD_DIR:-build}
jobs=$(nproc 2>/dev/null || echo 2)
read -r -a extra <<<"${CMAKE_ARGS:-}"
cmake -S . -B "$build" -G Ninja "${extra[@]}"
cmake --build "$build" -j "$jobs"

case "$mode" in
  play)
    bash tools/devserver.sh "$build" || true
    exec "$build/apps/kelbix/kelbix" "$@" ;;
  test)
    ctest --test-dir "$build" --output-on-failure -j "$jobs" "$@" ;;
  *)
    echo "usage: tools/setup.sh play|test|web|web-build" >&2; exit 2 ;;
esac
