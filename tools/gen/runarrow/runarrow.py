#!/usr/bin/env python3
"""Draws media/runArrow.png: the landing-direction arrow of the procedure previews.

Usage: python3 tools/gen/runarrow/runarrow.py [OUTPUT]   (default: media/runArrow.png)

A 64 x 128 picture, white with a dark edge so that it reads on any sketch, pointing up. The
arrow is drawn on the approach side of the threshold: its tip, the threshold, lies a fifth of
the picture's height above the picture's top edge, so the drawer turns and places it about the
pivot (0.5, -0.2) of the picture. Plain Python (zlib only); the same bytes on every run.
"""
import struct
import sys
import zlib

W, H = 64, 128
SAMPLES = 4  # per axis, for the soft edges
EDGE = 3.0   # dark edge width, px


def inside_arrow(x, y, grow):
    """Whether (x, y) lies in the arrow grown by `grow` px: a head of 44 px and a shaft of 18 px."""
    cx = W / 2.0
    head_top, head_base, head_half = 4.0, 52.0, 28.0
    shaft_half, shaft_bottom = 9.0, 124.0
    # Shaft.
    if abs(x - cx) <= shaft_half + grow and head_base - 1 <= y <= shaft_bottom + grow:
        return True
    # Head: a triangle from (cx, head_top) to the base corners; the edges pushed out by `grow`.
    if y > head_base + grow or y < head_top - grow * 2.2:
        return False
    half = (y - head_top) / (head_base - head_top) * head_half
    return abs(x - cx) <= half + grow * 1.1


def pixel(px, py):
    body = edge = 0
    for sy in range(SAMPLES):
        for sx in range(SAMPLES):
            x = px + (sx + 0.5) / SAMPLES
            y = py + (sy + 0.5) / SAMPLES
            if inside_arrow(x, y, 0.0):
                body += 1
            elif inside_arrow(x, y, EDGE):
                edge += 1
    n = SAMPLES * SAMPLES
    alpha = (body + edge) / n
    if alpha == 0:
        return (0, 0, 0, 0)
    grey = round(255 * body / (body + edge) + 24 * edge / (body + edge))
    return (grey, grey, grey, round(255 * alpha))


def png(rows):
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    raw = b"".join(b"\0" + bytes(v for p in row for v in p) for row in rows)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", W, H, 8, 6, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else "media/runArrow.png"
    rows = [[pixel(x, y) for x in range(W)] for y in range(H)]
    with open(out, "wb") as f:
        f.write(png(rows))


if __name__ == "__main__":
    main()
