#!/usr/bin/env bash
# Builds Lotscope in Release and runs every benchmark, each followed by the
# target its figures are held to. Arguments are passed to every benchmark
# (for example --benchmark_filter=...). The start-up benchmark needs a
# display: it starts its own Xvfb where it needs one.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
bash "$root/scripts/setup.sh"

build="$root/build/release"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
      -DLOTSCOPE_TESTS=OFF -DLOTSCOPE_BENCH=ON >/dev/null
cmake --build "$build" -j "$(nproc)"

# What each benchmark is held to; a benchmark not named here prints none.
declare -A target=(
  [bench_capture]="picture seen -> sheet shown with the lot: at most 150 ms"
  [bench_grid]="fill and each sort of 100,000 rows well under a second; the grid file round trip in proportion"
  [bench_list]="list of 100,000 (query, fill, both sorts): ratio to sqlite3 -batch at most 1.0; the whole opening at most 1.5"
  [bench_listprint]="100,000 rows cost about ten times 10,000 (time grows in proportion)"
  [bench_lotparse]="a 1 MiB page, hard pages included, in time linear in its size"
  [bench_print]="preview and PDF of the customer copy each at most 100 ms"
  [bench_save]="100,000 estimates at most twice 1,000; the picture adds at most 15 ms to a save; PrintDataFile synced:1 minus synced:0 is what the synced writes add to the print data"
  [bench_sheet]="open at most 20 ms (median); last/first 100 at most 1.2; memory growth 100th->1,000th under 1 MB"
  [bench_startup]="start at most 4.0 x the bare dialog in time and 4.6 x in peak memory"
  [bench_strremove]="100,000 removals from 1 MiB in linear time"
  [bench_zqdb]="each job at 100,000 estimates at most twice its time at 1,000"
)

export QTWEBENGINE_CHROMIUM_FLAGS="${QTWEBENGINE_CHROMIUM_FLAGS:---no-sandbox}"
# Benchmarks draw offscreen unless told otherwise; the start-up benchmark
# chooses its own display for the programs it starts.
export QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}"
status=0
for exe in "$build"/bench_*; do
  [ -x "$exe" ] || continue
  name="$(basename "$exe")"
  echo "=== $name"
  if ! (cd "$build" && "$exe" "$@"); then
    echo "bench: $name failed" >&2
    status=1
  fi
  echo "target: ${target[$name]:-(none)}"
  echo
done
exit "$status"
