#!/usr/bin/env python3
"""A news server that does not offer COMPRESS, made of INN and a relay on loopback:
127.0.0.1:LISTEN -> 127.0.0.1:UPSTREAM.

INN 2.7's nnrpd lists COMPRESS DEFLATE in every CAPABILITIES answer while no compression layer
is on, and has no setting that leaves it out. This relay passes every byte on unchanged except
the line "COMPRESS DEFLATE" of a CAPABILITIES answer, so a client sees the same INN without the
offer and stays uncompressed. With --tls-cert and --tls-key the relay is the TLS end towards the
client (TLS from the first byte, as on INN's nntps port) and speaks plain to INN, so that plain
and TLS fetches of one benchmark cross the same relay and differ only in TLS.

The upstream socket re-arms TCP_QUICKACK before each read, so INN's small send buffer does not
add delayed-acknowledgement stalls on the relay's leg (see bench/delay_proxy.py).

Bounded: exits after --lifetime seconds.

  python3 capability_relay.py --listen 11193 --upstream 1119 [--tls-cert C --tls-key K]
"""
import argparse
import select
import socket
import ssl
import threading
import time

DROPPED = b"COMPRESS DEFLATE"
CHUNK = 1 << 20


class CapabilityFilter:
    """The server-to-client stream: passed on as it comes, except while a CAPABILITIES answer
    is awaited, when it is read line by line and the COMPRESS line of that answer left out."""

    def __init__(self):
        self.awaited = 0      # CAPABILITIES commands whose answer has not been passed on yet
        self.in_list = False  # inside the answer's lines, after its 101 status line
        self.partial = b""    # a line not yet ended, kept while filtering

    def client_line(self, line):
        word = line.split(None, 1)[0].upper() if line.strip() else b""
        if word == b"CAPABILITIES":
            self.awaited += 1

    def server_data(self, data):
        if not self.awaited and not self.partial:
            return data
        data = self.partial + data
        self.partial = b""
        out = []
        start = 0
        while self.awaited:
            end = data.find(b"\r\n", start)
            if end < 0:
                self.partial = data[start:]
                return b"".join(out)
            line = data[start:end]
            if not self.in_list:
                self.in_list = line.startswith(b"101 ")
                out.append(data[start:end + 2])
            elif line == b".":
                self.in_list = False
                self.awaited -= 1
                out.append(data[start:end + 2])
            elif line.upper() != DROPPED:
                out.append(data[start:end + 2])
            start = end + 2
        out.append(data[start:])
        return b"".join(out)


def serve(client, upstream_port, context):
    upstream = None
    try:
        if context is not None:
            client = context.wrap_socket(client, server_side=True)
        upstream = socket.create_connection(("127.0.0.1", upstream_port), timeout=30)
        upstream.settimeout(None)
        for s in (client, upstream):
            s.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
        capabilities = CapabilityFilter()
        commands = b""
        while True:
            pending = context is not None and client.pending() > 0
            readable = [client] if pending else select.select([client, upstream], [], [], 600)[0]
            if not readable:
                return
            if client in readable:
                data = client.recv(CHUNK)
                if not data:
                    return
                commands += data
                *lines, commands = commands.split(b"\n")
                for line in lines:
                    capabilities.client_line(line)
                commands = commands[-4096:]
                upstream.sendall(data)
            if upstream in readable:
                upstream.setsockopt(socket.IPPROTO_TCP, socket.TCP_QUICKACK, 1)
                data = upstream.recv(CHUNK)
                if not data:
                    return
                client.sendall(capabilities.server_data(data))
    except (OSError, ssl.SSLError):
        return
    finally:
        for s in (client, upstream):
            if s is not None:
                try:
                    s.close()
                except OSError:
                    pass


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--listen", type=int, required=True)
    p.add_argument("--upstream", type=int, required=True)
    p.add_argument("--tls-cert")
    p.add_argument("--tls-key")
    p.add_argument("--lifetime", type=float, default=1800)
    args = p.parse_args()
    context = None
    if args.tls_cert:
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.minimum_version = ssl.TLSVersion.TLSv1_2
        context.load_cert_chain(args.tls_cert, args.tls_key)
    listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    listener.bind(("127.0.0.1", args.listen))
    listener.listen(16)
    deadline = time.monotonic() + args.lifetime
    while time.monotonic() < deadline:
        listener.settimeout(max(0.1, deadline - time.monotonic()))
        try:
            client, _ = listener.accept()
        except socket.timeout:
            continue
        client.settimeout(None)
        threading.Thread(target=serve, args=(client, args.upstream, context),
                         daemon=True).start()


if __name__ == "__main__":
    main()
