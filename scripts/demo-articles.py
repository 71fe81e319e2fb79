#!/usr/bin/env python3
"""Write the demo's hand-made articles as an rnews batch for feed_takethis.py.

  orvik.demo.talk      a few discussions, one of them seven levels deep
  orvik.demo.binaries  a small picture, uuencoded, posted in two parts

Deterministic apart from the dates, which lie in the last two days so that INN keeps them.

  python3 scripts/demo-articles.py --out /tmp/demo.rnews
"""
import argparse
import binascii
import email.utils
import struct
import time

TALK = "orvik.demo.talk"
BINARIES = "orvik.demo.binaries"

PEOPLE = [
    "Ada Lindqvist <ada@example.org>",
    "Bruno Keller <bruno@example.net>",
    "Chiara Fontana <chiara@example.com>",
    "Dmitri Orlov <dmitri@example.org>",
    "Eun-ji Park <eunji@example.net>",
]

# (key, parent key or None, author index, subject, body)
TALK_ARTICLES = [
    ("welcome", None, 0, "Welcome to the Orvik demo",
     "This group lives on the news server on your own machine.\n"
     "Select it, press Update Group, and read on.\n"),
    ("w1", "welcome", 1, None, "Thanks! Threads show up indented by their depth.\n"),
    ("w2", "w1", 2, None, "And a reply to a reply sits one level further in.\n"),
    ("w3", "w2", 3, None, "Three levels now. Does anyone read this far?\n"),
    ("w4", "w3", 4, None, "I do. Four levels.\n"),
    ("w5", "w4", 0, None, "Five. The thread view keeps up.\n"),
    ("w6", "w5", 1, None, "Six, and this is the deepest one here.\n"),
    ("w1b", "welcome", 3, None, "A second answer to the first article.\n"),
    ("kill", None, 2, "How do kill files work?",
     "Mark an author as read for a month, or leave them out for good.\n"),
    ("kill1", "kill", 4, None, "Pest Control in the menu bar. Try it on me.\n"),
    ("kill2", "kill1", 2, None, "Done. Your articles are gone :-)\n"),
    ("rot", None, 1, "Rot13 spoiler: the ending",
     "Gur ohgyre qvq vg.\n\n(Tools, ROT-13 turns it back.)\n"),
]


def message_id(key):
    return "<orvik-demo.%s@demo.example>" % key


def article(group, author, subject, date, key, refs, body):
    head = [
        "Path: demo.example!not-for-mail",
        "From: " + author,
        "Newsgroups: " + group,
        "Subject: " + subject,
        "Date: " + email.utils.formatdate(date),
        "Message-ID: " + message_id(key),
    ]
    if refs:
        head.append("References: " + " ".join(message_id(r) for r in refs))
    head.append("Lines: %d" % body.count("\n"))
    return ("\n".join(head) + "\n\n" + body).encode("ascii")


def talk(now):
    by_key = {}
    out = []
    for i, (key, parent, who, subject, body) in enumerate(TALK_ARTICLES):
        refs = []
        if parent is not None:
            parent_refs, parent_subject = by_key[parent]
            refs = parent_refs + [parent]
            subject = parent_subject if parent_subject.startswith("Re: ") else "Re: " + parent_subject
        by_key[key] = (refs, subject)
        date = now - 86400 + i * 600
        out.append(article(TALK, PEOPLE[who], subject, date, key, refs, body))
    return out


def picture():
    """A 48 x 32 24-bit BMP with a colour gradient."""
    width, height = 48, 32
    row = (width * 3 + 3) & ~3
    pixels = bytearray()
    for y in range(height):
        line = bytearray()
        for x in range(width):
            line += bytes((x * 5 % 256, y * 8 % 256, (x + y) * 3 % 256))
        pixels += line + b"\0" * (row - len(line))
    header = b"BM" + struct.pack("<IHHI", 54 + len(pixels), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(pixels), 2835, 2835, 0, 0)
    return header + info + bytes(pixels)


def binaries(now):
    data = picture()
    lines = [binascii.b2a_uu(data[i:i + 45]).decode("ascii") for i in range(0, len(data), 45)]
    half = len(lines) // 2
    first = "begin 644 orvik-demo.bmp\n" + "".join(lines[:half])
    second = "".join(lines[half:]) + "`\nend\n"
    out = []
    for part, body in ((1, first), (2, second)):
        subject = "Demo picture - orvik-demo.bmp (%d/2)" % part
        out.append(article(BINARIES, PEOPLE[4], subject, now - 7200 + part * 60,
                           "bmp-part%d" % part, [], body))
    return out


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--out", required=True, help="rnews batch file to write")
    args = ap.parse_args()
    now = int(time.time())
    with open(args.out, "wb") as f:
        for art in talk(now) + binaries(now):
            f.write(b"#! rnews %d\n" % len(art))
            f.write(art)


if __name__ == "__main__":
    main()
