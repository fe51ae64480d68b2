#!/usr/bin/env bash
# Builds Lotscope with its tests and benchmarks (Debug, warnings as errors)
# and runs every test headless.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
bash "$root/scripts/setup.sh"

build="$root/build/debug"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DLOTSCOPE_WERROR=ON
cmake --build "$build" -j "$(nproc)"

# The project builds with any CMake generator: a fresh tree configured with
# CMake's default one runs every layer check (those targets only, no second
# build of the code).
makebuild="$root/build/default-generator"
rm -rf "$makebuild"
env -u CMAKE_GENERATOR cmake -S "$root" -B "$makebuild" -DCMAKE_BUILD_TYPE=Debug > /dev/null
layer_targets=$(cmake --build "$makebuild" --target help | sed -n 's/^\.\.\. \([A-Za-z0-9_]*_layers\)$/\1/p')
if [ -z "$layer_targets" ]; then
  echo "test: the default generator's tree lists no layer checks" >&2
  exit 1
fi
for t in $layer_targets; do
  cmake --build "$makebuild" --target "$t" > /dev/null
done

# The lot-page fuzz target (clang, libFuzzer with AddressSanitizer and
# UndefinedBehaviorSanitizer, built from the libraries it links) runs for
# FUZZ_SECONDS (60 by default) on a copy of its seed corpus with the tests'
# sample lot page added; a crash, leak or undefined behaviour fails the run.
fuzz_seconds="${FUZZ_SECONDS:-60}"
fuzzbuild="$root/build/fuzz"
# A tree configured from fuzz/ alone, as it once was, is made anew.
if [ -f "$fuzzbuild/CMakeCache.txt" ] && ! grep -qx "CMAKE_HOME_DIRECTORY:INTERNAL=$root" "$fuzzbuild/CMakeCache.txt"; then
  rm -rf "$fuzzbuild"
fi
CC=clang CXX=clang++ cmake -S "$root" -B "$fuzzbuild" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
      -DLOTSCOPE_FUZZ=ON -DLOTSCOPE_TESTS=OFF -DLOTSCOPE_BENCH=OFF
cmake --build "$fuzzbuild" -j "$(nproc)" --target fuzz_lotparse
rm -rf "$fuzzbuild/corpus"
cp -r "$root/fuzz/corpus" "$fuzzbuild/corpus"
cp "$root/tests/fixtures/lotpages/lot_page.html" "$fuzzbuild/corpus/"
# Its progress lines go to a log; the log is shown when the run fails.
if ! (cd "$fuzzbuild" && ./fuzz/fuzz_lotparse -max_total_time="$fuzz_seconds" -rss_limit_mb=2048 -timeout=25 \
        -print_final_stats=1 corpus > fuzz.log 2>&1); then
  tail -n 80 "$fuzzbuild/fuzz.log"
  echo "fuzz: the lot-page fuzz target failed (log: $fuzzbuild/fuzz.log)" >&2
  exit 1
fi
grep -E '^(Done|stat::number_of_executed_units)' "$fuzzbuild/fuzz.log" || true

export QT_QPA_PLATFORM=offscreen
export QTWEBENGINE_CHROMIUM_FLAGS=--no-sandbox
cd "$build"
ctest --output-on-failure -j "$(nproc)"
