#!/usr/bin/env python3
"""Writes the FIS-B test frame set: UAT ground uplinks carrying DLAC text products.

Usage:
  python3 tools/gen/fisb/fisb.py [OUTDIR]      (default: tests/data/weather/fisb)
  python3 tools/gen/fisb/fisb.py --send PORT   (the stream to 127.0.0.1:PORT, once a second)

Written from the public layouts, not from the program's decoders: the GDL 90 interface document
(Uplink message id 7, its frame check sequence and byte stuffing) and the UAT ground-uplink and
FIS-B APDU layouts (8-byte uplink header, information frames with a 9-bit length and a 4-bit type,
APDU header with the A/G/P/S flags, an 11-bit product id and four time options, and behind the
time fields of a segment (S flag) the product file id, 10 bits, the file's segment count, 9 bits,
and the segment's number, 9 bits, padded to whole bytes; DLAC text, four 6-bit codes in three
bytes). Plain Python; the same bytes on every run.

OUTDIR receives:
  payloads.bin        the 432-byte uplink payloads, one after another
  gdl90.bin           each payload as a framed GDL 90 Uplink message (0x7E ... 0x7E)
  record.bin          every package (the payloads plus a package shorter than its header) as
                      the serialized type-18 sensor record of recordings and forwarded data
  manifest.json       every payload and product: id, time option and fields, flags, the text as
                      encoded and as a decoder gives it back, the station, what an intake files
  dlac_roundtrip.json random texts over the whole DLAC alphabet with their encoding
"""
import json
import os
import random
import socket
import struct
import sys
import time

PAYLOAD_SIZE = 432
HEADER_SIZE = 8
DECODE_CAPACITY = 1024  # the program decodes into 1024 bytes: at most 1023 characters

# ---- DLAC -------------------------------------------------------------------------------------

# Code 0 (ETX), 27 (NC) and 29 (RS) are control codes, shown as spaces; 28 (TAB) is followed by a
# count of spaces; 30 is a line feed; 31 "|"; 32 the space; 33..63 the characters 0x21..0x3F.
def dlac_code_of(ch):
    if "A" <= ch <= "Z":
        return ord(ch) - ord("A") + 1
    if ch == " ":
        return 32
    if ch == "\n":
        return 30
    if ch == "|":
        return 31
    if "!" <= ch <= "?":
        return ord(ch) - 0x21 + 33
    raise ValueError("not in the DLAC alphabet: %r" % ch)


def dlac_codes(text, run_from=3):
    """The codes of the text: runs of run_from or more spaces become 28 and a count (at most 63
    per pair), other characters their code."""
    codes = []
    i = 0
    while i < len(text):
        if text[i] == " ":
            j = i
            while j < len(text) and text[j] == " ":
                j += 1
            run = j - i
            if run >= run_from:
                while run > 0:
                    n = min(run, 63)
                    codes += [28, n]
                    run -= n
            else:
                codes += [32] * run
            i = j
        else:
            codes.append(dlac_code_of(text[i]))
            i += 1
    return codes


def pack_codes(codes):
    """Four 6-bit codes in three bytes, first code in the high bits. A last group of 1, 2 or 3
    codes takes 1, 2 or 3 bytes; the bits left over are zero (3 codes read back with a fourth,
    code 0, which shows as a space)."""
    out = bytearray()
    for g in range(0, len(codes), 4):
        group = codes[g:g + 4]
        bits = 0
        for c in group + [0] * (4 - len(group)):
            bits = (bits << 6) | (c & 0x3F)
        three = bits.to_bytes(3, "big")
        out += three[:len(group)] if len(group) < 3 else three
    return bytes(out)


def dlac_encode(text):
    return pack_codes(dlac_codes(text))


