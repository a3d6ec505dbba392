#!/usr/bin/env bash
# Times `kaleno-cli batch` over 100 notices to PDF with one process and with
# two, each run three times; prints the median wall time of each and the
# speed-up.
#   bench/batch_notices.sh [build/src/app/kaleno-cli]
set -euo pipefail
cli=$(realpath "${1:-build/src/app/kaleno-cli}")
root=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export KALENO_DATA_DIR="$work/data" KALENO_CONFIG_DIR="$work/config" QT_QPA_PLATFORM=offscreen

{
  echo "UDAJE.TITUL;UDAJE.JMENO;UDAJE.NAROZENI;UDAJE.UMRTI;POHREB.DATUM;POHREB.CAS"
  for i in $(seq 1 100); do
    echo "pan;Bohumil Hrabánek $i;$(( i % 28 + 1 )).4.1938;$(( i % 28 + 1 )).11.2026;$(( i % 20 + 5 )).12.2026;13:30"
  done
} >"$work/list.csv"

median() { sort -n | awk '{ a[NR] = $1 } END { print a[int((NR + 1) / 2)] }'; }

run() { # jobs -> median seconds
  for r in 1 2 3; do
    rm -rf "$work/out"
    start=$(date +%s.%N)
    "$cli" batch "$root/data/Vzory/vzor01.kaleno" --values "$work/list.csv" --out "$work/out" \
      --jobs "$1" >/dev/null
    end=$(date +%s.%N)
    [ "$(ls "$work/out" | wc -l)" -eq 100 ] || { echo "batch made $(ls "$work/out" | wc -l) notices" >&2; exit 1; }
    echo "$end - $start" | bc
  done | median
}

one=$(run 1)
two=$(run 2)
echo "100 notices to PDF, --jobs 1: ${one} s"
echo "100 notices to PDF, --jobs 2: ${two} s"
echo "speed-up: $(echo "scale=2; $one / $two" | bc)x"
