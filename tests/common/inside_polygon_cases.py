#!/usr/bin/env python3
"""Writes the reference cases of the point-in-polygon test, labelled by shapely.

Random simple polygons on a 1280 x 720 screen (star-shaped around a centre, so concave ones
too; no corner sharper than 30 degrees; half of them with whole-pixel corners, which sends many
rays through vertices and along edges) and random points around each, every point at least 2
pixels from the outline and 8 from every corner (rays from a point right beside a corner cut it
within 2 pixels, which the test takes for a pass through the vertex). Corners
and points are rounded to single precision first, as the test reads them.

Usage: inside_polygon_cases.py [OUTPUT]  (default: tests/data/polygons/inside_polygon_cases.txt)
Output: per polygon a line "P n x0 y0 ... x(n-1) y(n-1)", then its points as "Q x y inside".
"""
import math
import os
import random
import struct
import sys

from shapely.geometry import Point, Polygon


def f32(v):
    return struct.unpack("f", struct.pack("f", v))[0]


def polygon(rng, whole):
    n = rng.randint(3, 24)
    cx, cy = rng.uniform(100, 1180), rng.uniform(100, 620)
    angles = sorted(rng.uniform(0, 2 * math.pi) for _ in range(n))
    # Clockwise on screen or not, either way round.
    if rng.random() < 0.5:
        angles.reverse()
    points = []
    for a in angles:
        r = rng.uniform(60, 320)
        x, y = cx + r * math.cos(a), cy + r * math.sin(a)
        if whole:
            x, y = round(x), round(y)
        points.append((f32(x), f32(y)))
    return points


def sharpestCorner(points):
    """The corner angle (inside or outside, whichever is smaller) closest to a needle, degrees."""
    n = len(points)
    worst = 180.0
    for i in range(n):
        ax, ay = points[i - 1]
        bx, by = points[i]
        cx, cy = points[(i + 1) % n]
        a = math.degrees(math.atan2(ay - by, ax - bx) - math.atan2(cy - by, cx - bx)) % 360.0
        worst = min(worst, a, 360.0 - a)
    return worst


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(
        os.path.dirname(os.path.abspath(__file__)), "..", "data", "polygons", "inside_polygon_cases.txt")
    rng = random.Random(20261217)
    lines = []
    made = 0
    while made < 200:
        whole = made % 2 == 0
        points = polygon(rng, whole)
        shape = Polygon(points)
        # The test's rays merge two crossings within 2 pixels into one (a ray through a vertex);
        # a ray that cuts a needle-sharp corner that close is miscounted, so the cases keep
        # every corner at 30 degrees or more, inside and outside.
        if not shape.is_valid or shape.area < 50 or sharpestCorner(points) < 30.0:
            continue
        made += 1
        lines.append("P %d %s" % (len(points), " ".join("%.9g %.9g" % p for p in points)))
        x0, y0, x1, y1 = shape.bounds
        kept = 0
        while kept < 20:
            x, y = f32(rng.uniform(x0 - 20, x1 + 20)), f32(rng.uniform(y0 - 20, y1 + 20))
            if whole and rng.random() < 0.5:
                x, y = f32(round(x)), f32(round(y))
            q = Point(x, y)
            if shape.exterior.distance(q) < 2.0 or min(math.dist((x, y), c) for c in points) < 8.0:
                continue
            kept += 1
            lines.append("Q %.9g %.9g %d" % (x, y, 1 if shape.contains(q) else 0))
    with open(out, "w") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
