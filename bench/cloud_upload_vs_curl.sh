#!/usr/bin/env bash
# FILES new pictures of SIZE bytes (100 of 300 KB by default) uploaded by one
# kaleno-cli cloud-sync pass against kaleno-cli cloud-serve on 127.0.0.1, and
# the same files uploaded to the same service by curl (one curl process, one
# multipart write per file, the connection kept between them). Prints the
# time and the throughput of both; the pass sends each picture as its stored
# text (header lines and Base64 of the compressed bytes), so it moves about a
# third more bytes than curl, which sends the raw files.
#   usage: bench/cloud_upload_vs_curl.sh [KALENO-CLI]
set -eu
source "$(dirname "$0")/../tests/cli/cloud_service.sh"
cli=${1:-build/src/app/kaleno-cli}
files=${FILES:-100}
size=${SIZE:-307200}
[ -x "$cli" ] || { echo "no program at $cli (build the target kaleno-cli first)" >&2; exit 2; }
command -v curl >/dev/null || { echo "curl is missing" >&2; exit 2; }
work=$(mktemp -d)
server_pid=
trap '[ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null; rm -rf "$work"' EXIT
export QT_QPA_PLATFORM=offscreen KALENO_DATA_DIR=$work/kdata KALENO_CONFIG_DIR=$work/kconfig
code=benchbenchbenchbenchbench01
curlcode=curlcurlcurlcurlcurlcurl01
mkdir -p "$work/store/data/$code/file" "$work/store/data/$curlcode/file" "$work/data/Images"
printf '%s' "$code" >"$work/code"
make_test_ca "$work"
# Pictures do not compress, like random bytes.
for i in $(seq "$files"); do head -c "$size" /dev/urandom >"$work/data/Images/p$i.jpg"; done

start_cloud_serve "$cli" "$work/store" "$work" || true
[ -n "$base" ] || { echo "cloud-serve did not start" >&2; exit 1; }

rate() { awk -v b="$1" -v ms="$2" 'BEGIN { printf "%.1f MB/s", (ms > 0 ? b / 1048576 / (ms / 1000) : 0) }'; }

t0=$(date +%s%N)
sent=$("$cli" cloud-sync --server "$base" --code-file "$work/code" --ca "$work/ca.crt" \
  --data "$work/data" --pause 0 | grep -c '^Odesláno: ' || true)
t1=$(date +%s%N)
ms=$(( (t1 - t0) / 1000000 ))
bytes=$(cat "$work/store/data/$code/file/"* | wc -c)
echo "kaleno-cli cloud-sync: $sent files, $bytes bytes stored, $ms ms, $(rate "$bytes" "$ms")"

args=()
for i in $(seq "$files"); do
  [ "$i" -gt 1 ] && args+=(--next)
  args+=(-s -o /dev/null --cacert "$work/ca.crt" -F "filename=data/$curlcode/file/p$i.jpg"
    -F "content=<$work/data/Images/p$i.jpg" "${base}write.php")
done
t0=$(date +%s%N)
curl "${args[@]}"
t1=$(date +%s%N)
ms=$(( (t1 - t0) / 1000000 ))
stored=$(ls "$work/store/data/$curlcode/file" | wc -l)
bytes=$(cat "$work/store/data/$curlcode/file/"* | wc -c)
echo "curl (one process, --next): $stored files, $bytes bytes stored, $ms ms, $(rate "$bytes" "$ms")"
