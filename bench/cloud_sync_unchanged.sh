#!/usr/bin/env bash
# A synchronisation pass over FILES unchanged files (1000 by default): one
# listing, nothing sent. Seeds the area with a first pass, then times RUNS
# further passes of kaleno-cli cloud-sync against kaleno-cli cloud-serve on
# 127.0.0.1 (the process's whole run: start, scan, listing, known-files list)
# and prints each figure and the median.
#   usage: bench/cloud_sync_unchanged.sh [KALENO-CLI]
set -eu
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
(cd "$work" &&
  openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -subj /CN=ca \
    -days 2 -keyout ca.key -out ca.crt &&
  openssl req -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -subj /CN=s \
    -keyout s.key -out s.csr &&
  echo "subjectAltName=IP:127.0.0.1" >s.ext &&
  openssl x509 -req -in s.csr -CA ca.crt -CAkey ca.key -CAcreateserial -days 2 \
    -extfile s.ext -out s.crt) >/dev/null 2>&1
for i in $(seq "$files"); do head -c 2048 /dev/urandom >"$work/data/Images/p$i.png"; done

"$cli" cloud-serve --root "$work/store" --listen 127.0.0.1:0 --cert "$work/s.crt" \
  --key "$work/s.key" >"$work/serve.out" 2>&1 &
server_pid=$!
base=
for _ in $(seq 1 300); do
  base=$(sed -n 's/^Úložiště: \(https:.*\)$/\1/p' "$work/serve.out")
  [ -n "$base" ] && break
  sleep 0.1
done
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
