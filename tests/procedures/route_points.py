#!/usr/bin/env python3
"""Reference points of the height request along a flight plan, computed independently.

Three procedures' courses (longitude, latitude, altitude in metres, transition flag) are walked
as one route; the distances between consecutive points are great-circle distances on a sphere of
radius 6371000.785 m. Point k of N lies k/(N-1) of the way along the route, between the two
course points around it, as the normalised blend of their unit vectors. route_profile_test.cpp
reads the output, committed as tests/data/procedures/route_points.txt:

    python3 tests/procedures/route_points.py > tests/data/procedures/route_points.txt
"""
import math

R = 6371000.785
N = 512
# (procedure, longitude, latitude, altitude, transition). The second procedure starts where the
# first ends (a pair less than a metre apart: t = 0.5 between them).
COURSE = [
    (0, 11.0, 48.0, 500.0, 0), (0, 11.3, 48.2, 800.0, 0),
    (1, 11.3, 48.2, 800.0, 1), (1, 11.8, 48.1, 1200.0, 1), (1, 12.1, 48.3, 1300.0, 0),
    (2, 12.4, 48.6, 1500.0, 0),
]


def unit(lon, lat):
    lo, la = math.radians(lon), math.radians(lat)
    return (math.cos(la) * math.cos(lo), math.sin(la), math.cos(la) * math.sin(lo))


def distance(a, b):
    ua, ub = unit(a[1], a[2]), unit(b[1], b[2])
    d = sum(x * y for x, y in zip(ua, ub))
    return math.acos(max(-1.0, min(1.0, d))) * R


def main():
    dist = [0.0]
    for a, b in zip(COURSE, COURSE[1:]):
        dist.append(dist[-1] + distance(a, b))
    total = dist[-1]
    print("length %.6f" % total)
    for k in range(N):
        l = k / (N - 1) * total
        # the first pair around l; the last pair when l lies beyond them all
        i = next((i for i in range(len(COURSE) - 1) if dist[i] < l + 1 and dist[i + 1] > l - 1), len(COURSE) - 2)
        span = dist[i + 1] - dist[i]
        t = (l - dist[i]) / span if span >= 1 else 0.5
        ua, ub = unit(COURSE[i][1], COURSE[i][2]), unit(COURSE[i + 1][1], COURSE[i + 1][2])
        v = [(1 - t) * x + t * y for x, y in zip(ua, ub)]
        lat = math.degrees(math.asin(v[1] / math.sqrt(sum(x * x for x in v))))
        lon = math.degrees(math.atan2(v[2], v[0])) % 360.0
        alt = (1 - t) * COURSE[i][3] + t * COURSE[i + 1][3]
        # the procedure of the pair's later point: where it changes, the side view gets a handle
        print("p %d %.9f %.9f %d %.4f %d" % (k, lon, lat, COURSE[i][4], alt, COURSE[i + 1][0]))


if __name__ == "__main__":
    main()
