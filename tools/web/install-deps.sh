#!/usr/bin/env bash
# Installs the Debian packages the browser build and its browser test need, when any is missing:
# the WebAssembly compiler, a headless browser, a DevTools client and the tools to unpack source packages.
set -euo pipefail

PACKAGES=(
  emscripten chromium python3-websocket python3-pil fonts-dejavu-core
  dpkg-dev debian-archive-keyring cmake make ninja-build
)

exec bash "$(dirname "$0")/../install-packages.sh" "${PACKAGES[@]}"
