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

def approach(name, mhz, khz):
    return s(name) + struct.pack("<ii", mhz, khz)


def runway(fixed, designators=("", ""), approaches=((), ()), accuracy=0):
    """fixed: surface, length, width, direction, pattern0, pattern1, lights, lon0, lat0, has0,
    lon1, lat1, has1, elevation0, hasElevation0, elevation1, hasElevation1, slope0, hasSlope0,
    slope1, hasSlope1 (thresholds longitude first)."""
    return (struct.pack("<6iBddBddBiBiBfBfB", *fixed) + s(designators[0]) + s(designators[1]) +
            items([approach(*a) for a in approaches[0]]) + items([approach(*a) for a in approaches[1]]) +
            struct.pack("<B", accuracy))


def frequency_groups(groups):
    return struct.pack("<I", len(groups)) + b"".join(
        s(name) + struct.pack("<I", len(freqs)) + b"".join(struct.pack("<ii", *f) for f in freqs)
        for name, freqs in groups)


def airport(lat, lon, remarks, runways, elevation, ident, name, fuel, groups, flags, pattern, accuracy):
    return record(7, struct.pack("<dd", lat, lon) + s(remarks) + items(runways) + struct.pack("<i", elevation) +
                  s(ident) + s(name) + s(fuel) + frequency_groups(groups) +
                  struct.pack("<6BiB", *flags, pattern, accuracy))


BARE_RUNWAY = (4, 0, 0, 0, 2, 2, 0, 0.0, 0.0, 0, 0.0, 0.0, 0, 0, 0, 0, 0, 0.0, 0, 0.0, 0)


@golden("airport_empty")
def airport_empty():
    return airport(49.5, 8.25, "", [], -6000, "", "", "", [], (0,) * 6, -1, 0)


@golden("airport_full")
def airport_full():
    first = runway((0, 9843, 148, 72, 1, 0, 2, 13.4910125, 52.3623875, 2, 13.5319875, 52.3752125, 1,
                    154, 1, 161, 2, 3.0, 1, 2.75, 1),
                   ("07L", "25R"), ([("ILS", 110, 300), ("LOC/DME", 109, 950)], [("RNP", 0, 0)]), 3)
    bare = runway(BARE_RUNWAY)
    return airport(52.3667, 13.5033, "Gras- und Asphaltbahn\x02i=BER;g=Schönefeld", [first, bare], 157,
                   "EDDB", "Zürich-Süd ✈ Field", "100LL, JET A1",
                   [("ATIS", [(123, 90)]), ("TOWER", [(118, 705), (121, 5)]), ("Türm", [(120, 25)])],
                   (0, 2, 0, 1, 255, 0), 1000, 200)


# Read only: a group name twice and an empty group; the reader unites and drops them.
@golden("airport_groups")
def airport_groups():
    return airport(-33.9461, 151.1772, "", [runway(BARE_RUNWAY)], 21, "YSSY", "Sydney", "",
                   [("TWR", [(120, 500)]), ("GND", []), ("TWR", [(124, 700), (120, 500)])],
                   (1, 0, 0, 0, 0, 0), -1, 0)



# ---- airspace and ground geometry -------------------------------------------------------------


def positions_lon_lat(points):
    return items([struct.pack("<dd", lon, lat) for lon, lat in points])


@golden("airspace_empty")
def airspace_empty():
    # excludes, top reference, bottom reference, top, bottom; class, name, remarks; no vertices
    return record(0, struct.pack("<BBBii", 0, 1, 1, 0, 0) + s("") + s("") + s("") + positions_lon_lat([]))


@golden("airspace_filled")
def airspace_filled():
    # An exclusion, flight level top, a bottom reference byte that names no reference, the
    # surface as -999999, UTF-8 texts and a remark with an extension block.
    payload = struct.pack("<BBBii", 1, 2, 7, 9500, -999999)
    payload += s("TSA") + s("Zürich Süd RAS") + s("Nur mit Freigabe\x02t=7000;fr=123.450")
    payload += positions_lon_lat([(8.5, 49.5), (8.75, 49.25), (8.123456789012345, 49.0)])
    return record(0, payload)


@golden("groundgeometry_empty")
def groundgeometry_empty():
    # kind, geotype, altitude, additional data, max weight, max weight per tire, vertex count
    return record(8, struct.pack("<BBhQHHI", 20, 0, 32767, 0, 0, 0, 0) + s("") + s(""))


