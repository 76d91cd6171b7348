#!/usr/bin/env python3
"""Independent reference of the map's view transform: spans, bounds with the pole slide, the
query box, rotated bounds, chart position <-> pixel and the position test, written from the
map's rules rather than from its C++ code. Prints the C++ table that Map2DViewReferenceTest
compares against (tests/map2d/ViewReferenceTable.h):

    python3 tests/map2d/view_reference.py > tests/map2d/ViewReferenceTable.h
"""
import math
import struct

M_PER_DEG = 111194.940345393
M_PER_DEG_PIXEL = 111194.9403599124
DEG_PER_RAD = 57.29577950560105


def f32(v):
    return struct.unpack("f", struct.pack("f", v))[0]


def wrap360(a):
    r = math.fmod(a, 360.0)
    if r < 0.0:
        r += 360.0
    if r >= 360.0:
        r -= 360.0
    return r


def angle180(a):
    r = math.fmod(a, 360.0)
    if r > 180.0:
        r -= 360.0
    elif r < -180.0:
        r += 360.0
    return r


class View:
    def __init__(self, centre, zoom, width, height, radius, pan=(0.0, 0.0), drag=(0.0, 0.0), dragging=False):
        self.pan = list(pan)
        self.drag = list(drag)
        lon = centre[0] + self.pan[0] + self.drag[0]
        lat = centre[1] + self.pan[1] + self.drag[1]
        m = float(radius)
        # Spans and resolution.
        self.latSpan = height / zoom / M_PER_DEG
        self.queryLatSpan = (height + 2 * m) / zoom / M_PER_DEG
        phi = min(max(lat, 0.5 * self.latSpan - 89.9), 89.9 - 0.5 * self.latSpan)
        self.metersPerPixel = self.latSpan * M_PER_DEG_PIXEL / height
        self.lonSpan = min(180.0, width / zoom / math.cos(phi / DEG_PER_RAD) / M_PER_DEG)
        self.queryLonSpan = (width + 2 * m) / zoom / math.cos(phi / DEG_PER_RAD) / M_PER_DEG
        # Bounds, sliding back from the poles.
        self.west = angle180(lon - 0.5 * self.lonSpan)
        self.east = angle180(lon + 0.5 * self.lonSpan)
        self.north = lat + 0.5 * self.latSpan
        self.south = lat - 0.5 * self.latSpan
        off = self.drag if dragging else self.pan
        if self.north > 89.0:
            d = 89.0 - self.north
            self.south += d
            off[1] += d
            self.north = 89.0
        if self.south < -89.0:
            d = -89.0 - self.south
            self.north += d
            off[1] += d
            self.south = -89.0
        self.qWest = angle180(self.west - self.lonSpan / width * m)
        self.qEast = angle180(self.east + self.lonSpan / width * m)
        self.qNorth = min(89.0, max(-89.0, self.north + self.latSpan / height * m))
        self.qSouth = min(89.0, max(-89.0, self.south - self.latSpan / height * m))
        r = 0.25 * height + 0.5 * math.hypot(width, height)  # no button height without a context
        cx, cy = 0.5 * width, 0.5 * height
        self.rWest = angle180(f32(cx - r) * self.lonSpan / width + self.west)
        self.rEast = angle180(f32(cx + r) * self.lonSpan / width + self.west)
        self.rNorth = self.north - f32(cy - r) * self.latSpan / height
        self.rSouth = self.north - f32(cy + r) * self.latSpan / height
        self.width, self.height = width, height

    def to_pixel(self, lon, lat):
        w = wrap360(self.west)
        e = wrap360(self.east)
        while e <= w:
            e += 360.0
        lp = wrap360(lon)
        mid = 0.5 * (w + e)
        while abs(lp + 360.0 - mid) < abs(lp - mid):
            lp += 360.0
        x = f32(angle180(lp - w) / angle180(e - w) * self.width)
        y = f32((self.north - lat) / (self.north - self.south) * self.height)
        return x, y

    def to_chart(self, x, y):
        return angle180(x * self.lonSpan / self.width + self.west), self.north - y * self.latSpan / self.height

    def inside(self, lon, lat, lon_margin, lat_margin):
        w = wrap360(self.qWest)
        e = wrap360(self.qEast)
        while e <= w:
            e += 360.0
        low = w - lon_margin
        lp = lon
        while lp <= low:
            lp += 360.0
        while lp > low + 360.0:
            lp -= 360.0
        return lp <= e + lon_margin and self.qSouth - lat_margin <= lat <= self.qNorth + lat_margin


