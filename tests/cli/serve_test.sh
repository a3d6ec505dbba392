#!/usr/bin/env bash
# kaleno-cli serve: arguments, the listener line, the preview picture, a clean
# stop on SIGTERM and SIGINT, and a headless Chromium watching /kaleno that
# sees the picture change when the document changes.
source "$(dirname "$0")/lib.sh"

doc_a="$KALENO_SOURCE_DIR/data/Vzory/vzor01.kaleno"
mkdir -p "$work/web"

expect_exit 2 "$cli" serve --bogus
expect_exit 1 "$cli" serve --root "$work/missing" --http 0
expect_exit 1 "$cli" serve --root "$work/web" --http 80x
expect_exit 1 "$cli" serve --root "$work/web" --http 0 --document "$work/missing.kaleno"

server_pid=
# start_server ARGS...: runs serve in the background and sets $port.
start_server() {
  "$cli" serve --root "$work/web" --http 0 "$@" >"$work/serve.out" 2>"$work/serve.err" &
  server_pid=$!
  port=
  for _ in $(seq 1 300); do
    port=$(sed -n 's/^HTTP naslouchá na portu \([0-9]*\)\.$/\1/p' "$work/serve.out")
    [ -n "$port" ] && return 0
    kill -0 "$server_pid" 2>/dev/null || break
    sleep 0.1
  done
  fail "serve did not start: $(cat "$work/serve.err")"
  return 1
}
# stop_server SIGNAL: the server must end by itself, exit 0 and say so.
stop_server() {
  kill -"$1" "$server_pid"
  local waited=0
  while kill -0 "$server_pid" 2>/dev/null && [ $waited -lt 50 ]; do sleep 0.1; waited=$((waited + 1)); done
  if kill -0 "$server_pid" 2>/dev/null; then
    fail "serve did not stop on SIG$1"
    kill -KILL "$server_pid"
  fi
  wait "$server_pid"
  expect_eq "$?" "0" "exit status after SIG$1"
  grep -q "^HTTP server ukončen.$" "$work/serve.out" || fail "no end line after SIG$1"
}

cp "$doc_a" "$work/notice.kaleno"
if start_server --document "$work/notice.kaleno"; then
  expect_eq "$(head -c 3 "$work/web/Preview.jpg" | od -An -tx1 | tr -d ' ')" "ffd8ff" "Preview.jpg"
  curl -s -o "$work/preview.jpg" -D "$work/headers" "http://127.0.0.1:$port/preview"
  cmp -s "$work/preview.jpg" "$work/web/Preview.jpg" || fail "/preview is not Preview.jpg"
  grep -q "^Content-type: image/jpeg" "$work/headers" || fail "/preview content type"
  curl -s "http://127.0.0.1:$port/kaleno" | grep -q '<img src="preview" id="loader"' || fail "/kaleno page"
  expect_eq "$(curl -s --path-as-is -o /dev/null -w '%{http_code}' "http://127.0.0.1:$port/../../etc/passwd")" "404" "traversal"

  if ! command -v chromium >/dev/null; then
    echo "serve_test: chromium is not installed, the browser check is skipped"
  else
    # The same notice with a thick red frame and red text.
    sed 's/Color="4278190080"/Color="4294901760"/g; s/OutSize="-3"/OutSize="-40"/' "$doc_a" >"$work/notice_b.kaleno"
    mkdir -p "$work/chromium"
    # Drives Chromium over its debugging pipe: waits until /kaleno shows a
    # picture, runs the swap command, then waits until the shown picture changes.
    timeout 60 python3 - "$port" "$work/chromium" "cp '$work/notice_b.kaleno' '$work/notice.kaleno'" <<'PY' || fail "the browser did not show the new preview"
import json, os, subprocess, sys, time

port, profile, swap = sys.argv[1], sys.argv[2], sys.argv[3]
to_browser_r, to_browser_w = os.pipe()
from_browser_r, from_browser_w = os.pipe()

def pipes():
    # The browser reads commands from fd 3 and writes answers to fd 4.
    read_end, write_end = os.dup(to_browser_r), os.dup(from_browser_w)
    os.dup2(read_end, 3)
    os.dup2(write_end, 4)
    os.set_inheritable(3, True)
    os.set_inheritable(4, True)

