#!/usr/bin/env python3
"""Where a perspective camera standing over the earth shows points, in window pixels.

A reference for the 3D view's pixel tests, written apart from the program's own maths: points go
from longitude and latitude on a sphere through earth-centred coordinates into the east-north
plane tangent at the camera's place (heights stay as given, the curvature below the tangent plane
is left out as the view does), then through a look-at camera (heading clockwise from north, pitch
up) and a perspective of the given vertical field of view onto a window of width x height pixels,
y counted from the top.

Reads lines from standard input, each a camera and one point:

    lon0 lat0 height0 heading pitch fov width height  lon lat height

fov, heading and pitch in degrees, heights in metres; prints one line "x y" per input line.
"""
import math
import sys

EARTH_RADIUS = 6371000.785


def earth_centred(lon, lat):
    lo, la = math.radians(lon), math.radians(lat)
    return (EARTH_RADIUS * math.cos(la) * math.cos(lo), EARTH_RADIUS * math.cos(la) * math.sin(lo),
            EARTH_RADIUS * math.sin(la))


def east_north(lon0, lat0, lon, lat):
    p0, p = earth_centred(lon0, lat0), earth_centred(lon, lat)
    d = [p[i] - p0[i] for i in range(3)]
    lo, la = math.radians(lon0), math.radians(lat0)
    east = (-math.sin(lo), math.cos(lo), 0.0)
    north = (-math.sin(la) * math.cos(lo), -math.sin(la) * math.sin(lo), math.cos(la))
    return sum(d[i] * east[i] for i in range(3)), sum(d[i] * north[i] for i in range(3))


def project(lon0, lat0, h0, heading, pitch, fov, width, height, lon, lat, h):
    hd, pt = math.radians(heading), math.radians(pitch)
    # (east, up, north)
    forward = (math.sin(hd) * math.cos(pt), math.sin(pt), math.cos(hd) * math.cos(pt))
    right = (math.cos(hd), 0.0, -math.sin(hd))
    up = (forward[1] * right[2] - forward[2] * right[1], forward[2] * right[0] - forward[0] * right[2],
          forward[0] * right[1] - forward[1] * right[0])
    focal = 1.0 / math.tan(math.radians(fov) / 2.0)
    aspect = width / height
    e, n = east_north(lon0, lat0, lon, lat)
    d = (e, h - h0, n)
    x = sum(d[i] * right[i] for i in range(3))
    y = sum(d[i] * up[i] for i in range(3))
    z = sum(d[i] * forward[i] for i in range(3))
    return width / 2 + width / 2 * focal / aspect * x / z, height / 2 - height / 2 * focal * y / z


def main():
    for line in sys.stdin:
        if line.strip():
            print("%.3f %.3f" % project(*map(float, line.split())))


if __name__ == "__main__":
    main()
