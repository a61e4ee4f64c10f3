# Sourced by the browser-build scripts: the compiler's environment on Debian.
# Debian's emcc runs "python3" from PATH; use Debian's own.
export EMSDK_PYTHON=/usr/bin/python3
# emcc's JS optimizer needs Debian's acorn, which a node not built by Debian does not search for.
export NODE_PATH=/usr/share/nodejs
# Where the libraries built for WebAssembly are kept, outside any clone.
KELBIX_WEB_CACHE=${KELBIX_WEB_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/kelbix-web}
# Parallel compile jobs: the machine is often shared.
KELBIX_WEB_JOBS=${KELBIX_WEB_JOBS:-$(( $(nproc 2>/dev/null || echo 2) < 6 ? $(nproc 2>/dev/null || echo 2) : 6 ))}
