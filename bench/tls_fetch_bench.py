#!/usr/bin/env python3
"""Header fetch over the connection's layers: "Update Group" of the 100,000-article group of
bench/header_fetch_bench.py over INN's TLS reader ports (tests/support/inn/inn-tls-start.sh)
beside the plain ports, in one run side by side. Two parts:

On loopback, six forms take turns on the same INN:

  plain           127.0.0.1:11193 (logged in; INN through bench/capability_relay.py, which
                  leaves COMPRESS out of CAPABILITIES: uncompressed)
  plain+deflate   127.0.0.1:1119 (logged in; INN offers COMPRESS after the login)
  nntps           nntps://127.0.0.1:11194 (logged in; the same relay as the TLS end, so INN
                  without the COMPRESS offer over TLS: uncompressed)
  nntps+deflate   nntps://127.0.0.1:1563 (logged in, TLS from the first byte, compressed)
  plain-119       127.0.0.1 (port 119, no login: no CAPABILITIES, no compression, no relay;
                  beside "plain" it shows what the relay itself costs)
  raw+deflate     a minimal compressed client: login, GROUP, COMPRESS DEFLATE and one XOVER
                  on port 1119, inflated with Python's zlib, which shows what the server's own
                  compressor costs on a link as fast as loopback.

INN has no setting that keeps it from offering COMPRESS, hence the relay. "nntps / plain" is
what TLS alone costs (both through the relay, neither compressed); "nntps+deflate /
plain+deflate" what it costs with compression (both straight to INN). Each fetch is checked to
have been compressed or not, as its form says, from the status panel.

Through bench/delay_proxy.py as a link of 20 Mbit/s each way with a 25 ms round trip
(--rate-mbit 20 --delay-ms 12.5), the minimal client bench/xover_raw.c reads the overview
uncompressed with one XOVER (port 119), and Orvik fetches plain+deflate and nntps+deflate
through a relay of the same kind; the relay counts the bytes that crossed, which gives the
compression ratio of the fetch (the minimal client's bytes over Orvik's).

A login is set through the server dialog as a user would, the test authority is the certificate
store (SSL_CERT_FILE). Every fetch is checked to have written one record per article. Reports
each fetch's time and the peak memory (VmHWM) of the Orvik process, and the medians' ratios.
Not run by ./test.sh.

  python3 bench/tls_fetch_bench.py [--orvik build/orvik] [--runs 3] [--skip-loopback]
      [--skip-relay]
"""
import argparse
import os
import socket
import statistics
import subprocess
import sys
import tempfile
import time
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import header_fetch_bench as plain  # noqa: E402

INN = plain.INN
TLS_DIR = "/etc/news/orvik-tls"


def update(binary, server, group, login, compressed=None):
    """One "Update Group" as (seconds, records, peak KB); with `login` the user name and
    password are set through the server dialog, otherwise `server` is the setting at start.
    With `compressed` True or False, the status panel must say the connection is or is not."""
    o = plain.Orvik(binary, "" if login else server, group)
    try:
        steps = ["start", "wait 120"]
        if login:
            steps += ['menu Orvik Config "Server and Auth."',
                      "type Config INewsServer " + server, "click Config IAuth",
                      "type Config IUserName orvik", "type Config IPassWord orvikpass"]
            if not server.startswith("nntps://"):
                # Without TLS the login waits for the user's yes, asked once for the server.
                steps.append('alert "Send without TLS"')
            steps += ["click Config AButton", "wait 120"]
        steps += ['select Orvik "Subscribed Groups" 0', "wait 60"]
        for line in steps:
            out = o.run(line)
            if out[-1] != "ok\n":
                raise RuntimeError(line + ": " + "".join(out))
        if compressed is not None:
            # A new connection to the group: its last lines are the layers' (the first one's
            # are covered by the new groups' check after it).
            o.run('menu Orvik Ctrl "(Re)Connect"')
            o.run("wait 120")
            out = o.run("status")
            if ("i: Compression on." in "".join(out)) != compressed:
                raise RuntimeError("%s: compression is not %s: %s"
                                   % (server, "on" if compressed else "off", "".join(out)))
        t0 = time.monotonic()
        out = o.run('menu Orvik Group "Update Group"')
        out += o.run("wait 900")
        t1 = time.monotonic()
        if out[-1] != "ok\n":
            raise RuntimeError("Update Group: " + "".join(out))
        return t1 - t0, o.records(), o.peak_kb()
    finally:
        o.close()


