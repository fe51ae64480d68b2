#!/usr/bin/env bash
# Prints what scripts/run.sh costs before the program's window on a tree
# where nothing changed since the last start: the time of `run.sh --prepare`
# (the package and configure stamps, the build check, then the program
# itself finding and setting up the data folder without a window; about
# half of that is the program's own loading). The first run brings
# everything up to date and is not counted.
#
#   measure-start.sh [RUNS]     (default 5)
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
runs="${1:-5}"

bash "$root/scripts/run.sh" --prepare >/dev/null
times=()
for ((i = 0; i < runs; i++)); do
  start=$(date +%s%N)
  bash "$root/scripts/run.sh" --prepare >/dev/null
  end=$(date +%s%N)
  times+=($(((end - start) / 1000000)))
done
sorted=($(printf '%s\n' "${times[@]}" | sort -n))
echo "run.sh overhead on an unchanged tree, $runs runs (ms): ${times[*]}"
echo "median: ${sorted[$((runs / 2))]} ms"
