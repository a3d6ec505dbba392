#!/usr/bin/env bash
# Load test of the preview web server against nginx serving the same JPEG from
# the same folder: /preview (from memory) and the static file, with 16 and 64
# keep-alive connections, each run bounded in time. Traffic goes to 127.0.0.1 only.
#
# usage: bench/bench_web.sh [KALENO_CLI] [SECONDS]
#   KALENO_CLI defaults to build-bench/src/app/kaleno-cli, then build/src/app/kaleno-cli.
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
cli=${1:-}
if [ -z "$cli" ]; then
  for c in "$here/build-bench/src/app/kaleno-cli" "$here/build/src/app/kaleno-cli"; do
    [ -x "$c" ] && cli=$c && break
  done
fi
seconds=${2:-10}
[ -x "${cli:-}" ] || { echo "bench_web: kaleno-cli not found; build it first" >&2; exit 1; }
for tool in wrk nginx python3; do
  command -v "$tool" >/dev/null || { echo "bench_web: $tool is missing (scripts/setup-deps.sh)" >&2; exit 1; }
done

work=$(mktemp -d)
kaleno_pid= nginx_pid=
cleanup() {
  [ -n "$kaleno_pid" ] && kill "$kaleno_pid" 2>/dev/null && wait "$kaleno_pid" 2>/dev/null
  [ -n "$nginx_pid" ] && kill "$nginx_pid" 2>/dev/null && wait "$nginx_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
mkdir -p "$work/web" "$work/nginx/logs" "$work/data"
chmod 755 "$work" "$work/web" # nginx's workers run as another user
export KALENO_DATA_DIR="$work/data" QT_QPA_PLATFORM=offscreen

free_port() { python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])'; }

# The server renders the sample notice as its preview, which also leaves
# Preview.jpg in the web folder for the static runs and for nginx.
cat >"$work/webserver.ini" <<INI
[Server]
max-connections=128
[Content-Type]
jpg=image/jpeg
INI
"$cli" serve --config "$work/webserver.ini" --root "$work/web" --http 0 \
  --document "$here/data/Vzory/vzor01.kaleno" >"$work/kaleno.out" 2>"$work/kaleno.err" &
kaleno_pid=$!
for _ in $(seq 1 300); do
  grep -q "HTTP naslouchá na portu" "$work/kaleno.out" 2>/dev/null && break
  kill -0 "$kaleno_pid" 2>/dev/null || { cat "$work/kaleno.err" >&2; exit 1; }
  sleep 0.1
done
kaleno_port=$(sed -n 's/^HTTP naslouchá na portu \([0-9]*\)\.$/\1/p' "$work/kaleno.out" | head -1)
[ -n "$kaleno_port" ] || { echo "bench_web: the server did not start" >&2; exit 1; }

nginx_port=$(free_port)
cat >"$work/nginx/nginx.conf" <<CONF
worker_processes auto;
pid $work/nginx/nginx.pid;
error_log $work/nginx/logs/error.log;
events { worker_connections 1024; }
http {
  access_log off;
  sendfile on;
  tcp_nopush on;
  keepalive_timeout 30;
  keepalive_requests 1000000;
  client_body_temp_path $work/nginx/body;
  proxy_temp_path $work/nginx/proxy;
  fastcgi_temp_path $work/nginx/fastcgi;
  uwsgi_temp_path $work/nginx/uwsgi;
  scgi_temp_path $work/nginx/scgi;
  types { image/jpeg jpg; }
  server {
    listen 127.0.0.1:$nginx_port;
    root $work/web;
  }
}
CONF
nginx -p "$work/nginx" -c "$work/nginx/nginx.conf" -g 'daemon off;' 2>"$work/nginx.err" &
nginx_pid=$!
for _ in $(seq 1 50); do
  curl -sf -o /dev/null "http://127.0.0.1:$nginx_port/Preview.jpg" && break
  sleep 0.1
done

size=$(stat -c %s "$work/web/Preview.jpg")
for url in "http://127.0.0.1:$kaleno_port/preview" "http://127.0.0.1:$kaleno_port/Preview.jpg" \
  "http://127.0.0.1:$nginx_port/Preview.jpg"; do
  cmp -s <(curl -sf "$url") "$work/web/Preview.jpg" ||
    { echo "bench_web: $url does not serve Preview.jpg" >&2; exit 1; }
done
echo "JPEG of $size bytes; kaleno on :$kaleno_port, nginx on :$nginx_port; ${seconds}s per run"
echo "load average before: $(cut -d' ' -f1-3 /proc/loadavg)"

# run NAME URL CONNECTIONS -> "rps p50 p90 p99"
run() {
  local out
  out=$(timeout $((seconds + 20)) wrk -t2 -c"$3" -d"${seconds}s" --timeout 5s --latency "$2")
  local rps p50 p90 p99 errors
  rps=$(awk '/^Requests\/sec:/ {print $2}' <<<"$out")
  p50=$(awk '$1 == "50%" {print $2}' <<<"$out")
  p90=$(awk '$1 == "90%" {print $2}' <<<"$out")
  p99=$(awk '$1 == "99%" {print $2}' <<<"$out")
  errors=$(grep -E 'Socket errors|Non-2xx' <<<"$out" | tr -s ' ' | paste -sd';' || true)
  printf '%-8s %-24s c=%-3s %10s req/s  p50 %-8s p90 %-8s p99 %-8s %s\n' \
    "$1" "${2#http://127.0.0.1:*/}" "$3" "$rps" "$p50" "$p90" "$p99" "$errors" >&2
  echo "$rps"
}

ratio() { python3 -c "print(f'{float($1)/float($2):.2f}')"; }

for c in ${BENCH_WEB_CONNECTIONS:-16 64}; do
  n=$(run nginx "http://127.0.0.1:$nginx_port/Preview.jpg" "$c")
  p=$(run kaleno "http://127.0.0.1:$kaleno_port/preview" "$c")
  f=$(run kaleno "http://127.0.0.1:$kaleno_port/Preview.jpg" "$c")
  echo "c=$c: /preview $(ratio "$p" "$n")x nginx (goal 0.8), static file $(ratio "$f" "$n")x nginx (goal 0.6)"
done
echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
