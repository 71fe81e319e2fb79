#!/usr/bin/env bash
# End-to-end check of the test INN: starts it, feeds a fresh group of 50 articles, and talks NNTP
# to both reader ports: greeting, MODE READER, LIST, GROUP, XOVER, POST on the open port; refusal
# before AUTHINFO, a wrong password and the right one on the authenticated port. Every socket
# read has a time limit, so a silent server fails the check instead of hanging it.
set -euo pipefail
# shellcheck source=tests/support/inn/inn-common.sh
source "$(dirname "$0")/inn-common.sh"
innBecomeRoot "$@"

"$innDir/inn-start.sh" >/dev/null

# A group no earlier run has used, so its 50 articles are new to INN's history.
group="local.orvik.selftest.$(date +%s).$$"
cleanup() {
  (cd / && asNews "$innBin/ctlinnd" -t 30 rmgroup "$group" >/dev/null 2>&1) || true
}
trap cleanup EXIT
"$innDir/inn-load-articles.sh" "$group" 50 1 >/dev/null

ORVIK_GROUP="$group" ORVIK_HOST="$innHost" ORVIK_PORT="$innPort" \
  ORVIK_AUTH_PORT="$innAuthPort" ORVIK_USER="$(innSetting authUser)" \
  ORVIK_PASSWORD="$(innSetting authPassword)" python3 - <<'PY'
import os
import socket
import sys

host = os.environ["ORVIK_HOST"]
group = os.environ["ORVIK_GROUP"]
failures = []


class Conn:
    def __init__(self, port):
        self.sock = socket.create_connection((host, port), timeout=10)
        self.file = self.sock.makefile("rb")

    def line(self):
        data = self.file.readline(4096)
        if not data.endswith(b"\r\n"):
            raise RuntimeError("connection closed or line without CR LF: %r" % data)
        return data[:-2].decode("utf-8", "replace")

    def cmd(self, text):
        self.sock.sendall(text.encode() + b"\r\n")
        return self.line()

    def block(self):
        lines = []
        while True:
            line = self.line()
            if line == ".":
                return lines
            lines.append(line[1:] if line.startswith("..") else line)

    def close(self):
        try:
            self.sock.sendall(b"QUIT\r\n")
            self.line()
        except (OSError, RuntimeError):
            pass
        self.sock.close()


def expect(what, reply, code):
    if not reply.startswith(code):
        failures.append("%s: wanted %s, got %r" % (what, code, reply))
        return False
    return True


# Open port: innd greets, MODE READER hands the connection to nnrpd.
c = Conn(int(os.environ["ORVIK_PORT"]))
expect("greeting", c.line(), "200")
expect("MODE READER", c.cmd("MODE READER"), "200")
if expect("LIST", c.cmd("LIST"), "215"):
    groups = [l.split()[0] for l in c.block()]
    if group not in groups:
        failures.append("LIST does not show %s" % group)
reply = c.cmd("GROUP " + group)
if expect("GROUP", reply, "211"):
    count, first, last = (int(x) for x in reply.split()[1:4])
    if (count, first, last) != (50, 1, 50):
        failures.append("GROUP: wanted 50 1 50, got %r" % reply)
if expect("XOVER", c.cmd("XOVER 1-50"), "224"):
    lines = c.block()
    if len(lines) != 50:
        failures.append("XOVER: wanted 50 lines, got %d" % len(lines))
    elif any(len(l.split("\t")) < 8 or not l.split("\t")[4].startswith("<") for l in lines):
        failures.append("XOVER: malformed overview line in %r" % lines[:2])
if expect("POST", c.cmd("POST"), "340"):
    article = ("From: Selftest <selftest@orvik.test>\r\nNewsgroups: %s\r\n"
               "Subject: selftest post\r\n\r\nA line.\r\n..A line that starts with a dot.\r\n"
               ".\r\n" % group)
    c.sock.sendall(article.encode())
    expect("POST article", c.line(), "240")
    expect("GROUP after POST", c.cmd("GROUP " + group), "211 51 1 51 ")
c.close()

# Authenticated port: nothing without AUTHINFO, a wrong password fails, the right one works.
user, password = os.environ["ORVIK_USER"], os.environ["ORVIK_PASSWORD"]
c = Conn(int(os.environ["ORVIK_AUTH_PORT"]))
expect("auth greeting", c.line(), "200")
expect("GROUP before AUTHINFO", c.cmd("GROUP " + group), "480")
expect("AUTHINFO USER", c.cmd("AUTHINFO USER " + user), "381")
reply = c.cmd("AUTHINFO PASS " + password + "-wrong")
if not (reply.startswith("481") or reply.startswith("502")):
    failures.append("wrong password: wanted 481 or 502, got %r" % reply)
c.close()

c = Conn(int(os.environ["ORVIK_AUTH_PORT"]))
expect("auth greeting", c.line(), "200")
expect("AUTHINFO USER", c.cmd("AUTHINFO USER " + user), "381")
expect("AUTHINFO PASS", c.cmd("AUTHINFO PASS " + password), "281")
expect("GROUP after AUTHINFO", c.cmd("GROUP " + group), "211 51 1 51 ")
c.close()

# Loopback only: nothing answers on another loopback address.
try:
    socket.create_connection(("127.0.0.2", int(os.environ["ORVIK_PORT"])), timeout=2).close()
    failures.append("innd also listens on 127.0.0.2")
except OSError:
    pass

for f in failures:
    print("inn-selftest: FAIL:", f, file=sys.stderr)
sys.exit(1 if failures else 0)
PY
echo "inn-selftest: ok"
