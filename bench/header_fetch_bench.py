#!/usr/bin/env python3
"""Header fetch benchmark: "Update Group" of a new group of 100,000 articles, all fetched.

Measures, against INN on loopback (tests/support/inn/), the time from the "Update Group" menu
command to the end of the idle wait after it, with Orvik driven headless by a script, and compares
it with the minimal client bench/xover_raw.c reading the same overview with one
"XOVER first-last" in the same run (and, for reference, the same client sending Orvik's 101-number
XOVER commands all at once); the two take turns at going first, so that neither always
meets a cold or a warm server. Every run checks that Orvik wrote one record per article of the
group and that the minimal client read one overview line per article, and stops with an error
otherwise: a fetch that fell short would be fast for the wrong reason. Then the same through
bench/delay_proxy.py, which holds back every chunk 12.5 ms in each direction (a 25 ms round
trip). Reports the peak memory (VmHWM) of the Orvik process. Not run by ./test.sh.

  tests/support/inn/inn-start.sh
  python3 bench/header_fetch_bench.py [--orvik build/orvik] [--group orvik.bench.fetch100k]
      [--runs 3] [--skip-proxy]

The group is created and loaded (inn-load-articles.sh GROUP 100000 1) when it does not exist.
"""
import argparse
import os
import shutil
import socket
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
INN = os.path.join(ROOT, "tests", "support", "inn")


def group_range(group, port=119):
    """(count, first, last) of `group` as INN reports it, or None."""
    with socket.create_connection(("127.0.0.1", port), timeout=30) as s:
        f = s.makefile("rb")
        f.readline()
        s.sendall(b"MODE READER\r\n")
        f.readline()
        s.sendall(b"GROUP " + group.encode() + b"\r\n")
        reply = f.readline().split()
        s.sendall(b"QUIT\r\n")
    if reply[:1] != [b"211"]:
        return None
    return int(reply[1]), int(reply[2]), int(reply[3])


def ensure_group(group, count):
    found = group_range(group)
    if found and found[2] - found[1] + 1 >= count:
        return found
    subprocess.run([os.path.join(INN, "inn-load-articles.sh"), group, str(count), "1"],
                   check=True, timeout=1800)
    return group_range(group)


def build_xover_raw():
    out = os.path.join(tempfile.gettempdir(), "orvik_xover_raw")
    subprocess.run(["cc", "-O2", "-o", out, os.path.join(HERE, "xover_raw.c")], check=True)
    return out


def raw_xover(binary, group, port, mode="one"):
    res = subprocess.run([binary, group, mode, str(port), "quickack"], check=True,
                         capture_output=True, text=True, timeout=600)
    fields = dict(f.split("=", 1) for f in res.stdout.split() if "=" in f)
    return float(fields["fetch_s"]), int(fields["lines"])


def settings_file(server):
    # Nine lines: server, the flags byte, user name, From line, munge flag, organization, real
    # name, e-mail address, password. Flag 32: a new group's articles are fetched, all of them.
    flags = 32
    return (server + "\n" + chr(flags) + "\n\n\n\n\n\n\n\n").encode("latin-1")


class Orvik:
    """One headless Orvik process with a data directory of its own."""

    def __init__(self, binary, server, group):
        self.home = tempfile.mkdtemp(prefix="orvik-bench-home-")
        data = os.path.join(self.home, "orvik")
        os.mkdir(data)
        with open(os.path.join(data, ".orvikConfig"), "wb") as f:
            f.write(settings_file(server))
        with open(os.path.join(data, "Subscribed"), "w") as f:
            f.write("1\n%s y\nQX00.ngf\n" % group)
        env = dict(os.environ, HOME=self.home)
        self.proc = subprocess.Popen([binary, "--headless"], stdin=subprocess.PIPE,
                                     stdout=subprocess.PIPE, text=True, env=env, bufsize=1)
        self.data = data

    def run(self, line):
        """Sends one script line and returns the lines it printed, through its ok/error."""
        self.proc.stdin.write(line + "\n")
        self.proc.stdin.flush()
        out = []
        while True:
            got = self.proc.stdout.readline()
            if not got:
                raise RuntimeError("orvik ended: " + "".join(out))
            out.append(got)
            if got == "ok\n" or got.startswith("error"):
                return out

    def peak_kb(self):
        with open("/proc/%d/status" % self.proc.pid) as f:
            for line in f:
                if line.startswith("VmHWM:"):
                    return int(line.split()[1])
        return -1

    def records(self):
        with open(os.path.join(self.data, "QX00.ngf"), "rb") as f:
            lines = f.read().count(b"\n")
        return (lines - 1) // 6

    def close(self):
        try:
            self.run("quit")
        except Exception:
            pass
        try:
            self.proc.wait(timeout=30)
        except subprocess.TimeoutExpired:
            self.proc.kill()
        shutil.rmtree(self.home, ignore_errors=True)


