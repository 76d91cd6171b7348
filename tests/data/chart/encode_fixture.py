#!/usr/bin/env python3
"""Writes the sub-chart of a chart fixture description with Python's struct module, independently
of the program's writers, so a test can compare the bytes of both.

    encode_fixture.py DESCRIPTION OUTPUT_FOLDER SCI_NAME [--acc]

Covers what the fixtures use: marks, waypoints, raw "Hex" records; point elements are placed in
the leaves of the world-wide area tree (0.5 degree cells, borders inclusive within 0.0001 degree).
"""
import math
import os
import struct
import sys

COLUMNS = [5, 3, 3, 2, 2, 2, 2]
ROWS = [5, 3, 3, 2, 2, 2, 1]


def subtree_sizes():
    sizes = []
    for level in range(7):
        size = 1
        for c, r in reversed(list(zip(COLUMNS[level + 1:], ROWS[level + 1:]))):
            size = 1 + c * r * size
        sizes.append(size)
    return sizes  # size of the subtree of a child of a level-`level` node


SIZES = subtree_sizes()


def leaf_index(column, row):
    """Index of the leaf in global column 0..719 (from 0 E) and row 0..359 (from 90 N)."""
    col_digits, row_digits = [], []
    for c in reversed(COLUMNS):
        col_digits.append(column % c)
        column //= c
    for r in reversed(ROWS):
        row_digits.append(row % r)
        row //= r
    col_digits.reverse()
    row_digits.reverse()
    index = 0
    for level in range(7):
        child = col_digits[level] * ROWS[level] + row_digits[level]
        index += 1 + child * SIZES[level]
    return index


def leaves_of_point(lon, lat):
    lon = math.fmod(lon, 360.0)
    if lon < 0:
        lon += 360.0
    lat = max(-90.0, min(90.0, lat))
    found = []
    tol = 0.0001
    for gc in range(int(math.floor((lon - tol) / 0.5)), int(math.floor((lon + tol) / 0.5)) + 1):
        for gr in range(int(math.floor((90.0 - lat - tol) / 0.5)), int(math.floor((90.0 - lat + tol) / 0.5)) + 1):
            if 0 <= gr < 360:
                found.append(leaf_index(gc % 720, gr))
    return sorted(set(found))


def parse_ini(text):
    pairs = {}
    for line in text.splitlines():
        if "=" not in line or line.lstrip().startswith((";", "#", "[")):
            continue
        key, value = line.split("=", 1)
        pairs[key.strip()] = value.strip().replace("\\x02", "\x02")
    return pairs


def encode_string(s):
    b = s.encode("utf-8") if isinstance(s, str) else s
    return struct.pack("<I", len(b)) + b


def flag(pairs, key):
    try:
        return 1 if int(pairs.get(key, "0") or "0") != 0 else 0
    except ValueError:
        return 0


def encode(pairs):
    """Record bytes, points, names (upper case) and static bytes of one element block."""
    if "Hex" in pairs:
        return bytes.fromhex("".join(pairs["Hex"].split())), [], [], None
    kind = pairs.get("Type", "")
    lon, lat = float(pairs.get("Long", "0") or 0), float(pairs.get("Lat", "0") or 0)
    if kind == "MARK":
        record = struct.pack("<idd", 4, lat, lon) + encode_string(pairs.get("Name", "")) + \
            encode_string(pairs.get("Rem", ""))
        return record, [(lon, lat)], [], bytes([4, 0, 0])
    if kind == "WAYPOINT":
        flags = [flag(pairs, k) for k in ("highAltUsage", "lowAltUsage", "usedByAirways", "pub", "rp")]
        record = struct.pack("<idd", 3, lat, lon) + encode_string(pairs.get("Ident", "")) + \
            encode_string(pairs.get("Rem", "")) + bytes(flags)
        names = [pairs.get("Ident", "").upper()] if flags[3] else []
        static = bytes([3, sum(bit << i for i, bit in enumerate(flags)), 0])
        return record, [(lon, lat)], names, static
    raise SystemExit("unsupported kind " + kind)


def encode_trie(entries):
    """Names.dat: c, (key byte, child)*, subtree count, n, ids; children by signed byte order."""
    def node(items, depth):
        own = [i for k, i in items if len(k) == depth]
        children = {}
        for k, i in items:
            if len(k) > depth:
                children.setdefault(k[depth], []).append((k, i))
        out = struct.pack("<i", len(children))
        for byte in sorted(children, key=lambda b: b - 256 if b >= 128 else b):
            out += struct.pack("<b", byte - 256 if byte >= 128 else byte) + node(children[byte], depth + 1)
        return out + struct.pack("<ii", len(items), len(own)) + b"".join(struct.pack("<i", i) for i in own)
    return node([(k.encode("utf-8"), i) for k, i in entries], 0)


def main():
    args = [a for a in sys.argv[1:] if a != "--acc"]
    acc = "--acc" in sys.argv
    description, folder, sci_name = args
    text = open(description, encoding="utf-8").read()
    blocks = [""]
    for line in text.splitlines():
        if line == "---":
            blocks.append("")
        else:
            blocks[-1] += line + "\n"
    sci = parse_ini(blocks[0])
    data = os.path.join(folder, sci["Location"])
    os.makedirs(data, exist_ok=True)

    records, leaves, names, statics = [], {}, [], {}
    for k, block in enumerate(blocks[1:]):
        record, points, element_names, static = encode(parse_ini(block))
        records.append(record)
        for lon, lat in points:
            for leaf in leaves_of_point(lon, lat):
                leaves.setdefault(leaf, []).append(k)
        names += [(n, k) for n in element_names]
        statics[k] = static

    offsets, at = [], 0
    for r in records:
        offsets.append(at)
        at += len(r)
    with open(os.path.join(data, "ElementOffsets.dat"), "wb") as f:
        f.write(struct.pack("<iI", 2, len(records)) + b"".join(struct.pack("<I", o) for o in offsets))
    with open(os.path.join(data, "Elements.dat"), "wb") as f:
        f.write(b"".join(records))
    with open(os.path.join(data, "AreaLeafes.dat"), "wb") as f:
        f.write(b"\x01")
        for leaf in sorted(leaves):
            ids = leaves[leaf]
            f.write(struct.pack("<ii", leaf, len(ids)) + b"".join(struct.pack("<i", i) for i in ids))
    with open(os.path.join(data, "Names.dat"), "wb") as f:
        f.write(encode_trie(names))
    if acc:
        with open(os.path.join(data, "AreaLeafesAcc.dat"), "wb") as f:
            f.write(struct.pack("<i", 2))
            for leaf in sorted(leaves):  # pre-order indexes: depth-first order
                ids = leaves[leaf]
                f.write(struct.pack("<ii", leaf, len(ids)) + b"".join(statics[i] for i in ids))
    with open(os.path.join(folder, sci_name), "w", encoding="utf-8") as f:
        f.write("".join("%s = %s\n" % (k, sci[k]) for k in sorted(sci)) + "\n")


if __name__ == "__main__":
    main()