@golden("groundgeometry_kind200")
def groundgeometry_kind200():
    # A kind beyond the label table, an area, weights above the int16 range, UTF-8 texts.
    vertices = [(-0.125, 51.5), (179.999999999, -45.123456789012), (0.5, 51.25)]
    payload = struct.pack("<BBhQHHI", 200, 1, -120, 0x123456780000000A, 40000, 65535, len(vertices))
    payload += b"".join(struct.pack("<dd", lon, lat) for lon, lat in vertices)
    payload += s("Rhein \u2013 Ufer") + s("Übergang")
    return record(8, payload)



# ---- airway, obstruction, POI, VOR, NDB, mark and waypoint ------------------------------------

# Each kind twice: with every string filled (UTF-8 among them) and flag bytes as stored, and with
# every string empty (the shortest record of the kind).

@golden("airway")
def airway():
    return record(1, struct.pack("<ddddB", 179.5, 50.25, -179.75, 50.5, 2) + s("UL 607 Ü") + s("one-way;          at night")
                  + struct.pack("<iBiBiBBB", 5000, 1, -300, 1, 45000, 2, 1, 0))


@golden("airway_empty")
def airway_empty():
    return record(1, struct.pack("<ddddB", 0, 0, 0, 0, 0) + s("") + s("") + struct.pack("<iBiBiBBB", 0, 0, 0, 0, 0, 0, 0, 0))


@golden("obstruction")
def obstruction():
    return record(2, struct.pack("<ddBiiBB", 48.1234567890123, 11.5678912345678, 2, 394, 1000, 1, 0)
                  + s("Windrad Süd\\nlit"))


@golden("obstruction_empty")
def obstruction_empty():
    return record(2, struct.pack("<ddBiiBB", -0.0, 0, 0, 0, -1700, 0, 0) + s(""))


@golden("poi")
def poi():
    return record(9, struct.pack("<B", 30) + s("Zürichsee") + struct.pack("<ddh", 8.6, 47.25, 1332))


@golden("poi_empty")
def poi_empty():
    return record(9, struct.pack("<B", 11) + s("") + struct.pack("<ddh", -73.5, 40.75, 32767))


@golden("vor")
def vor():
    return record(6, struct.pack("<ddii", 50.0526, 8.6334, 114, 200) + s("FFM") + s("Frankfurt ÄÖ") + s("Langen")
                  + s("DME unusable;          below 3000") + struct.pack("<i", 7) + s("89X")
                  + struct.pack("<BBBf", 1, 2, 0, 1.5))


@golden("vor_empty")
def vor_empty():
    return record(6, struct.pack("<ddii", 0, 0, 0, 0) + s("") + s("") + s("") + s("") + struct.pack("<i", 0) + s("")
                  + struct.pack("<BBBf", 0, 0, 0, -2000.0))


@golden("ndb")
def ndb():
    return record(5, struct.pack("<ddi", 53.6304, 9.9882, 350) + s("HAM") + s("Hamburg Ö") + s("H24")
                  + struct.pack("<BBBf", 0, 2, 1, -3.25))


@golden("ndb_empty")
def ndb_empty():
    return record(5, struct.pack("<ddi", 0, 0, 0) + s("") + s("") + s("") + struct.pack("<BBBf", 0, 0, 0, -2000.0))


@golden("mark")
def mark():
    return record(4, struct.pack("<dd", 48.5, 11.25) + s("Heimat ☺") + s("Zaun\nTor"))


@golden("mark_empty")
def mark_empty():
    return record(4, struct.pack("<dd", 0, 0) + s("") + s(""))


@golden("waypoint")
def waypoint():
    return record(3, struct.pack("<dd", -33.5, 151.25) + s("ÉCHO") + s("r") + struct.pack("<5B", 1, 0, 2, 1, 1))


@golden("waypoint_empty")
def waypoint_empty():
    return record(3, struct.pack("<dd", 0, 0) + s("") + s("") + struct.pack("<5B", 0, 0, 0, 0, 0))


if __name__ == "__main__":
    if len(sys.argv) != 2 or sys.argv[1] not in GOLDEN:
        sys.stderr.write("usage: record_encoder.py NAME (one of: %s)\n" % ", ".join(sorted(GOLDEN)))
        sys.exit(2)
    print(GOLDEN[sys.argv[1]]().hex())
