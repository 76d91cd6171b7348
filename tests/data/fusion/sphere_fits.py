#!/usr/bin/python3
"""Writes sphere_fits.csv: four points and the sphere through them, solved by numpy.

Each sphere |p - c|^2 = r^2 is linear in (cx, cy, cz, d) with d = r^2 - |c|^2:
2 c . p + d = |p|^2 for each of the four points; numpy.linalg.solve gives the reference that the
sphere model's circumcircle construction is checked against. The points are seeded, so the
output is the same on every run. Usage (Debian python3-numpy): /usr/bin/python3 sphere_fits.py
"""
import os
import numpy as np

rng = np.random.default_rng(20261218)
rows = []
while len(rows) < 24:
    centre = rng.uniform(-60, 60, 3)
    radius = rng.uniform(5, 80)
    directions = rng.normal(size=(4, 3))
    directions /= np.linalg.norm(directions, axis=1)[:, None]
    points = centre + radius * directions
    # Points from the sphere, rounded as the table stores them; the reference is the sphere
    # through the rounded points.
    points = np.round(points, 9)
    a = np.hstack([2 * points, np.ones((4, 1))])
    b = (points ** 2).sum(axis=1)
    if abs(np.linalg.det(a)) < 1e-3 * np.abs(a).max() ** 4:
        continue
    cx, cy, cz, d = np.linalg.solve(a, b)
    r = np.sqrt(d + cx * cx + cy * cy + cz * cz)
    rows.append(list(points.flatten()) + [cx, cy, cz, r])

here = os.path.dirname(os.path.abspath(__file__))
with open(os.path.join(here, "sphere_fits.csv"), "w") as out:
    out.write("p0x,p0y,p0z,p1x,p1y,p1z,p2x,p2y,p2z,p3x,p3y,p3z,cx,cy,cz,r\n")
    for row in rows:
        out.write(",".join("%.12g" % v for v in row) + "\n")
