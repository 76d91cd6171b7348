#!/usr/bin/env python3
"""A sample sensor service for Vantora's RPC sensor, on loopback only.

Usage: rpcsensor_sample.py [--port N] [--rate HZ]

Listens on 127.0.0.1 (port 48753 by default) and serves one Vantora at a time: both directions are
a zlib stream, every JSON-RPC message one JSON value. It sends "updateSensorData" at the given rate
(10 a second by default) for an aircraft flying a slow left circle near 52 N 10 E while climbing
and descending, one traffic target, and two named values for the text and bar panels; it prints
Vantora's warning-lamp events and, once a second, its height report.
"""
import argparse
import json
import math
import socket
import threading
import time
import zlib


def serve(conn, rate):
    deflate = zlib.compressobj(9)
    inflate = zlib.decompressobj()
    done = threading.Event()

    def send(method, param):
        text = json.dumps({"jsonrpc": "2.0", "method": method, "params": [param]})
        conn.sendall(deflate.compress(text.encode()) + deflate.flush(zlib.Z_SYNC_FLUSH))

    def reader():
        decoder = json.JSONDecoder()
        text = ""
        last_report = 0.0
        while not done.is_set():
            try:
                chunk = conn.recv(65536)
            except OSError:
                break
            if not chunk:
                break
            text += inflate.decompress(chunk).decode("utf-8", "replace")
            while True:
                text = text.lstrip()
                if not text:
                    break
                try:
                    value, end = decoder.raw_decode(text)
                except ValueError:
                    break
                text = text[end:]
                method = value.get("method") if isinstance(value, dict) else None
                if method == "updateEvent":
                    print("warning lamp tapped", flush=True)
                elif method == "updateAltitudeAGL" and time.time() - last_report > 1.0:
                    last_report = time.time()
                    print("height above terrain: %s m" % value["params"][0], flush=True)
        done.set()

    threading.Thread(target=reader, daemon=True).start()
    t0 = time.time()
    try:
        while not done.is_set():
            t = time.time() - t0
            angle = t * 2 * math.pi / 120.0  # one circle in two minutes
            track = (90.0 - math.degrees(angle) + 360.0) % 360.0
            lat = 52.0 + 0.02 * math.sin(angle)
            lon = 10.0 + 0.0325 * math.cos(angle)
            alt = 600.0 + 150.0 * math.sin(t / 20.0)
            vs = 150.0 / 20.0 * math.cos(t / 20.0)
            send("updateSensorData", {
                "longitude": lon, "latitude": lat, "altitude": alt, "groundspeed": 36.0, "groundtrack": track,
                "satCount": 9, "indicatedHeading": track, "trueHeading": track, "verticalSpeed": vs,
                "turnrate": -3.0, "airspeed": 38.0 + 2.0 * math.sin(t / 5.0), "pressOutside": 1013.25 - alt / 8.3,
                "tempOutside": 15.0 - alt * 0.0065, "warningLevel": 0,
            })
            if int(t * rate) % rate == 0:
                send("updateTrafficData", [{
                    "icaoAddress": 0x3C6586, "longitude": lon + 0.03, "latitude": lat + 0.01,
                    "pressureAltitude": int(alt / 0.3048) + 500, "velocity": 90, "climbRate": 0, "squawk": 7000,
                    "groundtrack": 270.0, "name": "DEMO1"}])
                send("setGenericValues", {
                    "singleValues": {"motorPower": {"value": "%.1f kW" % (20 + 5 * math.sin(t / 5.0)),
                                                    "warningLevel": 0}},
                    "multiValues": {"battery": [{"fill": 0.8, "value": "80 %", "warningLevel": 0}]}})
            time.sleep(1.0 / rate)
    except OSError:
        pass
    done.set()
    conn.close()


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--port", type=int, default=48753)
    parser.add_argument("--rate", type=int, default=10)
    args = parser.parse_args()
    listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    listener.bind(("127.0.0.1", args.port))
    listener.listen(1)
    print("listening on 127.0.0.1:%d" % args.port, flush=True)
    while True:
        conn, _ = listener.accept()
        print("Vantora connected", flush=True)
        serve(conn, max(1, args.rate))
        print("Vantora disconnected", flush=True)


if __name__ == "__main__":
    main()