browser = subprocess.Popen(
    ["chromium", "--headless", "--no-sandbox", "--disable-gpu", "--disable-quic", "--no-first-run",
     "--disable-background-networking", "--disable-component-update", "--disable-sync",
     "--user-data-dir=" + profile, "--window-size=500,700", "--remote-debugging-pipe",
     "about:blank"],
    preexec_fn=pipes, close_fds=False, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
os.close(to_browser_r)
os.close(from_browser_w)
buffer = b""
next_id = 0

def call(method, params=None, session=None):
    global buffer, next_id
    next_id += 1
    message = {"id": next_id, "method": method, "params": params or {}}
    if session:
        message["sessionId"] = session
    os.write(to_browser_w, json.dumps(message).encode() + b"\0")
    while True:
        while b"\0" not in buffer:
            chunk = os.read(from_browser_r, 65536)
            if not chunk:
                raise SystemExit("the browser closed its pipe")
            buffer += chunk
        raw, buffer = buffer.split(b"\0", 1)
        reply = json.loads(raw)
        if reply.get("id") == next_id:
            if "error" in reply:
                raise SystemExit(str(reply["error"]))
            return reply["result"]

# The shown picture reduced to 8 x 8 pixels, with the address it came from.
SHOWN = """(() => { const i = document.getElementById('kaleno');
  if (!i || !i.complete || !i.naturalWidth) return '';
  const c = document.createElement('canvas'); c.width = 8; c.height = 8;
  const g = c.getContext('2d'); g.drawImage(i, 0, 0, 8, 8);
  return i.getAttribute('src') + ' ' + Array.from(g.getImageData(0, 0, 8, 8).data).join(','); })()"""

def shown(session):
    return call("Runtime.evaluate", {"expression": SHOWN, "returnByValue": True}, session)["result"].get("value", "")

def wait_for(predicate, seconds):
    end = time.time() + seconds
    while time.time() < end:
        value = shown(session)
        if predicate(value):
            return value
        time.sleep(0.2)
    return None

try:
    target = call("Target.createTarget", {"url": "http://127.0.0.1:%s/kaleno" % port})["targetId"]
    session = call("Target.attachToTarget", {"targetId": target, "flatten": True})["sessionId"]
    # First the page's own picture, then one swapped in through the hidden loader.
    first = wait_for(lambda v: "/preview?" in v.split(" ")[0], 20)
    if not first:
        raise SystemExit("no preview picture was shown: " + shown(session)[:100])
    # The whole sheet inside the window on a phone and on a desktop, the
    # picture no larger than the window needs.
    FIT = """(() => { const r = document.getElementById('kaleno').getBoundingClientRect();
      const i = document.getElementById('kaleno');
      return [r.left, r.top, r.right, r.bottom, window.innerWidth, window.innerHeight,
              i.naturalWidth, i.complete].join(' '); })()"""
    for w, h in ((390, 844), (1280, 800)):
        call("Emulation.setDeviceMetricsOverride",
             {"width": w, "height": h, "deviceScaleFactor": 1, "mobile": w < 500}, session)
        end = time.time() + 15
        while True:
            left, top, right, bottom, iw, ih, natural, done = call(
                "Runtime.evaluate", {"expression": FIT, "returnByValue": True}, session)["result"]["value"].split(" ")
            left, top, right, bottom, iw, ih, natural = map(float, (left, top, right, bottom, iw, ih, natural))
            fits = left >= 0 and top >= 0 and right <= iw + 0.5 and bottom <= ih + 0.5
            fills = right - left >= iw - 20 or bottom - top >= ih - 20
            small = natural <= 1050 and (natural < 1050 or w > 1000)
            if done == "true" and fits and fills and small:
                break
            if time.time() > end:
                raise SystemExit("at %dx%d the sheet is %s..%s x %s..%s in %sx%s, picture %d wide"
                                 % (w, h, left, right, top, bottom, iw, ih, natural))
            time.sleep(0.3)
    call("Emulation.clearDeviceMetricsOverride", {}, session)
    subprocess.run(swap, shell=True, check=True)
    started = time.time()
    changed = wait_for(lambda v: "/preview?" in v.split(" ")[0] and v.split(" ")[1] != first.split(" ")[1], 30)
    if not changed:
        raise SystemExit("the shown picture did not change")
    print("serve_test: the browser showed the new preview %.1f s after the document changed"
          % (time.time() - started))
finally:
    browser.kill()
    browser.wait()
PY
  fi
  stop_server TERM
fi

# The preview of a saved notice is what render draws at the same width: the
# saved values, pictures of the data folder, of the document's own folder and
# embedded ones (within what JPEG changes).
for doc in "$doc_a" "$data/render/pictures.kaleno"; do
  if start_server --document "$doc"; then
    curl -s -o "$work/served.jpg" "http://127.0.0.1:$port/preview"
    stop_server TERM
    width=$(identify -format '%w' "$work/served.jpg")
    expect_exit 0 "$cli" render "$doc" --out "$work/rendered.png" --width "$width"
    differing=$(compare -metric AE -fuzz 8% "$work/served.jpg" "$work/rendered.png" null: 2>&1)
    read -r w h < <(identify -format '%w %h' "$work/rendered.png")
    total=$((w * h))
    [[ "$differing" =~ ^[0-9]+$ ]] && [ "$differing" -le $((total / 1000)) ] ||
      fail "serve of $(basename "$doc") differs from render in $differing of $total pixels"
  fi
done

if start_server; then
  expect_eq "$(curl -s -o /dev/null -w '%{http_code}' "http://127.0.0.1:$port/preview")" "400" "/preview without a picture"
  stop_server INT
fi
finish
