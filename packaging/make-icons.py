#!/usr/bin/env python3
"""Draws Orvik's icon, a news page on a blue tile, as SVG and as PNG in the sizes the desktop
asks for. The PNGs are drawn here from the same shapes as the SVG, with nothing but the standard
library: run it again after changing the shapes and commit what it writes."""
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
SIZES = (48, 64, 128, 256)

# Shapes on a 256-unit square: (kind, x, y, w, h, radius, colour).
TILE = ("rect", 8, 8, 240, 240, 44, (0x1f, 0x4e, 0x8c))
PAGE = ("rect", 56, 44, 144, 168, 10, (0xf4, 0xf1, 0xe8))
HEAD = ("rect", 76, 66, 104, 22, 4, (0x1f, 0x4e, 0x8c))
LINES = [("rect", 76, y, w, 10, 3, (0x8a, 0x93, 0xa0))
         for y, w in ((104, 104), (124, 104), (144, 80), (164, 104), (184, 60))]
SHAPES = [TILE, PAGE, HEAD] + LINES


def svg():
    parts = ['<?xml version="1.0" encoding="UTF-8"?>',
             '<svg xmlns="http://www.w3.org/2000/svg" width="256" height="256" '
             'viewBox="0 0 256 256">']
    for _, x, y, w, h, r, (cr, cg, cb) in SHAPES:
        parts.append(f'  <rect x="{x}" y="{y}" width="{w}" height="{h}" rx="{r}" '
                     f'fill="#{cr:02x}{cg:02x}{cb:02x}"/>')
    parts.append('</svg>')
    return "\n".join(parts) + "\n"


def coverage(px, py, shape):
    """How much of the pixel square at (px, py), in 256 units, the rounded rectangle covers."""
    _, x, y, w, h, r, _ = shape
    inside = 0
    steps = 4
    for sy in range(steps):
        for sx in range(steps):
            qx = px + (sx + 0.5) / steps
            qy = py + (sy + 0.5) / steps
            if not (x <= qx <= x + w and y <= qy <= y + h):
                continue
            cx = min(max(qx, x + r), x + w - r)
            cy = min(max(qy, y + r), y + h - r)
            if (qx - cx) ** 2 + (qy - cy) ** 2 <= r * r:
                inside += 1
    return inside / (steps * steps)


def png(size):
    scale = 256 / size
    rows = []
    for j in range(size):
        row = bytearray([0])
        for i in range(size):
            r = g = b = a = 0.0
            for shape in SHAPES:
                c = coverage(i * scale, j * scale, shape) if scale <= 1 else sum(
                    coverage((i + u / 2) * scale, (j + v / 2) * scale, shape)
                    for u in range(2) for v in range(2)) / 4
                if c == 0:
                    continue
                sr, sg, sb = shape[6]
                r, g, b = (r * (1 - c) + sr * c, g * (1 - c) + sg * c, b * (1 - c) + sb * c)
                a = a + (255 - a) * c
            # Colours above are mixed as if the tile were opaque; the tile's own edge gives alpha.
            row += bytes((int(r), int(g), int(b), int(a)))
        rows.append(bytes(row))
    raw = zlib.compress(b"".join(rows), 9)

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))

    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0))
            + chunk(b"IDAT", raw) + chunk(b"IEND", b""))


def main():
    with open(os.path.join(HERE, "icons", "orvik.svg"), "w") as out:
        out.write(svg())
    for size in SIZES:
        with open(os.path.join(HERE, "icons", f"orvik-{size}.png"), "wb") as out:
            out.write(png(size))


if __name__ == "__main__":
    main()