def decoded_text(codes):
    """What a decoder gives back for the codes as packed (alphabet as above, a trailing pad
    code 0 as a space), cut at the decoder's capacity."""
    if len(codes) % 4 == 3:
        codes = codes + [0]
    out = []
    i = 0
    while i < len(codes):
        c = codes[i]
        if c == 28:
            if i + 1 < len(codes):
                out.append(" " * codes[i + 1])
            i += 2
            continue
        if c in (0, 27, 29, 32):
            out.append(" ")
        elif c == 30:
            out.append("\n")
        elif c == 31:
            out.append("|")
        elif 1 <= c <= 26:
            out.append(chr(ord("A") + c - 1))
        else:
            out.append(chr(0x21 + c - 33))
        i += 1
    return "".join(out)[:DECODE_CAPACITY - 1]


def codes_of_bytes(data):
    """The 6-bit codes a reader takes from the bytes: four from each three, one from a last single
    byte and two from a last pair."""
    codes = []
    for g in range(0, len(data), 3):
        group = data[g:g + 3]
        bits = int.from_bytes(bytes(group) + bytes(3 - len(group)), "big")
        codes += [(bits >> shift) & 0x3F for shift in (18, 12, 6, 0)][:4 if len(group) == 3 else len(group)]
    return codes


# ---- bits -------------------------------------------------------------------------------------

class Bits:
    def __init__(self):
        self.value = 0
        self.count = 0

    def put(self, value, width):
        assert 0 <= value < (1 << width), (value, width)
        self.value = (self.value << width) | value
        self.count += width

    def bytes(self, size):
        assert self.count <= size * 8
        return (self.value << (size * 8 - self.count)).to_bytes(size, "big")


# ---- UAT uplink and FIS-B APDU ----------------------------------------------------------------

LSB = 360.0 / (1 << 24)


def uplink_header(lat, lon, slot=0, tisb=0, position_valid=True, utc=True, app_valid=True):
    raw_lat = round((lat if lat >= 0 else lat + 180.0) / LSB)
    raw_lon = round((lon % 360.0) / LSB) % (1 << 24)
    b = Bits()
    b.put(raw_lat, 23)
    b.put(raw_lon, 24)
    b.put(1 if position_valid else 0, 1)
    b.put(1 if utc else 0, 1)
    b.put(0, 1)
    b.put(1 if app_valid else 0, 1)
    b.put(slot, 5)
    b.put(tisb, 4)
    b.put(0, 4)
    return b.bytes(8)


APDU_SIZE = {0: 4, 1: 5, 2: 5, 3: 6}


