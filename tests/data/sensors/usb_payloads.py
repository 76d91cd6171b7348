#!/usr/bin/env python3
"""Independent encoder of the USB sensor unit's call payloads, from the unit's layout tables alone,
with python's struct module, and the values the application must take from them.

Prints one line per case: the case name, the function id, the payload in hex, then the expected
values (python floats written with repr, so they read back exactly). usb_payloads.txt beside this
script is its committed output: regenerate it with
    python3 usb_payloads.py > usb_payloads.txt
"""
import struct

ACC_PER_COUNT = 9.80665 * 6 / 32768
DEG_PER_RAD = 57.29577950560105


def inertial(r, a, stamp):
    return struct.pack("<B3h3hI", 0, r[0], r[1], r[2], a[0], a[1], a[2], stamp)


def inertial_expected(r, a):
    acc = (-a[1] * ACC_PER_COUNT, -a[2] * ACC_PER_COUNT, a[0] * ACC_PER_COUNT)
    gyro_deg = (-r[1] / 65.536, -r[2] / 65.536, r[0] / 65.536)
    gyro = tuple(g / DEG_PER_RAD for g in gyro_deg)
    return acc + gyro


def magnetometer(m, stamp):
    return struct.pack("<BIIII", 0, m[0], m[1], m[2], stamp)


def magnetometer_expected(m):
    field = [c * 0.00625 - 800 for c in m]
    return (field[1], -field[2], -field[0])


def text(s):
    b = s.encode("ascii")
    return struct.pack("<H", len(b)) + b


def olvane(v):
    return 0 if v <= 13 else (v - 13) * 4095 // 4067


def running_means(samples, correct):
    """Integer running mean (mean * n + v) / (n + 1) per input, truncated toward zero."""
    means = [0] * len(samples[0])
    out = []
    for n, s in enumerate(samples):
        values = [olvane(v) if correct else v for v in s]
        for i, v in enumerate(values):
            total = means[i] * n + v
            # C++ integer division truncates toward zero.
            q = abs(total) // (n + 1)
            means[i] = q if total >= 0 else -q
        out.append(list(means))
    return out


cases = []

# Function 6: one sample into a fresh link; the first sample is the average. Values: acceleration
# x, y, z (m/s^2) and rotation rate x, y, z (rad/s).
for name, r, a in [
    ("f6_level", (0, 0, 0), (0, 0, 5461)),
    ("f6_axes", (655, -1311, 1966), (-1000, 2000, -3000)),
    ("f6_extremes", (32767, -32768, 32767), (-32768, 32767, -32768)),
]:
    cases.append((name, 6, inertial(r, a, 1000), inertial_expected(r, a)))

# Function 7: field x, y, z as decoded (identity calibration, no bias).
for name, m in [
    ("f7_zero", (128000, 128000, 128000)),
    ("f7_axes", (136000, 120000, 130400)),
    ("f7_edges", (0, 256000, 1)),
]:
    cases.append((name, 7, magnetometer(m, 5000), magnetometer_expected(m)))

# Function 12: channel, pressure (Pa), the 16-bit value, stamp. Values: channel, hPa.
for name, ch, pa in [("f12_static", 0, 101325), ("f12_total", 1, 102000)]:
    cases.append((name, 12, struct.pack("<BIHI", ch, pa, 0xBEEF, 2000), (ch, pa / 100)))

# Function 8: inside pressure (hPa), inside temperature (deg C), index x 10, accuracy, breath VOC x 10.
air = struct.pack("<IBhIIBIIII", 98765, 45, -123, 150000, 1512, 3, 987, 6543, 31, 0)
cases.append(("f8_air", 8, air, (98765 / 100, -123 / 10, 1512, 3, 31)))

# Function 15: outside air temperature (deg C).
cases.append(("f15_oat", 15, struct.pack("<h", -57), (-57 / 10,)))

# Function 16: counter number, its two values.
cases.append(("f16_counter1", 16, struct.pack("<BII", 1, 4000000000, 12345), (1, 4000000000, 12345)))

# Function 13 in a sequence: the engine record's inputs 0-12 after each sample, without and with
# the Olvane unit's correction (13 -> 0, 14 -> 1, 4080 -> 4095); the inputs are 12-bit counts.
f13 = [
    [13, 14, 4080, 100, 2000, 0, 4095, 1, 2, 3, 4, 5, 6],
    [14, 14, 4080, 101, 1000, 0, 4095, 3, 2, 3, 4, 5, 6],
    [15, 13, 0, 102, 0, 9, 0, 5, 2, 3, 4, 5, 6],
]
for correct, tag in [(False, "plain"), (True, "olvane")]:
    for i, (s, means) in enumerate(zip(f13, running_means(f13, correct))):
        cases.append((f"f13_{tag}_{i}", 13, struct.pack("<13H", *s), means))

# Function 14 in a sequence: inputs 14-21 after each sample, signed.
f14 = [
    [-100, 100, 32767, -32768, 0, 7, -7, 1],
    [-101, 101, 32767, -32768, 1, 8, -8, -2],
    [50, -50, -32768, 32767, 2, 9, -9, 0],
]
for i, (s, means) in enumerate(zip(f14, running_means(f14, False))):
    cases.append((f"f14_seq_{i}", 14, struct.pack("<2x8h", *s), means))

# Function 3: the ADS-B text; values: the 15 bytes of the pushed frame.
frame = bytes.fromhex("8D4840D6202CC371C32CE0576098") + b"\x00"
cases.append(("f3_frame", 3, text("*8D4840D6202CC371C32CE0576098;\r\n"), tuple(frame)))

# Function 1: NMEA text carrying one RMC fix; values: latitude, longitude.
rmc = "GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W"
check = 0
for c in rmc:
    check ^= ord(c)
cases.append(("f1_rmc", 1, text("$%s*%02X\r\n" % (rmc, check)), (48 + 7.038 / 60, 11 + 31.0 / 60)))

for name, function, payload, values in cases:
    print(name, function, payload.hex(), *[repr(float(v)) for v in values])
