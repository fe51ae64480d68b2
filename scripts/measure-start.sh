#!/usr/bin/env bash
# Prints what scripts/run.sh adds to the program's own start on a tree where
# nothing changed since the last start: the time of `run.sh --prepare`
# (packages, configure, build check, data folder and databases), which does
# all that run.sh does before it starts the program. The first run brings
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
