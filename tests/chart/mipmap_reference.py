#!/usr/bin/python3
"""Independent reference for background parent images: rebuilds every parent image listed in a
description file from its children's PNGs with numpy (read through GDAL's PNG driver) and compares
it with the image the program wrote.

Description lines: "P index lonW latN lonE latS" for a parent, followed by its children as
"C index lonW latN lonE latS". Arguments: description file, image prefix (folder + "vfr_"), size.
Prints "ok N" (N parents compared) or the first differences and exits 1."""
import os
import sys

import numpy as np
from osgeo import gdal

gdal.UseExceptions()


def read_rgba(path):
    data = gdal.Open(path).ReadAsArray()  # bands, rows, columns
    if data.shape[0] == 3:
        data = np.concatenate([data, np.full((1,) + data.shape[1:], 255, data.dtype)])
    return data.astype(np.int64)


def round_away(v):
    return (np.sign(v) * np.floor(np.abs(v) + 0.5)).astype(np.int64)


def build(parent, children, prefix, size):
    _, lon_w, lat_n, lon_e, lat_s = parent
    lon_span, lat_span = lon_e - lon_w, lat_n - lat_s
    sums = np.zeros((4, size, size), np.int64)  # red, green, blue, count
    for c_index, c_lon_w, c_lat_n, c_lon_e, c_lat_s in children:
        path = "%s%d.png" % (prefix, c_index)
        if not os.path.exists(path):
            continue
        img = read_rgba(path)
        h, w = img.shape[1], img.shape[2]
        i = np.arange(w, dtype=np.float64)
        j = np.arange(h, dtype=np.float64)
        cols = round_away(((i / w) * (c_lon_e - c_lon_w) + c_lon_w - lon_w) / lon_span * size)
        lat = (c_lat_n - c_lat_s) * (1.0 - j / h) + c_lat_s
        rows = round_away(size * (1.0 - (lat - lat_s) / lat_span))
        X, Y = np.meshgrid(cols, rows)
        keep = (X >= 0) & (X < size) & (Y >= 0) & (Y < size) & (img[3] != 0)
        cells = (Y[keep] * size + X[keep]).ravel()
        for band in range(3):
            sums[band] += np.bincount(cells, img[band][keep].ravel(), size * size).astype(np.int64).reshape(size, size)
        sums[3] += np.bincount(cells, None, size * size).astype(np.int64).reshape(size, size)
    out = np.zeros((4, size, size), np.int64)
    have = sums[3] > 0
    for band in range(3):
        out[band][have] = sums[band][have] // sums[3][have]
    out[3][have] = 255
    return out


def main():
    description, prefix, size = sys.argv[1], sys.argv[2], int(sys.argv[3])
    parents = []
    for line in open(description):
        f = line.split()
        if not f:
            continue
        values = (int(f[1]),) + tuple(float(v) for v in f[2:6])
        if f[0] == "P":
            parents.append((values, []))
        else:
            parents[-1][1].append(values)
    for parent, children in parents:
        expected = build(parent, children, prefix, size)
        actual = read_rgba("%s%d.png" % (prefix, parent[0]))
        if actual.shape != expected.shape:
            print("parent %d: shape %s, expected %s" % (parent[0], actual.shape, expected.shape))
            return 1
        differ = np.argwhere(np.any(actual != expected, axis=0))
        if len(differ):
            y, x = differ[0]
            print("parent %d: %d pixels differ, first at %d,%d: %s vs %s" %
                  (parent[0], len(differ), x, y, actual[:, y, x].tolist(), expected[:, y, x].tolist()))
            return 1
    print("ok %d" % len(parents))
    return 0


if __name__ == "__main__":
    sys.exit(main())
