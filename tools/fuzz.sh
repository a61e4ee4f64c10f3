#!/usr/bin/env bash
# Builds the libFuzzer targets of fuzz/ with clang, AddressSanitizer and UBSan in build-fuzz/, then
# runs each for FUZZ_SECONDS (30 by default) from its seed corpus. Fails on any crash, sanitizer
# report, time-out or memory blow-up; what tripped a target is kept in build-fuzz/artifacts/<target>/.
#   tools/fuzz.sh              build and run every target
#   tools/fuzz.sh build        build only
#   tools/fuzz.sh TARGET...    build, then run the named targets
# BUILD_DIR, FUZZ_SECONDS and FUZZ_JOBS (build jobs) may be set.
set -euo pipefail
cd "$(dirname "$0")/.."

bash tools/install-deps.sh
# clang with libFuzzer's runtime, under Debian 12's names.
bash tools/install-packages.sh clang libclang-rt-dev

build=${BUILD_DIR:-build-fuzz}
seconds=${FUZZ_SECONDS:-30}
jobs=${FUZZ_JOBS:-$(nproc 2>/dev/null || echo 2)}
TARGETS=(progress_file_fuzz service_answer_fuzz pack_archive_fuzz image_decoder_fuzz devserver_routes_fuzz
  driver_command_fuzz)

CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DKELBIX_FUZZ=ON -DKELBIX_BUILD_TESTS=OFF \
  -DKELBIX_BUILD_BENCH=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$build" -j "$jobs" --target fuzz_targets
[ "${1:-}" = build ] && exit 0
[ $# -gt 0 ] && TARGETS=("$@")

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$PWD/fuzz/lsan.supp:print_suppressions=0}
failed=()
for t in "${TARGETS[@]}"; do
  # New inputs go to the build's corpus; the committed seeds are only read.
  corpus="$build/corpus/$t"
  artifacts="$build/artifacts/$t"
  mkdir -p "$corpus" "$artifacts"
  # The system's SDL libraries have no frame pointers: only the slow unwinder sees through them
  # to the frames the leak suppressions name.
  asan=$ASAN_OPTIONS
  [ "$t" = image_decoder_fuzz ] && asan+=":fast_unwind_on_malloc=0"
  # Inputs that once tripped a target are replayed first: each must now run clean.
  regressions=(fuzz/regressions/"$t"/*)
  if [ -e "${regressions[0]}" ]; then
    echo "== $t: ${#regressions[@]} earlier findings"
    if ! ASAN_OPTIONS=$asan "$build/fuzz/$t" -timeout=10 -rss_limit_mb=2048 "${regressions[@]}"; then
      failed+=("$t")
      continue
    fi
  fi
  echo "== $t (${seconds}s)"
  if ! ASAN_OPTIONS=$asan "$build/fuzz/$t" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
      -artifact_prefix="$artifacts/" "$corpus" "fuzz/corpus/$t"; then
    failed+=("$t")
  fi
done
if [ ${#failed[@]} -gt 0 ]; then
  echo "fuzz targets that failed: ${failed[*]} (inputs in $build/artifacts/)" >&2
  exit 1
fi
