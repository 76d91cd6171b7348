#!/usr/bin/env python3
"""Writes the seed files of the area fuzz targets with Python's struct, independently of the C++
writers: Names.dat tries (the EDDM/EDDMX/EDDN example, an empty root, keys whose first bytes sort
as signed values) and AreaLeafes.dat / static-data records. The trie test compares the C++ writer
with the EDDM file byte for byte.

Run from the source root: tests/chart/area/names_reference.py
"""
import struct


def node(children, count, ids):
    """One trie node; children {byte: node bytes}, written in ascending signed byte order."""
    b = struct.pack('<i', len(children))
    for k, ch in sorted(children.items(), key=lambda kv: kv[0] - 256 if kv[0] >= 128 else kv[0]):
        b += bytes([k]) + ch
    return b + struct.pack('<ii', count, len(ids)) + b''.join(struct.pack('<i', i) for i in ids)


def record(leaf, ids):
    return struct.pack('<ii', leaf, len(ids)) + b''.join(struct.pack('<i', i) for i in ids)


def main():
    x = node({}, 1, [7])
    m = node({ord('X'): x}, 2, [5])
    n = node({}, 1, [9])
    d2 = node({ord('M'): m, ord('N'): n}, 3, [])
    d1 = node({ord('D'): d2}, 3, [])
    e = node({ord('D'): d1}, 3, [])
    files = {
        'fuzz/corpus/names/eddm_eddmx_eddn.dat': node({ord('E'): e}, 3, []),
        'fuzz/corpus/names/empty_root.dat': node({}, 0, []),
        'fuzz/corpus/names/signed_order.dat': node({0xC3: node({}, 1, [2]), 0x41: node({}, 2, [1, 1])}, 3, [-1]),
        'fuzz/corpus/arealeafes/two_records.dat': b'\x01' + record(18171, [5, 6]) + record(7, [1]) + record(18169, [3]),
        # Read as static data behind a leading version: leaf 7 with one triple, 18171 with two.
        'fuzz/corpus/arealeafes/static_record.dat':
            struct.pack('<ii', 7, 1) + b'\x04\x01\x02' + struct.pack('<ii', 18171, 2) + b'\x07\x00\x00\x04\x00\x00',
    }
    for path, data in files.items():
        with open(path, 'wb') as f:
            f.write(data)


if __name__ == '__main__':
    main()
