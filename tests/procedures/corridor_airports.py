#!/usr/bin/env python3
"""Reference for the airports along a route: distances from the route line with shapely.

Each course segment is measured in the local frame of its first point, the projection the
program uses (x = longitude offset x 111194.940345393 m x cos(latitude of the first point),
z = latitude offset x 111194.940345393 m). An airport's distance from the route is its smallest
distance to a segment; its place in the answer is the first segment that comes that close.
route_profile_test.cpp reads the output, committed as tests/data/procedures/corridor_airports.txt:

    python3 tests/procedures/corridor_airports.py > tests/data/procedures/corridor_airports.txt
"""
import math

from shapely.geometry import LineString, Point

M = 111194.940345393
WIDTH = 10000.0
ROUTE = [(11.0, 48.0), (11.4, 48.1), (11.5, 48.4), (11.9, 48.45)]


def frame(ref, p):
    return ((p[0] - ref[0]) * M * math.cos(math.radians(ref[1])), (p[1] - ref[1]) * M)


def offset(ref, east, north):
    return (ref[0] + east / (M * math.cos(math.radians(ref[1]))), ref[1] + north / M)


# (ident, east, north of route point, route point index, kind): kind 0 plain, 1 heliport, 2 closed
AIRPORTS = [
    ("EDAA", 0, 3000, 0, 0), ("EDAB", 2000, -6000, 0, 0), ("EDAC", 15000, 4500, 1, 0),
    ("EDAD", 8496, 15614, 1, 0), ("EDAE", 5100, 12000, 1, 0), ("EDAF", 8000, 500, 2, 0),
    ("EDAG", 4000, 0, 3, 0), ("EDAH", 12000, -1000, 2, 1), ("EDAI", 20000, 800, 2, 2),
    ("EDAJ", -3000, -1000, 0, 0), ("EDAK", -1265, 17787, 1, 0),
]


def main():
    print("route", " ".join("%.6f %.6f" % p for p in ROUTE))
    for ident, east, north, index, kind in AIRPORTS:
        pos = offset(ROUTE[index], east, north)
        best, best_seg = None, None
        for s in range(len(ROUTE) - 1):
            a = ROUTE[s]
            d = LineString([frame(a, a), frame(a, ROUTE[s + 1])]).distance(Point(frame(a, pos)))
            if best is None or d < best:
                best, best_seg = d, s
        print("airport %s %.9f %.9f %d %.3f %d" % (ident, pos[0], pos[1], kind, best, best_seg))


if __name__ == "__main__":
    main()
