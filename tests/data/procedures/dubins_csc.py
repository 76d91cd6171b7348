#!/usr/bin/env python3
"""Reference lengths of the shortest turn-straight-turn path (the four CSC words of a Dubins
path: LSL, RSR, LSR, RSL) from the published closed forms (Shkel and Lumelsky, "Classification
of the Dubins set", 2001). Writes dubins_csc.txt beside this script.

Frame: x east, z north in metres; headings and courses clockwise from north. The turn radius is
that of 120 kt at 3 degrees per second with the constants of the course geometry."""
import math, os

R = 120 * 1852 / 3600 / (3 / 57.29577950560105)
TWO_PI = 2 * math.pi

def mod(a):
    return a % TWO_PI

def csc(x, z, heading, course):
    # Mathematical angles (counter-clockwise from east), normalised by the radius.
    th0 = math.radians(90 - heading)
    th1 = math.radians(90 - course)
    d = math.hypot(x, z) / R
    phi = math.atan2(z, x)
    a, b = mod(th0 - phi), mod(th1 - phi)
    sa, sb, ca, cb = math.sin(a), math.sin(b), math.cos(a), math.cos(b)
    lengths = {}
    p2 = 2 + d * d - 2 * math.cos(a - b) + 2 * d * (sa - sb)
    if p2 >= 0:
        tmp = math.atan2(cb - ca, d + sa - sb)
        lengths["LSL"] = mod(-a + tmp) + math.sqrt(p2) + mod(b - tmp)
    p2 = 2 + d * d - 2 * math.cos(a - b) + 2 * d * (sb - sa)
    if p2 >= 0:
        tmp = math.atan2(ca - cb, d - sa + sb)
        lengths["RSR"] = mod(a - tmp) + math.sqrt(p2) + mod(-b + tmp)
    p2 = -2 + d * d + 2 * math.cos(a - b) + 2 * d * (sa + sb)
    if p2 >= 0:
        p = math.sqrt(p2)
        tmp = math.atan2(-ca - cb, d + sa + sb) - math.atan2(-2, p)
        lengths["LSR"] = mod(-a + tmp) + p + mod(-mod(b) + tmp)
    p2 = d * d - 2 + 2 * math.cos(a - b) - 2 * d * (sa + sb)
    if p2 >= 0:
        p = math.sqrt(p2)
        tmp = math.atan2(ca + cb, d - sa - sb) - math.atan2(2, p)
        lengths["RSL"] = mod(a - tmp) + p + mod(b - tmp)
    word = min(lengths, key=lengths.get)
    return word, lengths[word] * R

CASES = [  # x, z, heading, course
    (5000, 5000, 0, 90),
    (-6000, 3000, 0, 180),
    (4000, -7000, 0, 300),
    (-3000, -9000, 120, 45),
    (10000, 0, 0, 270),
    (2500, 12000, 200, 10),
    (-15000, -2000, 270, 90),
]

if __name__ == "__main__":
    out = ["# Shortest turn-straight-turn paths, made by dubins_csc.py (radius %.6f m)." % R,
           "# Columns: x z heading course word length (metres, degrees)."]
    for x, z, h, c in CASES:
        word, length = csc(x, z, h, c)
        out.append("%g %g %g %g %s %.6f" % (x, z, h, c, word, length))
    with open(os.path.join(os.path.dirname(os.path.abspath(__file__)), "dubins_csc.txt"), "w") as f:
        f.write("\n".join(out) + "\n")
