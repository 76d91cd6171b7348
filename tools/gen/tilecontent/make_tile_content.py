#!/usr/bin/env python3
"""Writes the built-in map-tile content table map2d/tiles/TileContentTable.cpp.

Source: Natural Earth's 1:10m land polygons as TopoJSON (`land-10m.json` of the npm package
`world-atlas`; quantized, delta-coded arcs in longitude/latitude degrees).

Every tile of zoom 0 to 11 gets a class: 1 when no land touches the tile (uniform water), 3 when
land covers it wholly south of 60 S (ice), 0 for every other tile (it needs an image of its own).
No tile is class 2 (uniform land): the rendered tiles show roads, places, rivers and lakes on
land, and the polygons cannot tell where they show nothing, so a tile that holds land north of
60 S always has its image (the map shows it, the area downloader fetches it).

Method, exact for the polygons as given:
- The rings are taken in the Web-Mercator plane of the program's tile maths, in units of zoom-11
  tiles (0 .. 2048 on both axes). A ring edge that jumps across the antimeridian is closed along
  the antimeridian and a line far south of the tiled world; the one ring that crosses it once
  (Antarctica, whose ring winds round the pole) thereby encloses the south, and rings that cross
  it twice get two detours that cancel except between their crossings.
- A zoom-11 tile is mixed when an edge passes through its open interior (edges lying on tile
  edges do not count). Every other tile lies wholly inside or outside the land, which even-odd
  counting of the edge crossings left of the tile's centre on its centre row tells.
- A tile of zoom z < 11 has class c when all four of its children have class c, else 0.

Layout (the lookup in map2d/tiles/TileMath.cpp): level z starts at O(z) = sum over i < z of
(4^i // 4 + 2), holds 4^z // 4 bytes of two-bit classes (tile k = y * 2^z + x at bit 2k mod 8 of
byte O(z) + 2k // 8) and two bytes of zero; the single tile of zoom 0 keeps its class in the
first of its two bytes. 1,398,125 bytes in all.

Usage: make_tile_content.py <land-10m.json> <TileContentTable.cpp>
"""
import json
import math
import sys

ZOOM = 11
N = 1 << ZOOM
LEVELS = 12
TABLE_SIZE = 1398125
ICE_LATITUDE = -60.0
# The program's tile maths take pi as 3.141592654; the tile edges here are the same.
PI = 3.141592654
DEG_PER_RAD = 57.29577950560105
# Far enough south that the closing line lies outside the tiled world.
SOUTH_CLOSE = -89.0


def tile_x(lon):
    return (lon + 180.0) / 360.0 * N


def tile_y(lat):
    lat = max(-89.9, min(89.9, lat))
    phi = lat / DEG_PER_RAD
    return (1.0 - math.log(math.tan(phi) + 1.0 / math.cos(phi)) / PI) * N * 0.5


def read_rings(path):
    with open(path, encoding="utf-8") as f:
        topo = json.load(f)
    (sx, sy), (tx, ty) = topo["transform"]["scale"], topo["transform"]["translate"]
    arcs = []
    for arc in topo["arcs"]:
        x = y = 0
        pts = []
        for dx, dy in arc:
            x += dx
            y += dy
            pts.append((x * sx + tx, y * sy + ty))
        arcs.append(pts)
    rings = []
    for geometry in topo["objects"]["land"]["geometries"]:
        polygons = geometry["arcs"]
        if geometry["type"] == "Polygon":
            polygons = [polygons]
        elif geometry["type"] != "MultiPolygon":
            raise SystemExit("unexpected geometry " + geometry["type"])
        for polygon in polygons:
            for ring in polygon:
                pts = []
                for i in ring:
                    a = arcs[i] if i >= 0 else arcs[~i][::-1]
                    pts.extend(a if not pts else a[1:])
                if pts[0] != pts[-1]:
                    raise SystemExit("open ring")
                rings.append(pts)
    return rings


def ring_segments(pts):
    """The ring's edges in zoom-11 tile units, antimeridian jumps closed to the south."""
    out = []
    south = tile_y(SOUTH_CLOSE)
    for (lon0, lat0), (lon1, lat1) in zip(pts, pts[1:]):
        if abs(lon1 - lon0) <= 180.0:
            out.append((tile_x(lon0), tile_y(lat0), tile_x(lon1), tile_y(lat1)))
            continue
        # Crossing the antimeridian: the latitude where the edge meets it.
        edge0 = 180.0 if lon0 > 0 else -180.0
        lon1u = lon1 + (360.0 if lon0 > 0 else -360.0)
        t = (edge0 - lon0) / (lon1u - lon0) if lon1u != lon0 else 0.0
        ymid = tile_y(lat0 + t * (lat1 - lat0))
        x0, x1 = tile_x(edge0), tile_x(-edge0)
        path = [(tile_x(lon0), tile_y(lat0)), (x0, ymid), (x0, south), (x1, south), (x1, ymid),
                (tile_x(lon1), tile_y(lat1))]
        for a, b in zip(path, path[1:]):
            out.append((a[0], a[1], b[0], b[1]))
    return out


