#!/usr/bin/env bash
# Runs every fuzz target of a build folder for a number of seconds on its seeds,
# as many at once as there are cores.
#   scripts/run-fuzzers.sh BUILD_DIR SECONDS
# The corpus grows in BUILD_DIR/corpus/<target>; a finding is written to
# BUILD_DIR/fuzz-findings/<target>/, its path printed, and the run fails.
set -euo pipefail
build=${1:?build folder}
seconds=${2:-60}
jobs=${JOBS:-$(nproc)}
cd "$(dirname "$0")/.."
shopt -s nullglob
targets=("$build"/fuzz/*_fuzz)
if [ ${#targets[@]} -eq 0 ]; then
  echo "no fuzz targets in $build/fuzz" >&2
  exit 1
fi

run_one() {
  local f=$1 name corpus findings seeds=()
  name=$(basename "$f")
  corpus="$build/corpus/$name"
  findings="$build/fuzz-findings/$name/"
  mkdir -p "$corpus" "$findings"
  [ -d "fuzz/seeds/$name" ] && seeds=("fuzz/seeds/$name")
  if ASAN_OPTIONS=detect_leaks=0:${ASAN_OPTIONS:-} \
      UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1:${UBSAN_OPTIONS:-} \
      "$f" -max_total_time="$seconds" -max_len=65536 -artifact_prefix="$findings" \
      -print_final_stats=1 "$corpus" "${seeds[@]}" >"$build/fuzz-findings/$name.log" 2>&1; then
    echo "== $name: $(grep -m1 -o 'stat::number_of_executed_units: *[0-9]*' \
      "$build/fuzz-findings/$name.log" | grep -o '[0-9]*$') runs in $seconds s, nothing found"
    return 0
  fi
  {
    echo "FUZZ FINDING in $name; its output:"
    tail -n 60 "$build/fuzz-findings/$name.log"
    echo "reproducer(s):"
    ls -1 "$findings"*
    echo "reproduce with: $f <reproducer>"
  } >&2
  return 1
}

# Each run leaves its exit status in a file: a finding is never lost to the
# order in which the runs end.
rm -f "$build"/fuzz-findings/*.status
for f in "${targets[@]}"; do
  while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do wait -n || true; done
  name=$(basename "$f")
  mkdir -p "$build/fuzz-findings"
  (if run_one "$f"; then s=0; else s=1; fi; echo $s >"$build/fuzz-findings/$name.status") &
done
wait
status=0
for f in "${targets[@]}"; do
  [ "$(cat "$build/fuzz-findings/$(basename "$f").status" 2>/dev/null)" = 0 ] || status=1
done
exit $status