def run_lines(o, lines):
    """Runs script lines, each of which must answer ok."""
    for line in lines:
        out = o.run(line)
        if out[-1] != "ok\n":
            raise RuntimeError(line + ": " + "".join(out))


# Starting the program and selecting its one group, and one "Update Group" to its end.
START = ("start", "wait 120", 'select Orvik "Subscribed Groups" 0', "wait 60")
UPDATE = ('menu Orvik Group "Update Group"', "wait 900")


def timed_update(o):
    """Seconds from the Update Group command to the end of the idle wait after it."""
    t0 = time.monotonic()
    run_lines(o, UPDATE)
    return time.monotonic() - t0


def orvik_update(binary, server, group):
    o = Orvik(binary, server, group)
    try:
        run_lines(o, START)
        seconds = timed_update(o)
        return seconds, o.records(), o.peak_kb()
    finally:
        o.close()


def measure(label, binary, raw, group, port, runs, articles):
    server = "127.0.0.1" if port == 119 else "127.0.0.1:%d" % port
    rows = []
    for i in range(runs):
        if i % 2 == 0:
            raw_s, raw_lines = raw_xover(raw, group, port)
            orvik_s, records, peak_kb = orvik_update(binary, server, group)
        else:
            orvik_s, records, peak_kb = orvik_update(binary, server, group)
            raw_s, raw_lines = raw_xover(raw, group, port)
        # The same client sending Orvik's 101-number XOVER commands all at once: what the
        # server takes for the commands Orvik sends, for reference (not the ratio's measure).
        pipe_s, pipe_lines = raw_xover(raw, group, port, "pipe")
        if records != articles or raw_lines != articles or pipe_lines != articles:
            sys.exit("%s run %d: the group has %d articles, but orvik wrote %d records and "
                     "xover_raw read %d and %d overview lines" % (label, i + 1, articles, records,
                                                                  raw_lines, pipe_lines))
        rows.append((raw_s, orvik_s, records, peak_kb, pipe_s))
        print("%s run %d (%s first): xover_raw one %.3f s (%d lines)  orvik Update Group %.3f s "
              "(%d records)  ratio %.2f  peak %.1f MB  xover_raw pipe %.3f s"
              % (label, i + 1, "xover_raw" if i % 2 == 0 else "orvik", raw_s, raw_lines,
                 orvik_s, records, orvik_s / raw_s, peak_kb / 1024.0, pipe_s), flush=True)
    raw_m = statistics.median(r[0] for r in rows)
    orvik_m = statistics.median(r[1] for r in rows)
    pipe_m = statistics.median(r[4] for r in rows)
    # The ratio of each run's pair, taken a few seconds apart, is less moved by a host whose
    # speed drifts from minute to minute than the ratio of the medians.
    paired = statistics.median(r[1] / r[0] for r in rows)
    print("%s median: xover_raw %.3f s, orvik %.3f s, ratio %.2f (median of the runs' ratios "
          "%.2f), peak %.1f MB; xover_raw pipe %.3f s"
          % (label, raw_m, orvik_m, orvik_m / raw_m, paired, max(r[3] for r in rows) / 1024.0,
             pipe_m), flush=True)
    return orvik_m / raw_m


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--orvik", default=os.path.join(ROOT, "build", "orvik"))
    p.add_argument("--group", default="orvik.bench.fetch100k")
    p.add_argument("--count", type=int, default=100000)
    p.add_argument("--runs", type=int, default=3)
    p.add_argument("--proxy-port", type=int, default=1190)
    p.add_argument("--skip-proxy", action="store_true")
    args = p.parse_args()

    subprocess.run([os.path.join(INN, "inn-start.sh")], check=True, timeout=300,
                   stdout=subprocess.DEVNULL)
    found = ensure_group(args.group, args.count)
    print("group %s: %d articles (%d-%d)" % (args.group, found[0], found[1], found[2]))
    raw = build_xover_raw()
    measure("loopback", args.orvik, raw, args.group, 119, args.runs, found[0])
    if not args.skip_proxy:
        proxy = subprocess.Popen([sys.executable, os.path.join(HERE, "delay_proxy.py"),
                                  "--listen", str(args.proxy_port), "--delay-ms", "12.5",
                                  "--lifetime", "1800"])
        try:
            time.sleep(1.0)
            measure("25 ms round trip", args.orvik, raw, args.group, args.proxy_port, args.runs,
                    found[0])
        finally:
            proxy.terminate()
            proxy.wait(timeout=30)


if __name__ == "__main__":
    main()
