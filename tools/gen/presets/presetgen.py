#!/usr/bin/env python3
"""Draws the tile icons of the sensor setup presets into media/.

Usage: python3 tools/gen/presets/presetgen.py [MEDIA_DIR]

Each icon is 128 x 128 RGBA: a rounded badge in the preset's own colour with a white pictogram,
so it reads on light and dark skins alike. Shapes are signed distance functions (negative inside);
pixels near an edge take 4 x 4 samples for anti-aliasing. Only the standard library is used and the
output is the same on every run.
"""
import math
import os
import struct
import sys
import zlib

SIZE = 128


# ---- shapes (design space = pixels, y down) ----

def circle(cx, cy, r):
    return lambda x, y: math.hypot(x - cx, y - cy) - r


def box(x0, y0, x1, y1, r=0.0):
    cx, cy, hx, hy = (x0 + x1) / 2, (y0 + y1) / 2, (x1 - x0) / 2, (y1 - y0) / 2

    def f(x, y):
        qx, qy = abs(x - cx) - hx + r, abs(y - cy) - hy + r
        return min(max(qx, qy), 0.0) + math.hypot(max(qx, 0.0), max(qy, 0.0)) - r
    return f


def seg_dist(x, y, a, b):
    ex, ey, wx, wy = b[0] - a[0], b[1] - a[1], x - a[0], y - a[1]
    l2 = ex * ex + ey * ey
    t = max(0.0, min(1.0, (wx * ex + wy * ey) / l2)) if l2 > 0 else 0.0
    return math.hypot(wx - ex * t, wy - ey * t)


def line(points, hw):
    def f(x, y):
        return min(seg_dist(x, y, points[i], points[i + 1]) for i in range(len(points) - 1)) - hw
    return f


def polygon(v):
    def f(x, y):
        d, inside = 1e30, False
        j = len(v) - 1
        for i in range(len(v)):
            d = min(d, seg_dist(x, y, v[j], v[i]))
            if (v[i][1] > y) != (v[j][1] > y) and x < (v[j][0] - v[i][0]) * (y - v[i][1]) / (v[j][1] - v[i][1]) + v[i][0]:
                inside = not inside
            j = i
        return -d if inside else d
    return f


def arc(cx, cy, r, a0, a1, hw):
    """Stroke along a circle arc; angles in degrees, counter-clockwise on screen from the right."""
    lo, span = min(a0, a1), abs(a1 - a0)
    e0 = (cx + r * math.cos(math.radians(a0)), cy - r * math.sin(math.radians(a0)))
    e1 = (cx + r * math.cos(math.radians(a1)), cy - r * math.sin(math.radians(a1)))

    def f(x, y):
        t = (math.degrees(math.atan2(cy - y, x - cx)) - lo) % 360.0
        if t <= span:
            return abs(math.hypot(x - cx, y - cy) - r) - hw
        return min(math.hypot(x - e0[0], y - e0[1]), math.hypot(x - e1[0], y - e1[1])) - hw
    return f


def union(*fs):
    return lambda x, y: min(f(x, y) for f in fs)


def cut(a, b):
    return lambda x, y: max(a(x, y), -b(x, y))


def ring(cx, cy, r, hw):
    return lambda x, y: abs(math.hypot(x - cx, y - cy) - r) - hw


def outline(f, hw):
    return lambda x, y: abs(f(x, y)) - hw


# ---- rendering ----

def coverage(f, x, y):
    d = f(x + 0.5, y + 0.5)
    if d > 0.75:
        return 0.0
    if d < -0.75:
        return 1.0
    n = 0
    for i in range(4):
        for j in range(4):
            if f(x + (i + 0.5) / 4, y + (j + 0.5) / 4) < 0:
                n += 1
    return n / 16.0


def render(layers):
    """layers: (sdf, (r, g, b)) painted in order over a transparent picture."""
    px = [[(0.0, 0.0, 0.0, 0.0)] * SIZE for _ in range(SIZE)]
    for f, colour in layers:
        for y in range(SIZE):
            row = px[y]
            for x in range(SIZE):
                a = coverage(f, x, y)
                if a == 0.0:
                    continue
                r, g, b, da = row[x]
                oa = a + da * (1 - a)
                mix = [(c * a + dc * da * (1 - a)) / oa for c, dc in zip(colour, (r, g, b))]
                row[x] = (mix[0], mix[1], mix[2], oa)
    return px


def write_png(path, px, edge):
    raw = bytearray()
    for row in px:
        raw.append(0)
        for r, g, b, a in row:
            if a == 0.0:
                r, g, b = edge  # filtering at the badge edge does not pull in black
            raw += bytes((round(r), round(g), round(b), round(a * 255)))
    ihdr = struct.pack(">IIBBBBB", SIZE, SIZE, 8, 6, 0, 0, 0)

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    with open(path, "wb") as out:
        out.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", ihdr) + chunk(b"IDAT", zlib.compress(bytes(raw), 9)) +
                  chunk(b"IEND", b""))


WHITE = (255, 255, 255)
BADGE = box(6, 6, 122, 122, 22)


