#!/usr/bin/env python3
"""Availability and memory of the preview web server under hostile load.

Starts `kaleno-cli serve` with the sample notice, then
  1. opens SLOW connections (default 500) that send a header byte now and then,
     from other loopback addresses (as other computers would), and measures the
     time of PROBES normal /preview requests made meanwhile (p50, p99, max);
  2. sends a 32 MiB body to /kaleno from BODIES clients at once (default 64)
     and reports the server's peak resident memory (VmHWM).
Traffic goes to 127.0.0.x only.

usage: bench/bench_web_hostile.py [KALENO_CLI] [--slow N] [--probes N] [--bodies N]
"""
import argparse, os, re, select, signal, socket, subprocess, sys, tempfile, threading, time

here = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def find_cli(given):
    for c in [given, f"{here}/build-bench/src/app/kaleno-cli", f"{here}/build/src/app/kaleno-cli"]:
        if c and os.access(c, os.X_OK):
            return c
    sys.exit("bench_web_hostile: kaleno-cli not found; build it first")


def vm_hwm(pid):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith("VmHWM:"):
                return int(line.split()[1]) // 1024
    return -1


def get(port, path):
    s = socket.create_connection(("127.0.0.1", port), timeout=10)
    s.sendall(f"GET {path} HTTP/1.1\r\nHost: x\r\n\r\n".encode())
    data = b""
    while b"\r\n\r\n" not in data:
        chunk = s.recv(65536)
        if not chunk:
            raise RuntimeError("closed")
        data += chunk
    head, _, body = data.partition(b"\r\n\r\n")
    length = int(re.search(rb"(?i)content-length: *(\d+)", head).group(1))
    while len(body) < length:
        chunk = s.recv(65536)
        if not chunk:
            raise RuntimeError("closed")
        body += chunk
    s.close()
    return head.split(b"\r\n")[0]


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("cli", nargs="?")
    ap.add_argument("--slow", type=int, default=500)
    ap.add_argument("--probes", type=int, default=200)
    ap.add_argument("--bodies", type=int, default=64)
    args = ap.parse_args()
    cli = find_cli(args.cli)
    work = tempfile.mkdtemp()
    os.makedirs(f"{work}/web")
    with open(f"{work}/webserver.ini", "w") as f:
        f.write("[Server]\nkeep-alive=5\n")
    env = dict(os.environ, KALENO_DATA_DIR=f"{work}/data", QT_QPA_PLATFORM="offscreen")
    server = subprocess.Popen([cli, "serve", "--config", f"{work}/webserver.ini", "--root", f"{work}/web",
                               "--http", "0", "--document", f"{here}/data/Vzory/vzor01.kaleno"],
                              stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, env=env, text=True,
                              encoding="utf-8")
    try:
        port = None
        for line in server.stdout:
            m = re.match(r"HTTP naslouchá na portu (\d+)\.", line)
            if m:
                port = int(m.group(1))
                break
        if not port:
            sys.exit("bench_web_hostile: the server did not start")
        print(f"kaleno on :{port}, load average {open('/proc/loadavg').read().split()[:3]}")

        # 1. slow connections from other addresses, 250 per address
        slow = []
        for i in range(args.slow):
            s = socket.socket()
            s.bind((f"127.0.0.{2 + i // 250}", 0))
            s.connect(("127.0.0.1", port))
            s.sendall(b"GET /preview HTTP/1.1\r\nX-Slow: ")
            slow.append(s)
        stop = threading.Event()

        def trickle():
            while not stop.is_set():
                for s in slow:
                    try:
                        s.send(b"x")
                    except OSError:
                        pass
                stop.wait(0.5)

        t = threading.Thread(target=trickle)
        t.start()
        times = []
        for _ in range(args.probes):
            start = time.perf_counter()
            status = get(port, "/preview")
            times.append((time.perf_counter() - start) * 1000)
            assert status.endswith(b"200 OK"), status
            time.sleep(0.01)
        stop.set()
        t.join()
        times.sort()
        p = lambda q: times[min(len(times) - 1, int(q * len(times)))]
        print(f"/preview with {args.slow} slow connections open: p50 {p(0.5):.1f} ms, "
              f"p99 {p(0.99):.1f} ms, max {times[-1]:.1f} ms over {len(times)} probes (goal p99 < 50 ms)")
        for s in slow:
            s.close()

        # 2. bodies of 32 MiB at once
        time.sleep(0.5)
        before = vm_hwm(server.pid)
        size = 32 * 1024 * 1024
        chunk = b"x" * (1024 * 1024)
        done = []

        def post():
            try:
                s = socket.create_connection(("127.0.0.1", port), timeout=120)
                s.sendall(f"POST /kaleno HTTP/1.1\r\nContent-Length: {size}\r\n\r\n".encode())
                for _ in range(size // len(chunk)):
                    s.sendall(chunk)
                answer = s.recv(100)
                done.append(answer.startswith(b"HTTP/1.0 200"))
                s.close()
            except OSError:
                done.append(False)

        start = time.perf_counter()
        threads = [threading.Thread(target=post) for _ in range(args.bodies)]
        for th in threads:
            th.start()
        for th in threads:
            th.join()
        print(f"{args.bodies} bodies of 32 MiB to /kaleno: {sum(done)} answered in "
              f"{time.perf_counter() - start:.1f} s; peak RSS {before} MB before, "
              f"{vm_hwm(server.pid)} MB after (goal < 400 MB)")
    finally:
        server.send_signal(signal.SIGTERM)
        server.wait(10)


main()
