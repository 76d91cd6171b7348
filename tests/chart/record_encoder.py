#!/usr/bin/env python3
"""Packs chart element records with Python's struct module, from the record layouts alone and not
from the program's writers, so the tests can compare both byte for byte.

    record_encoder.py NAME     prints the hexadecimal digits of the named golden record

A record is the little-endian int32 element type followed by the payload. Strings are a uint32
byte count and the UTF-8 bytes; lists are a uint32 count and the items.
"""
import struct
import sys


def s(text):
    data = text.encode("utf-8")
    return struct.pack("<I", len(data)) + data


def items(packed_list):
    return struct.pack("<I", len(packed_list)) + b"".join(packed_list)


def record(element_type, payload):
    return struct.pack("<i", element_type) + payload


GOLDEN = {}


def golden(name):
    def register(fn):
        GOLDEN[name] = fn
        return fn
    return register


# ---- airport, runways and approaches ----------------------------------------------------------


# ---- airspace and ground geometry -------------------------------------------------------------


# ---- airway, obstruction, POI, VOR, NDB, mark and waypoint ------------------------------------


if __name__ == "__main__":
    if len(sys.argv) != 2 or sys.argv[1] not in GOLDEN:
        sys.stderr.write("usage: record_encoder.py NAME (one of: %s)\n" % ", ".join(sorted(GOLDEN)))
        sys.exit(2)
    print(GOLDEN[sys.argv[1]]().hex())