def apdu_header(product_id, t, time, segment=None):
    """time: dict of month, day, hours, minutes, seconds (those the option carries); segment:
    (file id, segment count, segment number) of a product file's segment, which sets the S flag."""
    b = Bits()
    b.put(0, 3)  # A, G, P
    b.put(product_id, 11)
    b.put(1 if segment else 0, 1)
    b.put(t, 2)
    if t in (2, 3):
        b.put(time["month"], 4)
        b.put(time["day"], 5)
    b.put(time["hours"], 5)
    b.put(time["minutes"], 6)
    if t in (1, 3):
        b.put(time["seconds"], 6)
    if segment:
        file_id, count, number = segment
        b.put(file_id, 10)
        b.put(count, 9)
        b.put(number, 9)
    return b.bytes((b.count + 7) // 8)


def frame(data, frame_type=0, length=None):
    n = len(data) if length is None else length
    assert 0 <= n < 512
    return bytes([n >> 1, ((n & 1) << 7) | (frame_type & 0x0F)]) + data


def payload_of(header, frames, tail=b""):
    body = header + b"".join(frames) + tail
    assert len(body) <= PAYLOAD_SIZE, len(body)
    return body + bytes(PAYLOAD_SIZE - len(body))


# ---- GDL 90 -----------------------------------------------------------------------------------

def crc_table():
    table = []
    for i in range(256):
        crc = i << 8
        for _ in range(8):
            crc = ((crc << 1) ^ (0x1021 if crc & 0x8000 else 0)) & 0xFFFF
        table.append(crc)
    return table


CRC_TABLE = crc_table()


def gdl90_frame(message):
    crc = 0
    for byte in message:
        crc = (CRC_TABLE[crc >> 8] ^ (crc << 8) ^ byte) & 0xFFFF
    body = message + bytes([crc & 0xFF, crc >> 8])
    out = bytearray([0x7E])
    for byte in body:
        if byte in (0x7E, 0x7D):
            out += bytes([0x7D, byte ^ 0x20])
        else:
            out.append(byte)
    out.append(0x7E)
    return bytes(out)


def uplink_message(payload, tor=0xFFFFFF):
    return gdl90_frame(bytes([0x07]) + tor.to_bytes(3, "little") + payload)


def heartbeat(seconds_since_midnight):
    s = seconds_since_midnight % 86400
    status1 = 0x81  # GPS position valid, initialized
    status2 = 0x01 | ((s >> 16) & 1) << 7  # UTC OK
    return gdl90_frame(bytes([0x00, status1, status2]) + (s & 0xFFFF).to_bytes(2, "little") + bytes(2))


def ownship(lat, lon, feet, knots, track):
    """An Ownship Report (id 10): airborne, true track, NIC 8, NACp 9, a light aircraft."""
    def semicircles(degrees):
        return (int(round(degrees * (1 << 23) / 180.0)) & 0xFFFFFF).to_bytes(3, "big")
    altitude = max(0, min(0xFFE, int(round((feet + 1000) / 25.0))))
    msg = bytes([0x0A, 0x00]) + (0xF0F0F0).to_bytes(3, "big") + semicircles(lat) + semicircles(lon)
    msg += bytes([altitude >> 4, ((altitude & 0xF) << 4) | 0x9, 0x89])
    msg += bytes([knots >> 4, ((knots & 0xF) << 4), 0x00, int(track * 256 / 360) & 0xFF, 0x01])
    return gdl90_frame(msg + b"FISBTEST" + bytes([0x00]))


def record_of(packages):
    out = bytearray(struct.pack("<I", len(packages)))
    for p in packages:
        out += struct.pack("<I", len(p)) + p
    return bytes(out)


# ---- the frame set ----------------------------------------------------------------------------

# The texts are synthetic, written in the published METAR/TAF and winds-aloft (FB) code forms;
# none is a copy of a real report. EDDV (Hannover) lies in the demo flight's area.
TEXTS = {
    "metar_kbos": "METAR KBOS 121254Z 24008KT 10SM FEW050 SCT250 22/14 A3002 RMK AO2 SLP166",
    "taf_kbos": "TAF KBOS 121120Z 1212/1318 24010KT P6SM SCT040 BECMG 1218/1220 30015G25KT P6SM BKN035 "
                "FM130200 32010KT P6SM SKC",
    "winds_bos": "WINDS BOS 121200Z FT 3000 6000 9000 12000 18000 24000 30000 34000 39000\n"
                 "2320 2330+12 2435+06 2545-02 2560-15 2575-27 760739 761848 751959",
    "speci_kjfk": "SPECI KJFK 121314Z 19012G22KT 3SM -RA BR OVC008 17/16 A2990",
    "tafamd_kjfk": "TAF.AMD KJFK 121330Z 1213/1318 19012KT 3SM -RA BR OVC008 TEMPO 1214/1216 1SM RA OVC005",
    "metar_eddv": "METAR EDDV 121250Z 27005KT 9999 FEW040 SCT100 18/09 Q1017 NOSIG",
    "taf_eddv": "TAF EDDV 121100Z 1212/1312 VRB03KT 9999 SCT030 BECMG 1214/1216 27008KT",
    "winds_jfk": "WINDS JFK 121200Z FT 3000 6000 9000 2115 2225+10 2330+04",
    "segmented": "METAR KLGA 121251Z 20010KT 10SM BKN040 21/14 A3001",
    "hidden": "METAR KEWR 121251Z 21009KT 10SM FEW030 22/13 A3001",
}

TIME = {"month": 6, "day": 12, "hours": 12, "minutes": 54, "seconds": 30}


def time_fields(t):
    return {k: TIME[k] for k in (["month", "day"] if t in (2, 3) else []) + ["hours", "minutes"] +
            (["seconds"] if t in (1, 3) else [])}


def text_product(name, product_id, t, kind, station, files_as):
    text = TEXTS[name]
    codes = dlac_codes(text)
    time = time_fields(t)
    apdu = apdu_header(product_id, t, time) + pack_codes(codes)
    entry = {"name": name, "product_id": product_id, "time_option": t, "header_bytes": APDU_SIZE[t],
             "time": time, "s_flag": False, "text": text, "decoded": decoded_text(codes),
             "kind": kind, "station": station, "files_as": files_as}
    return apdu, entry


def segmented_product(name, product_id, t, file_id, cuts, kind, station, files_as):
    """The text's DLAC bytes as one product file cut into segments at the byte offsets given (not
    only at whole groups of three, so a code may straddle two segments). Returns the segments'
    (apdu, entry) pairs and the file's manifest entry; a segment alone files nothing."""
    text = TEXTS[name]
    data = pack_codes(dlac_codes(text))
    bounds = [0] + list(cuts) + [len(data)]
    time = time_fields(t)
    count = len(bounds) - 1
    segments = []
    for number in range(1, count + 1):
        part = data[bounds[number - 1]:bounds[number]]
        header = apdu_header(product_id, t, time, (file_id, count, number))
        entry = {"name": "%s segment %d of %d" % (name, number, count), "product_id": product_id,
                 "time_option": t, "header_bytes": len(header), "time": time, "s_flag": True,
                 "segment": {"file_id": file_id, "count": count, "number": number},
                 "text": None, "decoded": decoded_text(codes_of_bytes(part)),
                 "kind": kind, "station": station, "files_as": None}
        segments.append((header + part, entry))
    whole = {"name": name, "product_id": product_id, "file_id": file_id, "count": count, "text": text,
             "decoded": decoded_text(dlac_codes(text)), "kind": kind, "station": station,
             "files_as": files_as}
    return segments, whole


def nexrad_run_length(product_id):
    # Block 200,123 (row 444, column 323), north, scale 0; runs of 3 x intensity 2, 5 x 0 and
    # 120 x 1 (128 bins).
    block = 200123
    body = bytes([0x80 | (block >> 16), (block >> 8) & 0xFF, block & 0xFF])
    body += bytes([(2 << 3) | 2, (4 << 3) | 0, (31 << 3) | 1, (31 << 3) | 1, (31 << 3) | 1, (23 << 3) | 1])
    return apdu_header(product_id, 0, {"hours": 12, "minutes": 50}) + body


def nexrad_bitmap(product_id):
    # Block 100,000, north, scale 1; bitmap: the high nibble 1010 of the first byte (blocks +2 and
    # +4, bit 3 standing for the block itself), then a second byte with bits 0 and 7 (blocks +5
    # and +12).
    block = 100000
    body = bytes([(1 << 4) | (block >> 16), (block >> 8) & 0xFF, block & 0xFF])
    body += bytes([0b1010_0000 | 2, 0b1000_0001])
    return apdu_header(product_id, 0, {"hours": 12, "minutes": 50}) + body


def build():
    payloads = []  # (bytes, manifest entry)

    def add(description, header, parts, tail=b"", extra=None):
        frames = []
        products = []
        for part in parts:
            if isinstance(part, tuple):
                apdu, entry = part
                frames.append(frame(apdu))
                products.append(entry)
            else:
                frames.append(part)
        body = payload_of(header, frames, tail)
        entry = {"index": len(payloads), "description": description, "products": products}
        if extra:
            entry.update(extra)
        payloads.append((body, entry))

    boston = uplink_header(42.36, -71.01, slot=3, tisb=1)
    new_york = uplink_header(40.64, -73.78, slot=7, tisb=2)
    hannover = uplink_header(52.46, 9.68, slot=12, tisb=3)

    # A METAR of La Guardia as a product file of two segments from the Boston station, cut inside
    # a 6-bit code: the second segment travels in the station's first uplink, the first in the
    # traps' uplink behind it, so a reader of the record meets them out of order.
    (seg_first, seg_second), seg_file = segmented_product("segmented", 413, 0, 300, [20], "METAR", "KLGA", "KLGA")
    seg_file["payloads"] = [3, 0]
    add("Boston: METAR, TAF with BECMG and FM groups, winds aloft, a segment of KLGA's METAR", boston, [
        text_product("metar_kbos", 413, 0, "METAR", "KBOS", "KBOS"),
        text_product("taf_kbos", 413, 2, "TAF", "KBOS", "KBOS"),
        text_product("winds_bos", 413, 1, "WINDS", "BOS", "KBOS"),
        seg_second,
    ])
    add("New York: SPECI, TAF.AMD, winds aloft under the legacy text ids", new_york, [
        text_product("speci_kjfk", 20, 3, "SPECI", "KJFK", "KJFK"),
        text_product("tafamd_kjfk", 21, 2, "TAF.AMD", "KJFK", "KJFK"),
        text_product("winds_jfk", 27, 0, "WINDS", "JFK", "KJFK"),
    ])
    add("Demo area: METAR and TAF of Hannover", hannover, [
        text_product("metar_eddv", 413, 3, "METAR", "EDDV", "EDDV"),
        text_product("taf_eddv", 411, 1, "TAF", "EDDV", "EDDV"),
    ])

    # Traps. A plain-text product (id 0) is not DLAC and is passed over; graphics are passed over
    # by the intake and printed by the debug print; a segment is only a part of its file; a
    # zero-length frame ends the chain, so the METAR behind it is never seen.
    plain = "METAR KBOS 121254Z 00000KT 0SM PLAIN TEXT PRODUCT".encode("ascii")
    hid_apdu, hid_entry = text_product("hidden", 413, 0, "METAR", "KEWR", None)
    hid_entry["behind_end_of_chain"] = True
    add("Traps: FISB_TEXT id 0, NEXRAD run-length and bitmap blocks, a segment, zero-length frame", boston, [
        frame(apdu_header(0, 0, {"hours": 12, "minutes": 54}) + plain),
        frame(nexrad_run_length(63)),
        frame(nexrad_bitmap(64)),
        seg_first,
        frame(b""),
        (hid_apdu, hid_entry),
    ], extra={"graphics": [{"product_id": 63, "form": "run-length", "block": 200123},
                           {"product_id": 64, "form": "bitmap", "block": 100000}],
              "plain_text_product_id": 0})

    # A frame that claims more bytes than the package holds, behind a good one.
    good_apdu, good_entry = text_product("metar_eddv", 413, 0, "METAR", "EDDV", "EDDV")
    used = HEADER_SIZE + 2 + len(good_apdu)
    long_claim = frame(apdu_header(413, 0, {"hours": 1, "minutes": 2}) + dlac_encode("METAR LONG"), length=511)
    add("A frame longer than the package", boston, [(good_apdu, good_entry), long_claim],
        extra={"long_frame_offset": used})

    # A run of spaces, code 28 with count 63 seventeen times, that outgrows the decoder's buffer.
    run_codes = dlac_codes("METAR KBDL") + [28, 63] * 17 + dlac_codes("RUNEND")
    run_apdu = apdu_header(413, 0, {"hours": 12, "minutes": 55}) + pack_codes(run_codes)
    run_entry = {"name": "space_run", "product_id": 413, "time_option": 0, "header_bytes": 4,
                 "time": {"hours": 12, "minutes": 55}, "s_flag": False,
                 "text": "METAR KBDL" + " " * (63 * 17) + "RUNEND", "decoded": decoded_text(run_codes),
                 "kind": "METAR", "station": "KBDL", "files_as": "KBDL", "cut": True}
    add("A 28/63 run that outgrows 1,024 bytes", boston, [(run_apdu, run_entry)])

    add("An uplink without frames: the first frame has length 0", boston, [])

    return payloads, [seg_file]


def roundtrip_cases():
    rng = random.Random(20260612)
    alphabet = [chr(c) for c in range(ord("A"), ord("Z") + 1)] + ["\n", "|", " "] + \
               [chr(c) for c in range(0x21, 0x40)]
    cases = []
    for i in range(24):
        parts = []
        for _ in range(rng.randint(0, 60)):
            if rng.random() < 0.1:
                parts.append(" " * rng.randint(1, 140))
            else:
                parts.append(rng.choice(alphabet))
        text = "".join(parts)
        codes = dlac_codes(text, run_from=rng.choice([1, 3, 64]))
        cases.append({"text": text, "hex": pack_codes(codes).hex(), "decoded": decoded_text(codes)})
    return cases


def write(outdir):
    os.makedirs(outdir, exist_ok=True)
    payloads, segmented_files = build()
    bodies = [p for p, _ in payloads]
    short_package = bytes([0x12, 0x34, 0x56, 0x78, 0x9A, 0x00])
    files = {
        "payloads.bin": b"".join(bodies),
        "gdl90.bin": b"".join(uplink_message(b) for b in bodies),
        "record.bin": record_of(bodies + [short_package]),
    }
    manifest = {
        "generator": "tools/gen/fisb/fisb.py",
        "payload_size": PAYLOAD_SIZE,
        "decode_capacity": DECODE_CAPACITY,
        "texts": "synthetic, in the published METAR/TAF and winds-aloft code forms",
        "payloads": [entry for _, entry in payloads],
        "segmented_files": segmented_files,
        "record": {"packages": len(bodies) + 1, "short_package_length": len(short_package)},
    }
    for name, data in files.items():
        with open(os.path.join(outdir, name), "wb") as f:
            f.write(data)
    with open(os.path.join(outdir, "manifest.json"), "w", encoding="utf-8", newline="\n") as f:
        json.dump(manifest, f, indent=1, sort_keys=True)
        f.write("\n")
    with open(os.path.join(outdir, "dlac_roundtrip.json"), "w", encoding="utf-8", newline="\n") as f:
        json.dump(roundtrip_cases(), f, indent=1, sort_keys=True)
        f.write("\n")


def send(port):
    """Sends a heartbeat, an own position and every uplink to 127.0.0.1 once a second until interrupted."""
    bodies = [p for p, _ in build()[0]]
    sock = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    second = 0
    try:
        while True:
            now = time.gmtime()
            sock.sendto(heartbeat(now.tm_hour * 3600 + now.tm_min * 60 + now.tm_sec), ("127.0.0.1", port))
            # An own position 20 km from Hannover, so the map opens where the demo-area texts are.
            sock.sendto(ownship(52.30, 9.85, 3000, 100, 270), ("127.0.0.1", port))
            for body in bodies:
                sock.sendto(uplink_message(body), ("127.0.0.1", port))
            second += 1
            print("sent second %d: %d uplinks to 127.0.0.1:%d" % (second, len(bodies), port), flush=True)
            time.sleep(1.0)
    except KeyboardInterrupt:
        pass


def main(argv):
    if len(argv) >= 2 and argv[1] == "--send":
        if len(argv) != 3 or not argv[2].isdigit() or not 0 < int(argv[2]) < 65536:
            sys.exit("usage: fisb.py --send PORT")
        send(int(argv[2]))
        return
    here = os.path.dirname(os.path.abspath(__file__))
    outdir = argv[1] if len(argv) > 1 else os.path.join(here, "..", "..", "..", "tests", "data", "weather", "fisb")
    write(os.path.normpath(outdir))


if __name__ == "__main__":
    main(sys.argv)
