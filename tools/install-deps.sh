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

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
if [ "$(id -u)" -eq 0 ]; then
  SUDO=()
elif command -v sudo >/dev/null 2>&1; then
  SUDO=(sudo)
else
  echo "Missing packages (${missing[*]}) and neither root nor sudo is available." >&2
  exit 1
fi
export DEBIAN_FRONTEND=noninteractive
"${SUDO[@]}" apt-get update -q || true
"${SUDO[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
