#!/usr/bin/env python3
"""Writes the reference table of the world-wide area tree for the C++ tests.

An enumeration of its own, in exact fractions: the globe (0..360 E, 90..-90 N) split level by
level by the column factors 5, 3, 3, 2, 2, 2, 2 and the row factors 5, 3, 3, 2, 2, 2, 1, each
area numbered when it is made (columns west to east, rows north to south inside a column), its
subtree numbered before its next sibling. The leaves are found again by their place in the
720 x 360 grid of half-degree cells.

The table (tests/data/chart/area_tree_reference.txt) has two kinds of line:
  area INDEX PARENT LEAF NW_LON NW_LAT SE_LON SE_LAT   (LEAF 1 for a leaf)
  point LON LAT LEAF_INDEX                             (a position inside exactly one leaf)
Run: area_tree_reference.py > tests/data/chart/area_tree_reference.txt
"""
import random
import sys
from fractions import Fraction

COLUMNS = [5, 3, 3, 2, 2, 2, 2]
ROWS = [5, 3, 3, 2, 2, 2, 1]


def enumerate_tree():
    areas = []  # index -> (parent, is_leaf, nw_lon, nw_lat, se_lon, se_lat)
    grid = {}   # (column, row) of the half-degree cell -> leaf index

    def split(index, level, west, north, east, south):
        if level == len(COLUMNS):
            return
        c, r = COLUMNS[level], ROWS[level]
        width = (east - west) / c
        height = (north - south) / r
        for i in range(c):
            for j in range(r):
                child = len(areas)
                w, n = west + i * width, north - j * height
                e, s = w + width, n - height
                leaf = level == len(COLUMNS) - 1
                areas.append((index, leaf, w, n, e, s))
                if leaf:
                    grid[(int(w * 2), int((90 - n) * 2))] = child
                split(child, level + 1, w, n, e, s)

    areas.append((-1, False, Fraction(0), Fraction(90), Fraction(360), Fraction(-90)))
    split(0, 0, Fraction(0), Fraction(90), Fraction(360), Fraction(-90))
    return areas, grid


def main():
    areas, grid = enumerate_tree()
    assert len(areas) == 431576 and len(grid) == 259200
    rng = random.Random(20261217)
    chosen = {0, 1, 7, 8, 10, 18171, 431575, len(areas) - 2}
    # The first and last area of every level, found by their sizes.
    sizes = {}
    for index, a in enumerate(areas):
        key = (a[4] - a[2], a[3] - a[5])
        sizes.setdefault(key, []).append(index)
    for members in sizes.values():
        chosen.add(members[0])
        chosen.add(members[-1])
    chosen.update(rng.randrange(len(areas)) for _ in range(400))
    out = sys.stdout
    for index in sorted(chosen):
        parent, leaf, w, n, e, s = areas[index]
        out.write(f"area {index} {parent} {int(leaf)} {float(w)!r} {float(n)!r} {float(e)!r} {float(s)!r}\n")
    points = 0
    while points < 600:
        lon = rng.uniform(0, 360)
        lat = rng.uniform(-90, 90)
        # Clear of every border by more than the tree's tolerance, so exactly one leaf holds it.
        if min(lon * 2 % 1, 1 - lon * 2 % 1, lat * 2 % 1, 1 - lat * 2 % 1) < 0.002:
            continue
        cell = (int(lon * 2), int((90 - lat) * 2))
        out.write(f"point {lon!r} {lat!r} {grid[cell]}\n")
        points += 1


if __name__ == "__main__":
    main()
