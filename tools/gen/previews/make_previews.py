#!/usr/bin/env python3
"""Draws the preview pictures of the preferences dialog into media/.

Each picture is a schematic moving-map screen for one chart style (dark, light, light over
chart tiles) and one usage profile (ultralight, glider, VFR, IFR): a top info strip, the map
with terrain patches and what that profile shows (airspace rings, airfields, glider sites,
airways), the route with the aircraft, and the menu bar of ten buttons. Only simple shapes,
standard library only; the output is the same on every run.

Run from the repository root: python3 tools/gen/previews/make_previews.py
"""
import math
import os
import struct
import zlib

W, H = 320, 240

# Pictures by style (rows) and profile (columns); both IFR profiles share one picture.
NAMES = {
    ("dark", "ul"): "screen3.png", ("dark", "glider"): "screen5.png",
    ("dark", "vfr"): "screen6.png", ("dark", "ifr"): "screen7.png",
    ("light", "ul"): "screen8.png", ("light", "glider"): "screen9.png",
    ("light", "vfr"): "screen10.png", ("light", "ifr"): "screen11.png",
    ("tiles", "ul"): "screen12.png", ("tiles", "glider"): "screen13.png",
    ("tiles", "vfr"): "screen14.png", ("tiles", "ifr"): "screen15.png",
}

THEMES = {
    "dark": dict(bg=(27, 35, 48), terrain=[(38, 52, 44), (52, 60, 44)], tile=None, bar=(12, 16, 22),
                 button=(46, 56, 72), text=(200, 210, 220), airport=(110, 200, 255), airway=(150, 170, 190)),
    "light": dict(bg=(232, 238, 240), terrain=[(212, 226, 200), (226, 216, 188)], tile=None, bar=(200, 206, 212),
                  button=(246, 248, 250), text=(50, 60, 70), airport=(30, 90, 170), airway=(90, 100, 120)),
    "tiles": dict(bg=(226, 234, 214), terrain=[(200, 218, 184), (222, 210, 176)], tile=(214, 224, 202),
                  bar=(200, 206, 212), button=(246, 248, 250), text=(50, 60, 70), airport=(30, 90, 170),
                  airway=(90, 100, 120)),
}
CTR = (200, 40, 60)
CLASS_E = (40, 90, 200)
ROUTE = (210, 40, 200)
AIRCRAFT = (250, 200, 30)
GLIDER = (20, 150, 60)
OUTLINE = (20, 20, 20)

TOP, BOTTOM = 18, H - 24


