#!/usr/bin/env bash
# Builds the C libraries the game links (SDL2, SDL2_ttf, SDL2_image, freetype, libwebp, zlib, libzip)
# as static WebAssembly libraries from Debian's source packages, once per set of versions and flags.
# Prints the install prefix on its last line. Usage: build-libs.sh
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/env.sh"

SOURCES=(libsdl2 libsdl2-ttf libsdl2-image freetype libwebp zlib libzip)
# Every flag below feeds the cache key: change one and the libraries are built again.
CFLAGS_WEB="-O2"

apt_dir=$KELBIX_WEB_CACHE/apt
mkdir -p "$apt_dir/lists/partial"
cat > "$apt_dir/src.sources" <<'SRC'
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: bookworm bookworm-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
SRC
# The system's apt configuration stays untouched: source lists of our own, on the command line.
APTO=(-o Dir::Etc::SourceList=/dev/null -o Dir::Etc::SourceParts="$apt_dir"
      -o Dir::State::Lists="$apt_dir/lists" -o Dir::Cache="$apt_dir/cache")
mkdir -p "$apt_dir/cache/archives/partial"
if ! apt-get "${APTO[@]}" update -q > "$apt_dir/update.log" 2>&1; then
  echo "apt-get update for the source lists failed; using the lists from the last run" >&2
fi

versions=()
for s in "${SOURCES[@]}"; do
  v=$(apt-cache "${APTO[@]}" showsrc "$s" 2>/dev/null | awk '/^Version:/ {print $2}' | sort -V | tail -1)
  [ -n "$v" ] || { echo "no source package $s" >&2; exit 1; }
  versions+=("$s=$v")
done
key=$( { printf '%s\n' "${versions[@]}"; emcc --version | head -1; echo "$CFLAGS_WEB";
         sed -n '/^# --- build steps/,$p' "$0"; } | sha256sum | cut -c1-16)
prefix=$KELBIX_WEB_CACHE/$key
if [ -f "$prefix/.complete" ]; then
  echo "$prefix"
  exit 0
fi

work=$KELBIX_WEB_CACHE/work-$key
rm -rf "$work" "$prefix"
mkdir -p "$work/src" "$work/build" "$work/logs" "$prefix"
echo "Building the WebAssembly libraries into $prefix (${versions[*]})" >&2
( cd "$work/src" && apt-get "${APTO[@]}" source -q --download-only "${versions[@]}" ) > "$work/logs/source.log" 2>&1 \
  || { tail -20 "$work/logs/source.log" >&2; exit 1; }
( cd "$work/src" && for d in *.dsc; do dpkg-source -x "$d" > /dev/null; done ) 2>> "$work/logs/source.log"

# --- build steps
srcdir() { find "$work/src" -maxdepth 1 -mindepth 1 -type d -name "$1-[0-9]*" | head -1; }
CM=(-G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_SHARED_LIBS=OFF -DCMAKE_INSTALL_PREFIX="$prefix"
    -DCMAKE_C_FLAGS_RELEASE="$CFLAGS_WEB" -DCMAKE_FIND_ROOT_PATH="$prefix" -DCMAKE_PREFIX_PATH="$prefix"
    # emcmake's emulator flag is one newer node rejects, which makes every try-run "fail"; and with
    # fetch present, the test programs would load their .wasm through it and fail on a file path.
    "-DCMAKE_CROSSCOMPILING_EMULATOR=$(command -v node);--no-experimental-fetch")
cmk() {  # name source-folder cmake-arguments...
  local name=$1 src=$2; shift 2
  echo "  $name" >&2
  emcmake cmake -S "$src" -B "$work/build/$name" "${CM[@]}" "$@" > "$work/logs/$name.log" 2>&1 \
    && cmake --build "$work/build/$name" -j "$KELBIX_WEB_JOBS" >> "$work/logs/$name.log" 2>&1 \
    && cmake --install "$work/build/$name" >> "$work/logs/$name.log" 2>&1 \
    || { tail -30 "$work/logs/$name.log" >&2; exit 1; }
}

# zlib's CMake build wants a file the Debian tarball leaves out; its configure script works.
echo "  zlib" >&2
cp -a "$(srcdir zlib)" "$work/build/zlib"
( cd "$work/build/zlib" && CFLAGS="$CFLAGS_WEB" emconfigure ./configure --static --prefix="$prefix" \
  && emmake make -j "$KELBIX_WEB_JOBS" libz.a && emmake make install ) > "$work/logs/zlib.log" 2>&1 \
  || { tail -30 "$work/logs/zlib.log" >&2; exit 1; }
cmk libzip "$(srcdir libzip)" -DENABLE_COMMONCRYPTO=OFF -DENABLE_GNUTLS=OFF -DENABLE_MBEDTLS=OFF \
  -DENABLE_OPENSSL=OFF -DENABLE_WINDOWS_CRYPTO=OFF -DENABLE_BZIP2=OFF -DENABLE_LZMA=OFF -DENABLE_ZSTD=OFF \
  -DBUILD_TOOLS=OFF -DBUILD_REGRESS=OFF -DBUILD_EXAMPLES=OFF -DBUILD_DOC=OFF
cmk freetype "$(srcdir freetype)" -DFT_REQUIRE_ZLIB=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON \
  -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON
# No threads: those need every library built with -pthread and cross-origin isolation headers.
cmk sdl2 "$(srcdir libsdl2)" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL_PTHREADS=OFF -DSDL_THREADS=OFF
cmk sdl2_ttf "$(srcdir libsdl2-ttf)" -DSDL2TTF_VENDORED=OFF -DSDL2TTF_HARFBUZZ=OFF -DSDL2TTF_SAMPLES=OFF
cmk libwebp "$(srcdir libwebp)" -DWEBP_ENABLE_SIMD=OFF -DWEBP_USE_THREAD=OFF -DWEBP_BUILD_ANIM_UTILS=OFF \
  -DWEBP_BUILD_CWEBP=OFF -DWEBP_BUILD_DWEBP=OFF -DWEBP_BUILD_GIF2WEBP=OFF -DWEBP_BUILD_IMG2WEBP=OFF \
  -DWEBP_BUILD_VWEBP=OFF -DWEBP_BUILD_WEBPINFO=OFF -DWEBP_BUILD_LIBWEBPMUX=OFF -DWEBP_BUILD_WEBPMUX=OFF \
  -DWEBP_BUILD_EXTRAS=OFF
# stb_image for PNG and JPEG, built-in BMP and SVG, libwebp for WebP; everything linked in statically.
cmk sdl2_image "$(srcdir libsdl2-image)" -DSDL2IMAGE_VENDORED=OFF -DSDL2IMAGE_DEPS_SHARED=OFF \
  -DSDL2IMAGE_SAMPLES=OFF -DSDL2IMAGE_TESTS=OFF -DSDL2IMAGE_BACKEND_STB=ON -DSDL2IMAGE_PNG=ON \
  -DSDL2IMAGE_JPG=ON -DSDL2IMAGE_BMP=ON -DSDL2IMAGE_SVG=ON -DSDL2IMAGE_WEBP=ON -DSDL2IMAGE_TIF=OFF \
  -DSDL2IMAGE_AVIF=OFF -DSDL2IMAGE_JXL=OFF
printf '%s\n' "${versions[@]}" > "$prefix/VERSIONS"
touch "$prefix/.complete"
rm -rf "$work"
echo "$prefix"
