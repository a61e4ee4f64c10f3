#!/usr/bin/env bash
# Installs the Debian packages the game, its tools and its tests need, when any is missing.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build pkg-config git
  libgtest-dev libgmock-dev libbenchmark-dev
  libsdl2-dev libsdl2-ttf-dev libsdl2-image-dev
  libgl-dev libgles-dev libegl-dev libgl1-mesa-dri libegl-mesa0
  fonts-dejavu-core libfontconfig-dev
  nlohmann-json3-dev libglm-dev libzip-dev libcurl4-openssl-dev
  libjpeg62-turbo-dev libsqlite3-dev libcpp-httplib-dev libssl-dev libsodium-dev libwebp-dev openssl ca-certificates
  zlib1g-dev libbrotli-dev xdg-utils
)

exec bash "$(dirname "$0")/install-packages.sh" "${PACKAGES[@]}"
