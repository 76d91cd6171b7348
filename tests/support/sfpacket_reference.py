#!/usr/bin/env python3
"""Independent encoder of the WiFi sensor unit's packets, from the layout tables alone, with
python's struct module. Prints one line per case: its name and the packet in hex."""
import struct


def packet(ptype, payload=b""):
    body = bytes([ptype]) + payload
    return b"PREA" + body + bytes([sum(body) % 256]) + b"POST"


CASES = {
    # Application to unit, fusion link.
    "calibration_set": packet(0, struct.pack("<BB3d", 1, 3, 1.5, -2.25, 90.0)),
    "calibration_gyro": packet(0, struct.pack("<BB", 0, 0)),
    "fallback_speed": packet(1, struct.pack("<d", 95.5)),
    "register": packet(2),
    "unregister": packet(3),
    "keepalive": packet(4),
    "autopilot_settings": packet(5, struct.pack("<IB", 4800, 1)),
    "autopilot_text": packet(6, struct.pack("<I", 13) + b"$GPRMB,A*00\r\n"),
    "power_off": packet(7, struct.pack("<4x")),
    # Application to unit, radio link.
    "radio_use": packet(0, struct.pack("<BBQ", 1, 2, 109500000)),
    # Unit to application, fusion link.
    "status": packet(0, struct.pack("<BB4x3d", 1, 7, 1.0, 2.0, -3.5) + struct.pack("<BBBB", 1, 0, 2, 1)),
    "record_attitude": packet(1, struct.pack("<B", 1) + struct.pack("<9dii", 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 1234)),
    "details": packet(2, struct.pack("<I", 5) + b"hello"),
    "message": packet(3, struct.pack("<BiI", 1, 5000, 5) + b"alert"),
    # Unit to application, radio link.
    "radio_status": packet(2, struct.pack("<B2Q2B2Q", 2, 6, 1, 2, 1, 109500000, 1090000000)),
}

for name, data in CASES.items():
    print(name, data.hex())
