#!/usr/bin/env bash
# Runs every fuzz target of a build folder for a number of seconds on its seeds.
#   scripts/run-fuzzers.sh BUILD_DIR SECONDS
# The corpus grows in BUILD_DIR/corpus/<target>; a finding is written to
# BUILD_DIR/fuzz-findings/<target>/ and its path printed, and the run fails.
set -euo pipefail
build=${1:?build folder}
seconds=${2:-60}
cd "$(dirname "$0")/.."
shopt -s nullglob
targets=("$build"/fuzz/*_fuzz)
if [ ${#targets[@]} -eq 0 ]; then
  echo "no fuzz targets in $build/fuzz" >&2
  exit 1
fi
status=0
for f in "${targets[@]}"; do
  name=$(basename "$f")
  corpus="$build/corpus/$name"
  findings="$build/fuzz-findings/$name/"
  mkdir -p "$corpus" "$findings"
  seeds=()
  [ -d "fuzz/seeds/$name" ] && seeds=("fuzz/seeds/$name")
  echo "== $name for $seconds s"
  if ! ASAN_OPTIONS=detect_leaks=0:${ASAN_OPTIONS:-} "$f" -max_total_time="$seconds" -max_len=65536 \
      -artifact_prefix="$findings" -print_final_stats=1 "$corpus" "${seeds[@]}"; then
    echo "FUZZ FINDING in $name; reproducer(s):" >&2
    ls -1 "$findings"* >&2 || true
    echo "reproduce with: $f <reproducer>" >&2
    status=1
  fi
done
exit $status
