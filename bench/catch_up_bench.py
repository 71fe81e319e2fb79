#!/usr/bin/env python3
"""Catch-up benchmark: the daily update of a group already indexed, against INN.

For each case, Orvik first indexes a group of --count articles with "Update Group" (not timed),
then NEW articles are posted to the group and the second "Update Group" is timed, from the menu
command to the end of the idle wait after it, through bench/delay_proxy.py (a 25 ms round trip)
or on loopback. Beside it, in the same run, a minimal client sends what a client that already
knows where to go on needs: GROUP, then one XOVER of the new range, one command after the other.
Every run checks that Orvik's group file holds one record per article of the group. Reports the
medians and the ratio, and the peak memory (VmHWM) of the Orvik process. Not run by ./test.sh.

  tests/support/inn/inn-start.sh
  python3 bench/catch_up_bench.py [--orvik build/orvik] [--count 20000] [--new 0,1000,10000]
      [--runs 3] [--skip-proxy]

Each run posts its new articles to a group of its own (orvik.bench.catchup.<count>.<n>.<run>),
so that runs never meet articles of another.
"""
import argparse
import os
import random
import socket
import statistics
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import header_fetch_bench as hfb  # noqa: E402


def minimal_catch_up(group, first, port):
    """GROUP, then XOVER first-last, read to its end; seconds and overview lines, from the
    connection made (as for Orvik, which is connected when its update starts)."""
    with socket.create_connection(("127.0.0.1", port), timeout=120) as s:
        s.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
        f = s.makefile("rb")
        f.readline()
        s.sendall(b"MODE READER\r\n")
        f.readline()
        t0 = time.monotonic()
        s.sendall(b"GROUP " + group.encode() + b"\r\n")
        reply = f.readline().split()
        last = int(reply[3])
        lines = 0
        if first <= last:
            s.sendall(b"XOVER %d-%d\r\n" % (first, last))
            if not f.readline().startswith(b"224"):
                raise RuntimeError("XOVER refused")
            while True:
                s.setsockopt(socket.IPPROTO_TCP, socket.TCP_QUICKACK, 1)
                line = f.readline()
                if line in (b".\r\n", b""):
                    break
                lines += 1
        t1 = time.monotonic()
        s.sendall(b"QUIT\r\n")
    return t1 - t0, lines


def orvik_catch_up(binary, server, group, post_new):
    """Indexes the group, posts the new articles, times the second update."""
    o = hfb.Orvik(binary, server, group)
    try:
        hfb.run_lines(o, hfb.START + hfb.UPDATE)
        post_new()
        seconds = hfb.timed_update(o)
        return seconds, o.records(), o.peak_kb()
    finally:
        o.close()


def load(group, count, seed):
    subprocess.run([os.path.join(hfb.INN, "inn-load-articles.sh"), group, str(count), str(seed)],
                   check=True, timeout=1800, stdout=subprocess.DEVNULL)


def measure(label, binary, count, new, port, runs):
    server = "127.0.0.1" if port == 119 else "127.0.0.1:%d" % port
    rows = []
    for i in range(runs):
        group = "orvik.bench.catchup.%d.%d.%d.%d" % (count, new, int(time.time()), i)
        load(group, count, 1)
        _, first, _ = hfb.group_range(group)
        known_last = first + count - 1
        seed = random.randrange(2, 10**9)
        post_new = (lambda: load(group, new, seed)) if new else (lambda: None)
        orvik_s, records, peak_kb = orvik_catch_up(binary, server, group, post_new)
        raw_s, raw_lines = minimal_catch_up(group, known_last + 1, port)
        articles = hfb.group_range(group)[0]
        if records != articles or raw_lines != new:
            sys.exit("%s run %d: the group has %d articles (%d new), but orvik holds %d records "
                     "and the minimal client read %d lines" % (label, i + 1, articles, new,
                                                               records, raw_lines))
        rows.append((raw_s, orvik_s, peak_kb))
        print("%s, %d new, run %d: minimal %.3f s  orvik %.3f s  ratio %.2f  peak %.1f MB"
              % (label, new, i + 1, raw_s, orvik_s, orvik_s / raw_s, peak_kb / 1024.0),
              flush=True)
    raw_m = statistics.median(r[0] for r in rows)
    orvik_m = statistics.median(r[1] for r in rows)
    print("%s, %d new, median: minimal %.3f s, orvik %.3f s, ratio %.2f, peak %.1f MB"
          % (label, new, raw_m, orvik_m, orvik_m / raw_m, max(r[2] for r in rows) / 1024.0),
          flush=True)


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--orvik", default=os.path.join(hfb.ROOT, "build", "orvik"))
    p.add_argument("--count", type=int, default=20000)
    p.add_argument("--new", default="0,1000,10000")
    p.add_argument("--runs", type=int, default=3)
    p.add_argument("--proxy-port", type=int, default=1191)
    p.add_argument("--skip-proxy", action="store_true")
    args = p.parse_args()
    subprocess.run([os.path.join(hfb.INN, "inn-start.sh")], check=True, timeout=300,
                   stdout=subprocess.DEVNULL)
    news = [int(n) for n in args.new.split(",")]
    if not args.skip_proxy:
        proxy = subprocess.Popen([sys.executable, os.path.join(hfb.HERE, "delay_proxy.py"),
                                  "--listen", str(args.proxy_port), "--delay-ms", "12.5",
                                  "--lifetime", "3600"])
        try:
            time.sleep(1.0)
            for new in news:
                measure("25 ms round trip", args.orvik, args.count, new, args.proxy_port,
                        args.runs)
        finally:
            proxy.terminate()
            proxy.wait(timeout=30)
    for new in news:
        measure("loopback", args.orvik, args.count, new, 119, args.runs)


if __name__ == "__main__":
    main()
