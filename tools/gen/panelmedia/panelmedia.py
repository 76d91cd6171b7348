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
  plane_side.png  the own aircraft in the side view: a high-wing single seen from the left, nose
                  to the right, white with a dark outline, centred in a 2:1 picture (the panel
                  draws it twice as wide as high, pivoting on the centre).
  sidePanel.png   the side view in the panel editor's list: the sky gradient, a terrain
                  silhouette, an airspace cross-section and the course line.
  detailsPreview.png the details page in the panel editor's list: the element button, Maps and
                  Help along the top, frequency rows in alternating shades at the upper left, an
                  airport sketch (two crossing runways) at the upper right, description lines at
                  the lower left and weather lines at the lower right.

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


def segment_distance(x, y, p, q):
    ex, ey, wx, wy = q[0] - p[0], q[1] - p[1], x - p[0], y - p[1]
    t = max(0.0, min(1.0, (wx * ex + wy * ey) / (ex * ex + ey * ey)))
    return math.hypot(wx - ex * t, wy - ey * t)


def polygon_distance(points):
    """Signed distance to a simple polygon (negative inside)."""
    def shape(x, y):
        d = min(segment_distance(x, y, points[i], points[(i + 1) % len(points)]) for i in range(len(points)))
        inside = False
        for i in range(len(points)):
            (x0, y0), (x1, y1) = points[i], points[(i + 1) % len(points)]
            if (y0 > y) != (y1 > y) and x < x0 + (y - y0) * (x1 - x0) / (y1 - y0):
                inside = not inside
        return -d if inside else d
    return shape


def plane_side(out):
    width, height = 128, 64
    # Fuselage from the tail (left) to the spinner (right), fin, high wing and wheels.
    fuselage = polygon_distance([(10, 30), (16, 14), (24, 14), (34, 28), (78, 26), (84, 20), (104, 22), (114, 30),
                                 (114, 38), (100, 44), (40, 42), (14, 36)])
    wing = box(60, 17, 98, 22, 2.0)
    gear = lambda x, y: min(math.hypot(x - 92, y - 50) - 5.0, math.hypot(x - 50, y - 48) - 4.0,
                            segment_distance(x, y, (92, 42), (92, 48)) - 1.5)
    parts = lambda x, y: min(fuselage(x, y), wing(x, y), gear(x, y))
    rows = []
    for py in range(height):
        row = []
        for px in range(width):
            a = coverage(parts, px, py)
            face = coverage(lambda x, y: parts(x, y) + 1.5, px, py)
            value = round(face * 245 + (1 - face) * 30) if a > 0 else 0
            row.append((value, value, value, round(255 * a)))
        rows.append(row)
    write_png(os.path.join(out, "plane_side.png"), width, height, rows)


def side_preview(out):
    width, height = 256, 128
    terrain = polygon_distance([(0, 128), (0, 100), (30, 90), (60, 96), (95, 70), (120, 78), (150, 58), (175, 84),
                                (210, 92), (256, 80), (256, 128)])
    airspace = box(120, 30, 230, 64, 0.5)
    course = lambda x, y: min(segment_distance(x, y, (0, 50), (90, 40)), segment_distance(x, y, (90, 40), (256, 40))) - 1.5
    rows = []
    for py in range(height):
        t = py / (height - 1)
        sky = (round(50 + 110 * t), round(100 + 60 * t), round(255 - 35 * t))
        row = []
        for px in range(width):
            colour = sky
            a = coverage(airspace, px, py)
            if a > 0:
                rim = coverage(lambda x, y: airspace(x, y) + 1.5, px, py)
                fill = tuple(round(c * 0.75 + n * 0.25) for c, n in zip(sky, (200, 40, 40)))
                edge = (200, 40, 40)
                mix = tuple(f * rim + e * (1 - rim) for f, e in zip(fill, edge))
                colour = tuple(round(c * (1 - a) + m * a) for c, m in zip(colour, mix))
            a = coverage(terrain, px, py)
            if a > 0:
                ground = (round(60 + 80 * (1 - t)), round(110 + 40 * (1 - t)), 50)
                colour = tuple(round(c * (1 - a) + g * a) for c, g in zip(colour, ground))
            a = coverage(course, px, py)
            if a > 0:
                colour = tuple(round(c * (1 - a) + 255 * a) for c in colour)
            row.append(colour + (255,))
        rows.append(row)
    write_png(os.path.join(out, "sidePanel.png"), width, height, rows)


def details_preview(out):
    width, height = 256, 144
    page, widget, light, dim, blue = (40, 40, 40), (90, 90, 90), (200, 200, 200), (140, 140, 140), (60, 110, 190)
    shapes = [(box(6, 5, 166, 21), widget), (box(172, 5, 210, 21), widget), (box(216, 5, 250, 21), widget)]
    shapes.append((box(12, 10, 96, 16, 2), light))
    # Frequency rows: a heading, then name and frequency, every other row on the highlight.
    shapes.append((box(8, 28, 70, 34, 2), light))
    for i in range(4):
        y = 38 + i * 9
        if i % 2 == 1:
            shapes.append((box(6, y - 1, 124, y + 8, 1), blue))
        shapes.append((box(10, y + 1, 58, y + 6, 1.5), dim))
        shapes.append((box(70, y + 1, 116, y + 6, 1.5), light))
    # The sketch: two runways crossing on a grass square.
    shapes.append((box(132, 28, 250, 76, 2), (70, 110, 60)))
    runway = lambda x, y: segment_distance(x, y, (146, 68), (236, 36)) - 3.5
    cross = lambda x, y: segment_distance(x, y, (160, 34), (222, 70)) - 2.5
    shapes.append((runway, (60, 60, 60)))
    shapes.append((cross, (75, 75, 75)))
    shapes.append((lambda x, y: segment_distance(x, y, (150, 66.5), (232, 37.5)) - 0.6, light))
    # Description (left) and weather (right) text lines.
    for i in range(6):
        y = 86 + i * 9
        shapes.append((box(8, y, 112 - 14 * (i % 3), y + 5, 1.5), light if i == 0 else dim))
        shapes.append((box(134, y, 246 - 20 * ((i + 1) % 3), y + 5, 1.5), light if i == 0 else dim))
    write_png(os.path.join(out, "detailsPreview.png"), width, height, fill_rects(width, height, page, shapes))


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "..", "..", "media")
    os.makedirs(out, exist_ok=True)
    onesegment(out)
    check_preview(out)
    glider_preview(out)
    plane_side(out)
    side_preview(out)
    details_preview(out)


if __name__ == "__main__":
    main()
