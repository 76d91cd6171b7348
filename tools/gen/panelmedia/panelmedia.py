#!/usr/bin/env python3
"""Draws the pictures of the information panels into media/ (or into OUTDIR when given).

  onesegment.png  the nine-slice background of the one-value and glide information panels: a
                  rounded plate, white with a soft vertical shade and a darker rim, which the panel
                  tints with its colour. Its corners take 0.4 of the picture's width and height, as
                  the panels cut it (corner share 0.4, at most 0.1 of the screen's smaller side).
  glider_preview.png the glider panel in the panel editor's list: its table of 9 rows and 4
                  columns in the panel's own cell colours, blue fading across, green down.
  checkPreview.png the checklist panel in the panel editor's list: a dark page with the aircraft
                  box on top, the checklist names on the left and ticked items on the right.

Run from anywhere:  python3 tools/gen/panelmedia/panelmedia.py [OUTDIR]
Plain python3 (zlib only); the output is the same on every run. The pictures are committed and a
test runs this script into a scratch folder and compares the files byte for byte.
"""

import math
import os
import struct
import sys
import zlib

SAMPLES = 4  # per axis, for anti-aliased edges


def write_png(path, width, height, pixels):
    """pixels: rows of (r, g, b, a) tuples, 8 bits each."""
    raw = bytearray()
    for row in pixels:
        raw.append(0)
        for r, g, b, a in row:
            raw += bytes((r, g, b, a))

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n"
    png += chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(bytes(raw), 9))
    png += chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(png)


def round_rect_distance(x, y, x0, y0, x1, y1, r):
    """Signed distance to a rounded rectangle (negative inside)."""
    cx, cy = (x0 + x1) / 2, (y0 + y1) / 2
    hx, hy = (x1 - x0) / 2 - r, (y1 - y0) / 2 - r
    qx, qy = abs(x - cx) - hx, abs(y - cy) - hy
    outside = math.hypot(max(qx, 0.0), max(qy, 0.0))
    return min(max(qx, qy), 0.0) + outside - r


def coverage(shape, px, py):
    # The distance functions are 1-Lipschitz: a pixel whose centre lies further than its half
    # diagonal from the edge is wholly inside or outside.
    d = shape(px + 0.5, py + 0.5)
    if d > 0.75:
        return 0.0
    if d < -0.75:
        return 1.0
    inside = 0
    for sy in range(SAMPLES):
        for sx in range(SAMPLES):
            if shape(px + (sx + 0.5) / SAMPLES, py + (sy + 0.5) / SAMPLES) < 0:
                inside += 1
    return inside / (SAMPLES * SAMPLES)


def onesegment(out):
    size, inset, radius, rim = 128, 2.0, 22.0, 3.0
    outer = lambda x, y: round_rect_distance(x, y, inset, inset, size - inset, size - inset, radius)
    inner = lambda x, y: round_rect_distance(x, y, inset + rim, inset + rim, size - inset - rim, size - inset - rim,
                                             radius - rim)
    rows = []
    for py in range(size):
        row = []
        # White at the top, a little darker towards the bottom; the rim darker still.
        shade = 255 - round(40 * py / (size - 1))
        for px in range(size):
            a = coverage(outer, px, py)
            face = coverage(inner, px, py)
            value = round(face * shade + (1 - face) * 150) if a > 0 else 0
            row.append((value, value, value, round(255 * a)))
        rows.append(row)
    write_png(os.path.join(out, "onesegment.png"), size, size, rows)


def fill_rects(width, height, background, shapes):
    """shapes: (distance function, (r, g, b)) painted in order over an opaque background."""
    rows = []
    for py in range(height):
        row = []
        for px in range(width):
            colour = background
            for shape, rgb in shapes:
                a = coverage(shape, px, py)
                if a > 0:
                    colour = tuple(round(c * (1 - a) + n * a) for c, n in zip(colour, rgb))
            row.append(colour + (255,))
        rows.append(row)
    return rows


def box(x0, y0, x1, y1, r=3.0):
    return lambda x, y: round_rect_distance(x, y, x0, y0, x1, y1, r)


def tick(x0, y0, size, half_width):
    """A check mark in the square at (x0, y0) of that size."""
    a, b, c = (x0 + 0.1 * size, y0 + 0.55 * size), (x0 + 0.4 * size, y0 + 0.85 * size), (x0 + 0.9 * size, y0 + 0.15 * size)

    def segment(x, y, p, q):
        ex, ey, wx, wy = q[0] - p[0], q[1] - p[1], x - p[0], y - p[1]
        t = max(0.0, min(1.0, (wx * ex + wy * ey) / (ex * ex + ey * ey)))
        return math.hypot(wx - ex * t, wy - ey * t)

    return lambda x, y: min(segment(x, y, a, b), segment(x, y, b, c)) - half_width


def check_preview(out):
    width, height = 256, 128
    page, widget, light, green = (40, 40, 40), (90, 90, 90), (200, 200, 200), (80, 200, 110)
    shapes = [(box(8, 6, 120, 22), widget), (box(128, 6, 248, 22), widget), (box(8, 30, 72, 120), widget)]
    for i in range(4):
        y = 36 + i * 20
        shapes.append((box(12, y, 68, y + 12, 2), light if i == 0 else (150, 150, 150)))
    shapes.append((box(80, 30, 248, 120), widget))
    for i in range(4):
        y = 36 + i * 21
        shapes.append((tick(86, y, 14, 1.6), green))
        shapes.append((box(106, y + 3, 236 - 18 * (i % 2), y + 11, 2), light))
    write_png(os.path.join(out, "checkPreview.png"), width, height, fill_rects(width, height, page, shapes))


def glider_preview(out):
    width, height = 256, 144
    rows = []
    for py in range(height):
        r = py * 9 // height
        row = []
        for px in range(width):
            c = px * 4 // width
            span_c = 0 if r == 3 else (c - c % 2 if r < 3 else c)
            colour = (0, 16 * r, (384 - 128 * span_c) // 3)
            # A darker gap between the cells, as their text boxes read on screen.
            edge = px * 4 % width < 4 and r >= 4 or py * 9 % height < 9
            row.append(tuple(v // 2 for v in colour) + (255,) if edge else colour + (255,))
        rows.append(row)
    write_png(os.path.join(out, "glider_preview.png"), width, height, rows)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "..", "..", "media")
    os.makedirs(out, exist_ok=True)
    onesegment(out)
    check_preview(out)
    glider_preview(out)


if __name__ == "__main__":
    main()