class Canvas:
    def __init__(self):
        self.palette = []
        self.index = {}
        self.pixels = bytearray(W * H)

    def colour(self, rgb):
        if rgb not in self.index:
            self.index[rgb] = len(self.palette)
            self.palette.append(rgb)
        return self.index[rgb]

    def put(self, x, y, c):
        if 0 <= x < W and 0 <= y < H:
            self.pixels[y * W + x] = c

    def rect(self, x0, y0, x1, y1, rgb):
        c = self.colour(rgb)
        for y in range(max(0, y0), min(H, y1)):
            self.pixels[y * W + max(0, x0):y * W + min(W, x1)] = bytes([c]) * (min(W, x1) - max(0, x0))

    def ellipse(self, cx, cy, rx, ry, rgb, ring=0.0, clip=(0, H)):
        c = self.colour(rgb)
        for y in range(max(clip[0], int(cy - ry - 1)), min(clip[1], int(cy + ry + 2))):
            for x in range(max(0, int(cx - rx - 1)), min(W, int(cx + rx + 2))):
                d = math.hypot((x - cx) / rx, (y - cy) / ry)
                if d <= 1.0 and (ring == 0.0 or d >= 1.0 - ring / min(rx, ry)):
                    self.pixels[y * W + x] = c

    def line(self, x0, y0, x1, y1, rgb, width=1.0, clip=(0, H)):
        c = self.colour(rgb)
        steps = int(max(abs(x1 - x0), abs(y1 - y0))) + 1
        r = width / 2.0
        for i in range(steps + 1):
            t = i / steps
            px, py = x0 + (x1 - x0) * t, y0 + (y1 - y0) * t
            for y in range(int(py - r), int(py + r) + 1):
                if not clip[0] <= y < clip[1]:
                    continue
                for x in range(int(px - r), int(px + r) + 1):
                    if (x - px) ** 2 + (y - py) ** 2 <= r * r + 0.25:
                        self.put(x, y, c)

    def polygon(self, points, rgb):
        c = self.colour(rgb)
        ys = [p[1] for p in points]
        for y in range(max(0, int(min(ys))), min(H, int(max(ys)) + 1)):
            xs = []
            for (ax, ay), (bx, by) in zip(points, points[1:] + points[:1]):
                if (ay <= y + 0.5 < by) or (by <= y + 0.5 < ay):
                    xs.append(ax + (y + 0.5 - ay) * (bx - ax) / (by - ay))
            xs.sort()
            for a, b in zip(xs[0::2], xs[1::2]):
                for x in range(int(round(a)), int(round(b))):
                    self.put(x, y, c)

    def png(self):
        raw = b"".join(b"\0" + bytes(self.pixels[y * W:(y + 1) * W]) for y in range(H))

        def chunk(kind, data):
            return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

        plte = b"".join(bytes(rgb) for rgb in self.palette)
        return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", W, H, 8, 3, 0, 0, 0)) +
                chunk(b"PLTE", plte) + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def draw(style, profile):
    t = THEMES[style]
    cv = Canvas()
    cv.rect(0, 0, W, H, t["bg"])
    band = (TOP, BOTTOM)
    if t["tile"]:
        # Chart tiles: a chequer of slightly different sheets with their seams.
        for ty in range(TOP, BOTTOM, 40):
            for tx in range(0, W, 40):
                if (tx // 40 + ty // 40) % 2:
                    cv.rect(tx, ty, tx + 40, min(BOTTOM, ty + 40), t["tile"])
    for (cx, cy, rx, ry), tint in zip([(70, 70, 60, 34), (250, 170, 70, 40), (230, 60, 40, 22)],
                                      t["terrain"] + t["terrain"][:1]):
        cv.ellipse(cx, cy, rx, ry, tint, clip=band)

    if profile in ("ul", "glider", "vfr"):
        cv.ellipse(205, 110, 62, 62, CLASS_E, ring=2.0, clip=band)
        cv.ellipse(90, 160, 34, 34, CTR, ring=3.0, clip=band)
    if profile == "ifr":
        points = [(20, 40), (120, 90), (260, 60), (300, 190), (120, 90), (60, 200)]
        for (ax, ay), (bx, by) in zip(points[0::2], points[1::2]):
            cv.line(ax, ay, bx, by, t["airway"], 1.0, band)
        cv.line(120, 90, 260, 60, t["airway"], 1.0, band)
        for x, y in [(20, 40), (120, 90), (260, 60), (300, 190), (60, 200)]:
            cv.polygon([(x - 5, y), (x - 2, y - 5), (x + 2, y - 5), (x + 5, y), (x + 2, y + 5), (x - 2, y + 5)],
                       t["airport"])
    # Airfields: public ones for every profile, private strips for ultralights and gliders.
    for x, y in [(90, 160), (205, 110)]:
        cv.ellipse(x, y, 6, 6, t["airport"], ring=2.0)
        cv.line(x - 8, y + 3, x + 8, y - 3, t["airport"], 2.0)
    if profile in ("ul", "glider"):
        for x, y in [(150, 190), (280, 130)]:
            cv.rect(x - 4, y - 4, x + 4, y + 4, t["airport"])
    if profile == "glider":
        for x, y in [(40, 120), (170, 50), (290, 90)]:
            cv.polygon([(x, y - 6), (x + 6, y + 5), (x - 6, y + 5)], GLIDER)

    # The route through the aircraft to the next airfield.
    cv.line(60, 215, 160, 130, ROUTE, 3.0, band)
    cv.line(160, 130, 205, 110, ROUTE, 3.0, band)
    cv.polygon([(160, 118), (168, 138), (160, 133), (152, 138)], OUTLINE)
    cv.polygon([(160, 121), (166, 136), (160, 132), (154, 136)], AIRCRAFT)

    # Info strip and menu bar.
    cv.rect(0, 0, W, TOP, t["bar"])
    for i, width in enumerate([40, 28, 50, 34]):
        x = 8 + i * 78
        cv.rect(x, 7, x + width, 11, t["text"])
    cv.rect(0, BOTTOM, W, H, t["bar"])
    for i in range(10):
        x0 = i * W // 10
        cv.rect(x0 + 2, BOTTOM + 3, (i + 1) * W // 10 - 2, H - 3, t["button"])
    return cv.png()


def main():
    root = os.path.dirname(os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__)))))
    for (style, profile), name in NAMES.items():
        with open(os.path.join(root, "media", name), "wb") as f:
            f.write(draw(style, profile))


if __name__ == "__main__":
    main()