def aircraft(cx, cy, s):
    """Top view of a small aeroplane, nose up, span about 2 s."""
    return union(line([(cx, cy - 0.9 * s), (cx, cy + 0.9 * s)], 0.13 * s),
                 polygon([(cx - s, cy + 0.05 * s), (cx + s, cy + 0.05 * s), (cx + s, cy - 0.2 * s),
                          (cx + 0.1 * s, cy - 0.35 * s), (cx - 0.1 * s, cy - 0.35 * s), (cx - s, cy - 0.2 * s)]),
                 box(cx - 0.4 * s, cy + 0.62 * s, cx + 0.4 * s, cy + 0.82 * s, 0.05 * s))


def waves(cx, cy, a0, a1):
    return union(arc(cx, cy, 14, a0, a1, 3.5), arc(cx, cy, 26, a0, a1, 3.5))


def tablet(x0, y0, x1, y1):
    return union(outline(box(x0, y0, x1, y1, 8), 3.5), circle((x0 + x1) / 2, y1 - 7, 2.5))


ICONS = {
    # Flight planning: a map pin over a route.
    "posSimIcon.png": ((46, 125, 50), [
        line([(22, 100), (50, 86), (78, 98), (106, 84)], 3),
        cut(union(circle(64, 46, 24), polygon([(43, 58), (85, 58), (64, 96)])), circle(64, 46, 10))]),
    # The device's own sensors: a tablet showing a horizon.
    "tabletIcon.png": ((25, 118, 210), [
        tablet(30, 18, 98, 110),
        polygon([(38, 68), (90, 58), (90, 94), (38, 94)])]),
    # GNSS only: a satellite.
    "gnssIcon.png": ((0, 131, 143), [
        box(52, 52, 76, 76, 4),
        polygon([(18, 40), (44, 40), (44, 88), (18, 88)]),
        polygon([(84, 40), (110, 40), (110, 88), (84, 88)]),
        line([(44, 64), (52, 64)], 2.5), line([(76, 64), (84, 64)], 2.5),
        arc(64, 100, 10, 200, 340, 3)]),
    # The maker's WiFi unit: a box with antenna and radio waves.
    "mirvakIcon.png": ((69, 90, 100), [
        box(30, 66, 98, 104, 8),
        line([(84, 66), (84, 40)], 3.5),
        waves(84, 40, 20, 160),
        circle(46, 85, 5)]),
    # The maker: an attitude indicator emblem.
    "icon.png": ((30, 60, 110), [
        ring(64, 64, 42, 4),
        cut(circle(64, 64, 36), box(0, 0, 128, 64)),
        line([(30, 64), (54, 64), (64, 72), (74, 64), (98, 64)], 3.5)]),
    # Talos: a box tethered by a USB cable.
    "talosIcon.png": ((106, 27, 154), [
        box(24, 24, 80, 70, 8),
        line([(52, 70), (52, 88), (92, 88), (92, 76)], 3.5),
        box(84, 58, 100, 78, 2)]),
    # Levil: an aeroplane with a pitot tube.
    "levilIcon.png": ((191, 54, 12), [
        aircraft(64, 66, 46),
        line([(94, 62), (94, 44)], 2.5)]),
    # Generic GDL 90: a mast with waves to both sides.
    "gdl90Icon.png": ((55, 71, 79), [
        polygon([(64, 50), (76, 106), (52, 106)]),
        circle(64, 46, 7),
        waves(64, 46, 120, 240), waves(64, 46, -60, 60)]),
    # Tablet plus receiver.
    "combinationIcon.png": ((0, 105, 92), [
        tablet(18, 30, 70, 106),
        line([(96, 74), (96, 106)], 3.5),
        waves(96, 64, 30, 150),
        circle(96, 66, 5)]),
    # Traffic awareness: an aeroplane inside its warning rings.
    "pilotAwareIcon.png": ((183, 28, 28), [
        aircraft(64, 66, 24),
        arc(64, 64, 38, 20, 160, 3.5), arc(64, 64, 38, 200, 340, 3.5),
        arc(64, 64, 50, 30, 150, 3), arc(64, 64, 50, 210, 330, 3)]),
    # Autopilot: a control yoke.
    "flyboxIcon.png": ((239, 108, 0), [
        line([(30, 44), (30, 70), (98, 70), (98, 44)], 7),
        box(56, 62, 72, 108, 3),
        circle(64, 70, 10)]),
    # Electric aircraft: a lightning bolt under the sun.
    "elektrasolar.png": ((249, 168, 37), [
        polygon([(70, 16), (38, 70), (60, 70), (52, 112), (90, 52), (67, 52), (80, 16)])]),
    # Simulators: a game pad.
    "gamepadIcon.png": ((81, 45, 168), [
        cut(union(box(26, 46, 102, 86, 18), circle(36, 82, 16), circle(92, 82, 16)),
            union(box(33, 62, 53, 68), box(40, 55, 46, 75), circle(84, 60, 4), circle(92, 68, 4))),
    ]),
}


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "..", "..", "media")
    for name, (colour, shapes) in sorted(ICONS.items()):
        layers = [(BADGE, colour)] + [(s, WHITE) for s in shapes]
        write_png(os.path.join(out, name), render(layers), colour)
        print("wrote", name)


if __name__ == "__main__":
    main()
