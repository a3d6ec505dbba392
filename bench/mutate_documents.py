#!/usr/bin/env python3
"""Feeds mutated notice documents to kaleno-cli and reports what it must never do:
crash, hang, run away with memory, or fail without a message.

  bench/mutate_documents.py --cli build/src/app/kaleno-cli [--count 3700] [--seed 1]
                            [--out /tmp/kaleno-mutants] [--timeout 20] [--memory-mb 1500]

Every bundled document under data/ is a parent. A mutant is a parent with one to
three changes: bytes flipped, a span cut out or repeated, the file cut short, or a
number in an attribute replaced by an extreme one. Each mutant goes through
"info" and "render --width 300". A run passes when the program exits normally
(0, or an error code with a message on stderr) within the time and memory limits.
Findings are copied to OUT/findings with the command that showed them; the exit
status is the number of findings (capped at 100)."""
import argparse
import os
import random
import re
import resource
import shutil
import subprocess
import sys
from pathlib import Path

NUMBER = re.compile(rb'="(-?\d+)"')
EXTREMES = [b"-1", b"0", b"2147483647", b"-2147483648", b"999999999999", b"1e308", b"NaN",
            b"1000000", b"-1000000", b"65536"]


def mutate(data: bytes, rng: random.Random) -> bytes:
    data = bytearray(data)
    for _ in range(rng.randint(1, 3)):
        kind = rng.randrange(5)
        if not data:
            break
        if kind == 0:  # flipped bytes
            for _ in range(rng.randint(1, 8)):
                data[rng.randrange(len(data))] ^= 1 << rng.randrange(8)
        elif kind == 1:  # a span cut out
            a = rng.randrange(len(data))
            del data[a:a + rng.randint(1, 200)]
        elif kind == 2:  # a span repeated
            a = rng.randrange(len(data))
            span = data[a:a + rng.randint(1, 400)]
            data[a:a] = span * rng.randint(1, 20)
        elif kind == 3:  # cut short
            del data[rng.randrange(len(data)):]
        else:  # an extreme number in an attribute
            matches = list(NUMBER.finditer(data))
            if matches:
                m = rng.choice(matches)
                data[m.start(1):m.end(1)] = rng.choice(EXTREMES)
    return bytes(data)


def limit_memory(megabytes: int):
    def apply():
        limit = megabytes * 1024 * 1024
        resource.setrlimit(resource.RLIMIT_AS, (limit, limit))
    return apply


def run(cmd, timeout, memory_mb, env):
    try:
        p = subprocess.run(cmd, capture_output=True, timeout=timeout, env=env,
                           preexec_fn=limit_memory(memory_mb))
    except subprocess.TimeoutExpired:
        return "hang", b""
    if p.returncode < 0:
        return f"signal {-p.returncode}", p.stderr
    if p.returncode != 0 and not p.stderr.strip():
        return f"exit {p.returncode} without a message", p.stderr
    if b"runtime error" in p.stderr or b"AddressSanitizer" in p.stderr:
        return "sanitizer report", p.stderr
    return None, p.stderr


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--cli", required=True)
    ap.add_argument("--count", type=int, default=3700)
    ap.add_argument("--seed", type=int, default=1)
    ap.add_argument("--out", default="/tmp/kaleno-mutants")
    ap.add_argument("--timeout", type=float, default=20)
    ap.add_argument("--memory-mb", type=int, default=1500)
    args = ap.parse_args()

    root = Path(__file__).resolve().parent.parent
    parents = sorted((root / "data").rglob("*.kaleno"))
    if not parents:
        sys.exit("no documents under data/")
    out = Path(args.out)
    shutil.rmtree(out, ignore_errors=True)
    (out / "findings").mkdir(parents=True)
    env = dict(os.environ, QT_QPA_PLATFORM="offscreen")
    rng = random.Random(args.seed)
    findings = 0
    errors = 0
    for i in range(args.count):
        parent = parents[i % len(parents)]
        mutant = out / f"m{i:05d}.kaleno"
        mutant.write_bytes(mutate(parent.read_bytes(), rng))
        png = out / "render.png"
        for cmd in ([args.cli, "info", str(mutant)],
                    [args.cli, "render", str(mutant), "--out", str(png), "--width", "300"]):
            problem, stderr = run(cmd, args.timeout, args.memory_mb, env)
            if problem:
                findings += 1
                keep = out / "findings" / mutant.name
                shutil.copy(mutant, keep)
                print(f"{problem}: {' '.join(cmd[1:2])} {keep} (from {parent.name})", flush=True)
                break
            if stderr.strip():
                errors += 1
        mutant.unlink()
        if (i + 1) % 500 == 0:
            print(f"{i + 1} mutants, {findings} findings, {errors} refused with a message",
                  flush=True)
    print(f"done: {args.count} mutants, {findings} findings, {errors} refused with a message")
    sys.exit(min(findings, 100))


if __name__ == "__main__":
    main()