def mark_mixed(mixed, x0, y0, x1, y1):
    """Marks the zoom-11 tiles whose open interior the edge passes through."""
    if x0 > x1:
        x0, y0, x1, y1 = x1, y1, x0, y0
    if x0 == x1:
        if x0 == math.floor(x0):
            return  # on a column edge
        pieces = [(x0, min(y0, y1), max(y0, y1))]
        cols = [int(math.floor(x0))]
    else:
        pieces = []
        cols = []
        slope = (y1 - y0) / (x1 - x0)
        xa = x0
        while xa < x1:
            xb = min(math.floor(xa) + 1.0, x1)
            ya, yb = y0 + (xa - x0) * slope, y0 + (xb - x0) * slope
            pieces.append((xa, min(ya, yb), max(ya, yb)))
            cols.append(int(math.floor(xa)))
            xa = xb
    for (_, ya, yb), c in zip(pieces, cols):
        if c < 0 or c >= N:
            continue
        if ya == yb:
            if ya == math.floor(ya):
                continue  # on a row edge
            r0 = r1 = int(math.floor(ya))
        else:
            r0, r1 = int(math.floor(ya)), int(math.ceil(yb)) - 1
        for r in range(max(r0, 0), min(r1, N - 1) + 1):
            mixed[r * N + c] = 1


def zoom11_classes(rings):
    mixed = bytearray(N * N)
    crossings = [[] for _ in range(N)]
    for ring in rings:
        for x0, y0, x1, y1 in ring_segments(ring):
            mark_mixed(mixed, x0, y0, x1, y1)
            if y0 == y1:
                continue
            lo, hi = min(y0, y1), max(y0, y1)
            # Rows whose centre r + 0.5 lies in [lo, hi).
            for r in range(max(math.ceil(lo - 0.5), 0), min(math.ceil(hi - 0.5), N)):
                yc = r + 0.5
                crossings[r].append(x0 + (yc - y0) * (x1 - x0) / (y1 - y0))
    ice_row = tile_y(ICE_LATITUDE)  # tiles whose top edge is at or below it lie south of 60 S
    classes = bytearray(N * N)
    for r in range(N):
        xs = sorted(crossings[r])
        # Land north of 60 S (and a row the line cuts) keeps its own image; see the docstring.
        land_class = 3 if r >= ice_row else 0
        k = 0
        inside = False
        base = r * N
        for c in range(N):
            centre = c + 0.5
            while k < len(xs) and xs[k] < centre:
                inside = not inside
                k += 1
            if mixed[base + c]:
                continue
            classes[base + c] = land_class if inside else 1
    return classes


def build_table(classes11):
    levels = [None] * LEVELS
    levels[ZOOM] = classes11
    for z in range(ZOOM - 1, -1, -1):
        n, child = 1 << z, levels[z + 1]
        cn = n * 2
        cur = bytearray(n * n)
        for y in range(n):
            for x in range(n):
                a = child[(2 * y) * cn + 2 * x]
                if a and a == child[(2 * y) * cn + 2 * x + 1] == child[(2 * y + 1) * cn + 2 * x] == \
                        child[(2 * y + 1) * cn + 2 * x + 1]:
                    cur[y * n + x] = a
        levels[z] = cur
    table = bytearray()
    for z in range(LEVELS):
        if z == 0:
            table += bytearray([levels[0][0], 0])  # the single tile's class in the first byte
            continue
        level = bytearray((1 << (2 * z)) // 4)
        for k, v in enumerate(levels[z]):
            level[(2 * k) // 8] |= v << ((2 * k) % 8)
        table += level + bytearray(2)
    if len(table) != TABLE_SIZE:
        raise SystemExit("table of %d bytes, expected %d" % (len(table), TABLE_SIZE))
    return table, levels


def literal_byte(b):
    # Escapes are always three octal digits, so a digit after one starts a character of its own.
    if 0x20 <= b < 0x7F and chr(b) not in '"\\?':
        return chr(b)
    return "\\%03o" % b


def write_cpp(path, table, counts):
    lines = [
        "// Generated by tools/gen/tilecontent/make_tile_content.py from Natural Earth's 1:10m land",
        "// polygons (public domain; npm package world-atlas 2.0.2, ISC). Do not edit.",
        "// Zoom-11 tiles: %d own image, %d water, %d land, %d ice." % tuple(counts),
        '#include "map2d/tiles/TileContentTable.h"',
        "",
        "// One string literal is by far the quickest form of the table to compile; every compiler this",
        "// program builds with takes literals of this length.",
        '#pragma GCC diagnostic ignored "-Woverlength-strings"',
        "",
        "// One byte more than the table for the literal's terminating zero.",
        "const char tileContentTableBytes[kTileContentTableSize + 1] =",
    ]
    per_line = 48
    for i in range(0, len(table), per_line):
        chunk = table[i:i + per_line]
        lines.append('    "' + "".join(literal_byte(b) for b in chunk) + '"')
    lines[-1] += ";"
    with open(path, "w", encoding="utf-8", newline="\n") as f:
        f.write("\n".join(lines) + "\n")


def main():
    if len(sys.argv) != 3:
        raise SystemExit(__doc__)
    rings = read_rings(sys.argv[1])
    classes11 = zoom11_classes(rings)
    table, levels = build_table(classes11)
    counts = [classes11.count(c) for c in range(4)]
    write_cpp(sys.argv[2], table, counts)
    for z in range(LEVELS):
        print("zoom %2d: %s" % (z, " ".join("%d" % levels[z].count(c) for c in range(4))))


if __name__ == "__main__":
    main()