def raw_compressed_xover(group, port=1119):
    """The minimal compressed fetch: (seconds of the XOVER, overview lines)."""
    with socket.create_connection(("127.0.0.1", port), timeout=60) as s:
        f = s.makefile("rb")
        f.readline()
        for command in (b"AUTHINFO USER orvik", b"AUTHINFO PASS orvikpass",
                        b"GROUP " + group.encode(), b"COMPRESS DEFLATE"):
            s.sendall(command + b"\r\n")
            reply = f.readline()
        if not reply.startswith(b"206"):
            raise RuntimeError("COMPRESS: %r" % reply)
        inflater = zlib.decompressobj(-15)
        deflater = zlib.compressobj(6, zlib.DEFLATED, -15)
        t0 = time.monotonic()
        s.sendall(deflater.compress(b"XOVER 1-\r\n") + deflater.flush(zlib.Z_SYNC_FLUSH))
        lines = -1  # the status line
        tail = b""
        while not tail.endswith(b"\r\n.\r\n"):
            s.setsockopt(socket.IPPROTO_TCP, socket.TCP_QUICKACK, 1)
            got = s.recv(1 << 20)
            if not got:
                break
            text = inflater.decompress(got)
            lines += text.count(b"\n")
            tail = (tail + text)[-5:]
        return time.monotonic() - t0, lines - 1  # nor the "." line


class Relay:
    """bench/delay_proxy.py in front of INN's `upstream` port as a 20 Mbit/s link with a 25 ms
    round trip, counting what crosses each connection."""

    def __init__(self, listen, upstream):
        self.port = listen
        self.stats = tempfile.mktemp(prefix="orvik-relay-stats-")
        self.proc = subprocess.Popen([sys.executable, os.path.join(HERE, "delay_proxy.py"),
                                      "--listen", str(listen), "--upstream", str(upstream),
                                      "--delay-ms", "12.5", "--rate-mbit", "20",
                                      "--lifetime", "3600", "--stats", self.stats])
        time.sleep(1.0)

    def downstream_bytes(self):
        """Server-to-client bytes of the connections that ended since the last call."""
        total = 0
        try:
            with open(self.stats) as f:
                for line in f:
                    total += int(line.split()[-1])
            os.unlink(self.stats)
        except FileNotFoundError:
            pass
        return total

    def close(self):
        self.proc.terminate()
        self.proc.wait(timeout=30)
        if os.path.exists(self.stats):
            os.unlink(self.stats)


def check(label, records, articles):
    if records != articles:
        sys.exit("%s: %d records for %d articles" % (label, records, articles))


class CapabilityRelay:
    """bench/capability_relay.py in front of INN's plain login port: INN without the COMPRESS
    offer, plain or (with `tls`) TLS from the first byte with the test server certificate."""

    def __init__(self, listen, tls):
        command = [sys.executable, os.path.join(HERE, "capability_relay.py"),
                   "--listen", str(listen), "--upstream", "1119", "--lifetime", "3600"]
        if tls:
            command += ["--tls-cert", os.path.join(TLS_DIR, "server.pem"),
                        "--tls-key", os.path.join(TLS_DIR, "server-key.pem")]
        self.proc = subprocess.Popen(command)
        deadline = time.monotonic() + 10
        while time.monotonic() < deadline:
            try:
                socket.create_connection(("127.0.0.1", listen), timeout=1).close()
                return
            except OSError:
                time.sleep(0.1)
        raise RuntimeError("capability_relay.py does not listen on %d" % listen)

    def close(self):
        self.proc.terminate()
        self.proc.wait(timeout=30)


