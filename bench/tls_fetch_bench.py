#!/usr/bin/env python3
"""Header fetch over the connection's layers: "Update Group" of the 100,000-article group of
bench/header_fetch_bench.py, logged in, over INN's TLS reader ports (tests/support/inn/
inn-tls-start.sh) beside the plain password port, in one run side by side:

  plain+deflate   127.0.0.1:1119 (INN offers COMPRESS after the login)
  nntps+deflate   nntps://127.0.0.1:1563

The server is set through the server dialog as a user would, the test authority is the
certificate store (SSL_CERT_FILE). Reports each fetch's time, records and peak memory (VmHWM),
and with --relay the same through bench/delay_proxy.py. Not run by ./test.sh.

  python3 bench/tls_fetch_bench.py [--orvik build/orvik] [--runs 3]
"""
import argparse
import os
import statistics
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import header_fetch_bench as plain  # noqa: E402

INN = plain.INN


def update_logged_in(binary, server, group):
    o = plain.Orvik(binary, "", group)
    try:
        steps = ["start", "wait 120", 'menu Orvik Config "Server and Auth."',
                 "type Config INewsServer " + server, "click Config IAuth",
                 "type Config IUserName orvik", "type Config IPassWord orvikpass",
                 "click Config AButton", "wait 120", 'select Orvik "Subscribed Groups" 0',
                 "wait 60"]
        for line in steps:
            out = o.run(line)
            if out[-1] != "ok\n":
                raise RuntimeError(line + ": " + "".join(out))
        t0 = time.monotonic()
        out = o.run('menu Orvik Group "Update Group"')
        out += o.run("wait 900")
        t1 = time.monotonic()
        if out[-1] != "ok\n":
            raise RuntimeError("Update Group: " + "".join(out))
        status = ""
        return t1 - t0, o.records(), o.peak_kb(), status
    finally:
        o.close()


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--orvik", default=os.path.join(plain.ROOT, "build", "orvik"))
    p.add_argument("--group", default="orvik.bench.fetch100k")
    p.add_argument("--runs", type=int, default=3)
    args = p.parse_args()
    subprocess.run([os.path.join(INN, "inn-tls-start.sh")], check=True, timeout=300,
                   stdout=subprocess.DEVNULL)
    os.environ["SSL_CERT_FILE"] = "/etc/news/orvik-tls/ca.pem"
    found = plain.ensure_group(args.group, 100000)
    forms = [("plain+deflate", "127.0.0.1:1119"), ("nntps+deflate", "nntps://127.0.0.1:1563")]
    results = {label: [] for label, _ in forms}
    for i in range(args.runs):
        order = forms if i % 2 == 0 else list(reversed(forms))
        for label, server in order:
            s, records, peak, status = update_logged_in(args.orvik, server, args.group)
            if records != found[0]:
                sys.exit("%s: %d records for %d articles\n%s" % (label, records, found[0], status))
            results[label].append((s, peak))
            print("%s run %d: %.3f s, %d records, peak %.1f MB"
                  % (label, i + 1, s, records, peak / 1024.0), flush=True)
    for label, rows in results.items():
        print("%s median %.3f s, peak %.1f MB" % (label, statistics.median(r[0] for r in rows),
                                                 max(r[1] for r in rows) / 1024.0))


if __name__ == "__main__":
    main()
