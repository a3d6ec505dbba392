#!/usr/bin/env bash
# Start-up time of the desktop program: from the start of the process until
# the editor has painted the first notice. Runs the program RUNS times (5 by
# default) on a fresh data folder under a virtual display (offscreen when no
# xvfb-run), and prints each figure and the median.
#   usage: bench/startup_time.sh [PROGRAM]
set -eu
prog=${1:-build/src/app/kaleno/kaleno}
runs=${RUNS:-5}
[ -x "$prog" ] || { echo "no program at $prog (build the target kaleno first)" >&2; exit 2; }
work=$(mktemp -d); trap 'rm -rf "$work"' EXIT
export KALENO_DATA_DIR=$work/data KALENO_CONFIG_DIR=$work/config KALENO_STARTUP_PROBE=1
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
# The first run installs the bundled content; it is reported but not counted.
first=$("$prog" 2>&1 >/dev/null | sed -n 's/^first-notice-painted-ms //p')
echo "first run (installs the content): ${first:-?} ms"
figures=()
for i in $(seq "$runs"); do
  t0=$(date +%s%N)
  ms=$("$prog" 2>&1 >/dev/null | sed -n 's/^first-notice-painted-ms //p')
  t1=$(date +%s%N)
  echo "run $i: first notice painted after ${ms:-?} ms (process ran $(( (t1 - t0) / 1000000 )) ms)"
  figures+=("${ms:-999999}")
done
median=$(printf '%s\n' "${figures[@]}" | sort -n | sed -n "$(( (runs + 1) / 2 ))p")
echo "median: $median ms until the first notice is painted"