def loopback(binary, group, articles, runs):
    # (label, server setting, logged in, compressed)
    forms = [("plain", "127.0.0.1:11193", True, False),
             ("plain+deflate", "127.0.0.1:1119", True, True),
             ("nntps", "nntps://127.0.0.1:11194", True, False),
             ("nntps+deflate", "nntps://127.0.0.1:1563", True, True),
             ("plain-119", "127.0.0.1", False, False),
             ("raw+deflate", None, True, True)]
    relays = [CapabilityRelay(11193, False), CapabilityRelay(11194, True)]
    results = {form[0]: [] for form in forms}
    try:
        for i in range(runs):
            order = forms if i % 2 == 0 else list(reversed(forms))
            for label, server, login, compressed in order:
                if server is None:
                    s, records = raw_compressed_xover(group)
                    peak = 0
                else:
                    s, records, peak = update(binary, server, group, login, compressed)
                check(label, records, articles)
                results[label].append((s, peak))
                print("loopback %s run %d: %.3f s, %d records, peak %.1f MB"
                      % (label, i + 1, s, records, peak / 1024.0), flush=True)
    finally:
        for relay in relays:
            relay.close()
    medians = {}
    for label, rows in results.items():
        medians[label] = statistics.median(r[0] for r in rows)
        print("loopback %s median %.3f s, peak %.1f MB"
              % (label, medians[label], max(r[1] for r in rows) / 1024.0))
    for over, under in (("nntps", "plain"), ("nntps+deflate", "plain+deflate"),
                        ("plain+deflate", "plain"), ("nntps+deflate", "plain"),
                        ("plain", "plain-119")):
        print("loopback ratio %s / %s %.2f" % (over, under, medians[over] / medians[under]))
    sys.stdout.flush()


def relayed(binary, group, articles, runs):
    raw = plain.build_xover_raw()
    relays = {"xover_raw": Relay(11190, 119), "plain+deflate": Relay(11191, 1119),
              "nntps+deflate": Relay(11192, 1563)}
    servers = {"plain+deflate": "127.0.0.1:11191", "nntps+deflate": "nntps://127.0.0.1:11192"}
    results = {label: [] for label in relays}
    try:
        for i in range(runs):
            order = list(relays) if i % 2 == 0 else list(reversed(list(relays)))
            for label in order:
                if label == "xover_raw":
                    s, lines = plain.raw_xover(raw, group, relays[label].port)
                    check(label, lines, articles)
                    peak = 0
                else:
                    s, records, peak = update(binary, servers[label], group, True, True)
                    check(label, records, articles)
                time.sleep(0.5)  # the relay writes a connection's count once it has ended
                down = relays[label].downstream_bytes()
                results[label].append((s, peak, down))
                print("20 Mbit/s 25 ms %s run %d: %.3f s, %.1f MB from the server, peak %.1f MB"
                      % (label, i + 1, s, down / 1e6, peak / 1024.0), flush=True)
    finally:
        for relay in relays.values():
            relay.close()
    raw_s = statistics.median(r[0] for r in results["xover_raw"])
    raw_bytes = statistics.median(r[2] for r in results["xover_raw"])
    print("20 Mbit/s 25 ms xover_raw one XOVER median %.3f s, %.1f MB" % (raw_s, raw_bytes / 1e6))
    for label in ("plain+deflate", "nntps+deflate"):
        rows = results[label]
        s = statistics.median(r[0] for r in rows)
        down = statistics.median(r[2] for r in rows)
        print("20 Mbit/s 25 ms %s median %.3f s, ratio to xover_raw %.2f, %.1f MB from the "
              "server (compression %.2f to 1), peak %.1f MB"
              % (label, s, s / raw_s, down / 1e6, raw_bytes / down,
                 max(r[1] for r in rows) / 1024.0), flush=True)


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--orvik", default=os.path.join(plain.ROOT, "build", "orvik"))
    p.add_argument("--group", default="orvik.bench.fetch100k")
    p.add_argument("--runs", type=int, default=3)
    p.add_argument("--skip-loopback", action="store_true")
    p.add_argument("--skip-relay", action="store_true")
    args = p.parse_args()
    subprocess.run([os.path.join(INN, "inn-tls-start.sh")], check=True, timeout=300,
                   stdout=subprocess.DEVNULL)
    os.environ["SSL_CERT_FILE"] = os.path.join(TLS_DIR, "ca.pem")
    found = plain.ensure_group(args.group, 100000)
    print("group %s: %d articles" % (args.group, found[0]), flush=True)
    if not args.skip_loopback:
        loopback(args.orvik, args.group, found[0], args.runs)
    if not args.skip_relay:
        relayed(args.orvik, args.group, found[0], args.runs)


if __name__ == "__main__":
    main()
