#!/usr/bin/env python3
"""Reference gates of the procedure tunnel, computed independently of the program.

Each case is a course in the aircraft's local frame (x east, z north, metres; altitude in
metres), with the aircraft at the origin at a given altitude. For every case the script prints
the gates of both buffers in the order they are placed: position (x, y, z), turn in degrees and
colour. tunnel_test.cpp reads the output, committed as tests/data/procedures/tunnel_gates.txt:

    python3 tests/procedures/tunnel_gates.py > tests/data/procedures/tunnel_gates.txt
"""
import math

SPACING = 800.0
GATES = 500  # per buffer: the 48-vertex gate leaves room for 666, the builder takes at most 500
BLUE, PINK = 0xFF7CB9F8, 0xFFFF50FF


def sub(a, b):
    return tuple(x - y for x, y in zip(a, b))


def add(a, b):
    return tuple(x + y for x, y in zip(a, b))


def mul(a, f):
    return tuple(x * f for x in a)


def length(a):
    return math.sqrt(sum(x * x for x in a))


def closest(s, e, p):
    d = sub(e, s)
    dd = sum(x * x for x in d)
    if dd <= 0:
        return s
    t = sum(x * y for x, y in zip(sub(p, s), d)) / dd
    return add(s, mul(d, min(1.0, max(0.0, t))))


def blend(a, b, t):
    diff = math.remainder(b - a, 360.0)  # the short way round
    return a + t * diff


def colour(a, b):
    return BLUE if a["transition"] or b["transition"] else PINK


def point(e, with_altitude=True):
    return (e["x"], e["alt"] if with_altitude else 0.0, e["z"])


def gates(course, altitude):
    fwd, rev = [], []
    n = len(course)
    best, best_d = 0, None
    for i in range(n - 1):
        d = length(closest(point(course[i], False), point(course[i + 1], False), (0.0, 0.0, 0.0)))
        if best_d is None or d < best_d:
            best, best_d = i, d
    A, B = course[best], course[best + 1]
    c = colour(A, B)
    S, E = point(A), point(B)
    P = closest(S, E, (0.0, altitude, 0.0))
    L = length(sub(E, S))
    u = mul(sub(E, S), 1.0 / L)
    q = length(sub(P, S)) / SPACING

    k = math.ceil(q)
    if SPACING * k > L:
        k = L / SPACING
    while len(fwd) < GATES:
        t = SPACING * k
        if t > L:
            if best + 2 == n:
                fwd.append((E, B["bearing"], c, False))
            break
        fwd.append((add(S, mul(u, t)), blend(A["bearing"], B["bearing"], t / L), c, True))
        k += 1

    k = math.floor(q)
    while k > -1e-8 and sum(g[3] for g in rev) < GATES:
        t = SPACING * k
        rev.append((add(S, mul(u, t)), blend(A["bearing"], B["bearing"], t / L), c, True))
        k -= 1

    def line(buf, f, to):
        F, T = point(f), point(to)
        ln = length(sub(T, F))
        if ln < 1e-7:
            return
        uu = mul(sub(T, F), 1.0 / ln)
        w = 0.0
        while sum(g[3] for g in buf) < GATES:
            buf.append((add(F, mul(uu, w)), blend(f["bearing"], to["bearing"], w / ln), colour(f, to), True))
            w += SPACING
            if w >= ln:
                break

    nxt = best + 1
    while nxt + 1 < n and sum(g[3] for g in fwd) < GATES:
        line(fwd, course[nxt], course[nxt + 1])
        nxt += 1
    if nxt + 1 >= n and sum(g[3] for g in fwd) < GATES:
        last = course[-1]
        rev.append((point(last), last["bearing"], colour(course[-2], last), False))
    j = best
    while j > 0 and sum(g[3] for g in rev) < GATES:
        line(rev, course[j], course[j - 1])
        j -= 1
    return fwd, rev


def el(x, z, alt, bearing, transition=False):
    return {"x": x, "z": z, "alt": alt, "bearing": bearing, "transition": transition}


def straight(x0, z0, bearing, count, step, alt):
    rad = math.radians(bearing)
    return [el(x0 + i * step * math.sin(rad), z0 + i * step * math.cos(rad), alt, bearing) for i in range(count)]


CASES = {
    # The aircraft before the first point: the forward gates start on it.
    "before_start": (300.0, [el(0, 2000, 300, 0, True), el(0, 5000, 600, 0, True), el(2000, 7000, 600, 45)]),
    # Beyond the last point: only the end gate ahead, the course behind.
    "beyond_end": (500.0, [el(-3000, -4000, 300, 30), el(0, -3000, 450, 80), el(0, -1000, 500, 0)]),
    # Alongside the middle segment, between gates, with transitions on either side.
    "middle": (800.0, [el(-5000, -2000, 600, 90, True), el(-1000, -250, 700, 90), el(2500, 300, 900, 80),
                       el(6100, 2100, 1000, 60, True)]),
    # Bearings 350 and 10 at the ends: the gates turn through 20 degrees.
    "blend": (100.0, [el(0, -100, 100, 350), el(0, 4000, 100, 10)]),
    # 600 segments of 800 m: 500 gates ahead, the builder's limit.
    "long": (1000.0, straight(0.0, 300.0, 0.0, 601, 800.0, 1000.0)),
}


def main():
    for name, (altitude, course) in CASES.items():
        print("case", name, altitude, len(course))
        for e in course:
            print("el %.6f %.6f %.6f %.6f %d" % (e["x"], e["z"], e["alt"], e["bearing"], 1 if e["transition"] else 0))
        fwd, rev = gates(course, altitude)
        for tag, buf in (("F", fwd), ("R", rev)):
            for p, angle, c, _ in buf:
                print("%s %.4f %.4f %.4f %.6f %08X" % (tag, p[0], p[1], p[2], angle, c))
        print("end")


if __name__ == "__main__":
    main()
