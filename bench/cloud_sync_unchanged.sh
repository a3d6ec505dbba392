#!/usr/bin/env bash
# A synchronisation pass over FILES unchanged files (1000 by default): one
# listing, nothing sent. Seeds the area with a first pass, then times RUNS
# further passes of kaleno-cli cloud-sync against kaleno-cli cloud-serve on
# 127.0.0.1 (the process's whole run: start, scan, listing, known-files list)
# and prints each figure and the median.
#   usage: bench/cloud_sync_unchanged.sh [KALENO-CLI]
set -eu
source "$(dirname "$0")/../tests/cli/cloud_service.sh"
cli=${1:-build/src/app/kaleno-cli}
files=${FILES:-1000}
runs=${RUNS:-5}
[ -x "$cli" ] || { echo "no program at $cli (build the target kaleno-cli first)" >&2; exit 2; }
work=$(mktemp -d)
server_pid=
trap '[ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null; rm -rf "$work"' EXIT
export QT_QPA_PLATFORM=offscreen KALENO_DATA_DIR=$work/kdata KALENO_CONFIG_DIR=$work/kconfig
code=benchbenchbenchbenchbench01
mkdir -p "$work/store/data/$code/file" "$work/data/Images"
printf '%s' "$code" >"$work/code"
make_test_ca "$work"
for i in $(seq "$files"); do head -c 2048 /dev/urandom >"$work/data/Images/p$i.png"; done

start_cloud_serve "$cli" "$work/store" "$work" || true
[ -n "$base" ] || { echo "cloud-serve did not start" >&2; exit 1; }
pass() { "$cli" cloud-sync --server "$base" --code-file "$work/code" --ca "$work/ca.crt" \
  --data "$work/data" --pause 0; }
t0=$(date +%s%N)
sent=$(pass | grep -c '^Odesláno: ' || true)
t1=$(date +%s%N)
echo "first pass: $sent files sent in $(( (t1 - t0) / 1000000 )) ms"
figures=()
for i in $(seq "$runs"); do
  t0=$(date +%s%N)
  out=$(pass)
  t1=$(date +%s%N)
  ms=$(( (t1 - t0) / 1000000 ))
  echo "run $i: $ms ms ($(echo "$out" | tail -1))"
  figures+=("$ms")
done
median=$(printf '%s\n' "${figures[@]}" | sort -n | sed -n "$(( (runs + 1) / 2 ))p")
echo "median: $median ms for a pass over $files unchanged files"