# (centre, zoom, width, height, symbol radius, pan, drag, dragging)
VIEWS = [
    ((9.1, 48.52), 1080 / 83396.20525904474, 1920, 1080, 56, (0, 0), (0, 0), False),
    ((180.0, 10.0), 0.002, 1280, 720, 36, (0, 0), (0, 0), False),       # across the 180 degree meridian
    ((-179.5, -33.0), 0.02, 800, 600, 30, (0.2, 0.1), (0, 0), False),  # west of it, panned
    ((10.0, 88.7), 0.004, 1000, 800, 40, (0.0, 0.0), (0, 0), False),   # pole slide on the pan offset
    ((10.0, -88.0), 0.004, 1000, 800, 40, (0, 0), (0.0, -0.5), True),   # south pole slide while dragging
    ((0.0, 0.0), 0.00005, 1280, 720, 36, (0, 0), (0, 0), False),       # zoomed out: lonSpan held at 180
    ((151.2, -33.9), 1.25, 640, 480, 25, (0, 0), (0, 0), False),       # zoomed right in
]
POINTS = [(9.1, 48.52), (-175.0, 10.0), (179.0, 10.5), (170.0, 9.0), (-179.9, -33.1), (12.0, 88.5),
          (10.0, -88.2), (90.0, 45.0), (151.21, -33.905), (-0.5, 0.3)]
PIXELS = [(0.0, 0.0), (100.5, 33.25), (640.0, 360.0), (-20.0, 900.0)]
MARGINS = [(0.0, 0.0), (0.05, 0.02), (1.0, 1.0)]


def cpp(v):
    return repr(float(v))


def main():
    out = []
    out.append("// Generated by view_reference.py; do not edit.")
    out.append("#pragma once")
    out.append("namespace viewref {")
    out.append("struct ViewCase { double lon, lat, zoom; int width, height, radius; double panLon, panLat, dragLon, dragLat; bool dragging;")
    out.append("  double lonSpan, latSpan, queryLonSpan, metersPerPixel, west, north, east, south;")
    out.append("  double qWest, qNorth, qEast, qSouth, rWest, rNorth, rEast, rSouth, panLatAfter, dragLatAfter; };")
    out.append("struct PixelCase { int view; double lon, lat; float x, y; };")
    out.append("struct ChartCase { int view; float x, y; double lon, lat; };")
    out.append("struct InsideCase { int view; double lon, lat, lonMargin, latMargin; bool inside; };")
    views, pixels, charts, insides = [], [], [], []
    for i, (c, z, w, h, r, pan, drag, dragging) in enumerate(VIEWS):
        v = View(c, z, w, h, r, pan, drag, dragging)
        views.append("  {" + ", ".join([cpp(c[0]), cpp(c[1]), cpp(z), str(w), str(h), str(r), cpp(pan[0]), cpp(pan[1]),
                                         cpp(drag[0]), cpp(drag[1]), "true" if dragging else "false",
                                         cpp(v.lonSpan), cpp(v.latSpan), cpp(v.queryLonSpan), cpp(v.metersPerPixel),
                                         cpp(v.west), cpp(v.north), cpp(v.east), cpp(v.south), cpp(v.qWest), cpp(v.qNorth),
                                         cpp(v.qEast), cpp(v.qSouth), cpp(v.rWest), cpp(v.rNorth), cpp(v.rEast), cpp(v.rSouth),
                                         cpp(v.pan[1]), cpp(v.drag[1])]) + "},")
        for lon, lat in POINTS:
            x, y = v.to_pixel(lon, lat)
            pixels.append("  {%d, %s, %s, %rf, %rf}," % (i, cpp(lon), cpp(lat), x, y))
            for lm, am in MARGINS:
                insides.append("  {%d, %s, %s, %s, %s, %s}," % (i, cpp(lon), cpp(lat), cpp(lm), cpp(am),
                                                                "true" if v.inside(lon, lat, lm, am) else "false"))
        for x, y in PIXELS:
            lon, lat = v.to_chart(f32(x), f32(y))
            charts.append("  {%d, %rf, %rf, %s, %s}," % (i, x, y, cpp(lon), cpp(lat)))
    out.append("inline const ViewCase views[] = {")
    out += views
    out.append("};")
    out.append("inline const PixelCase pixels[] = {")
    out += pixels
    out.append("};")
    out.append("inline const ChartCase charts[] = {")
    out += charts
    out.append("};")
    out.append("inline const InsideCase insides[] = {")
    out += insides
    out.append("};")
    out.append("}  // namespace viewref")
    print("\n".join(out))


if __name__ == "__main__":
    main()
