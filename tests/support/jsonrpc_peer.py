#!/usr/bin/env python3
"""A loopback TCP peer for the socket JSON-RPC client's tests and benchmarks.

Usage: jsonrpc_peer.py [--zlib] [--answer]

Listens on 127.0.0.1 (a free port, printed as "port N" on the first line of standard output) and
serves one connection at a time, the next one after the last has closed. With --zlib both
directions are one zlib stream each, every write ended by a sync flush. --answer starts with
{"answerCalls": true}.

Standard input takes one JSON command per line:
  {"send": TEXT}              writes TEXT's bytes (UTF-8) in one write
  {"sendParts": [TEXT, ...]}  writes each piece with a 20 ms pause between them
  {"close": true}             closes the current connection
  {"answerCalls": true}       from now on answers every call with id itself: "echo" with its params,
                              "rc:ping" with null, without "recv" lines (for benchmarks);
                              {"answerCalls": false} stops it
Standard output gets one line per event: "connected", "closed", and "recv " followed by the
compact JSON of each value received (cut from the stream with json.JSONDecoder.raw_decode), or
"bad " and the bytes that could not be read as JSON.
"""
import json
import socket
import sys
import threading
import zlib

USE_ZLIB = "--zlib" in sys.argv[1:]
lock = threading.Lock()
current = {"conn": None, "deflate": None, "answer": "--answer" in sys.argv[1:]}


def out(line):
    with lock:
        sys.stdout.write(line + "\n")
        sys.stdout.flush()


def write(data):
    conn = current["conn"]
    if conn is None:
        return
    if current["deflate"] is not None:
        data = current["deflate"].compress(data) + current["deflate"].flush(zlib.Z_SYNC_FLUSH)
    try:
        conn.sendall(data)
    except OSError:
        pass


def commands():
    import time
    for line in sys.stdin:
        line = line.strip()
        if not line:
            continue
        cmd = json.loads(line)
        if "send" in cmd:
            write(cmd["send"].encode("utf-8"))
        elif "sendParts" in cmd:
            for i, part in enumerate(cmd["sendParts"]):
                if i:
                    time.sleep(0.02)
                write(part.encode("utf-8"))
        elif "close" in cmd:
            conn = current["conn"]
            if conn is not None:
                try:
                    conn.shutdown(socket.SHUT_RDWR)
                except OSError:
                    pass
        elif "answerCalls" in cmd:
            current["answer"] = bool(cmd["answerCalls"])


def serve(listener):
    decoder = json.JSONDecoder()
    while True:
        conn, _ = listener.accept()
        conn.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
        current["deflate"] = zlib.compressobj(9) if USE_ZLIB else None
        inflate = zlib.decompressobj() if USE_ZLIB else None
        current["conn"] = conn
        out("connected")
        text = ""
        pending = b""
        while True:
            try:
                chunk = conn.recv(65536)
            except OSError:
                chunk = b""
            if not chunk:
                break
            if inflate is not None:
                chunk = inflate.decompress(chunk)
            pending += chunk
            try:
                text += pending.decode("utf-8")
                pending = b""
            except UnicodeDecodeError:
                continue
            while True:
                stripped = text.lstrip(" \t\r\n")
                if not stripped:
                    text = ""
                    break
                try:
                    value, end = decoder.raw_decode(stripped)
                except ValueError:
                    if stripped[0] not in "{[":
                        out("bad " + stripped)
                        text = ""
                    else:
                        text = stripped
                    break
                text = stripped[end:]
                if not current["answer"]:
                    out("recv " + json.dumps(value, separators=(",", ":")))
                elif isinstance(value, dict) and "id" in value and "method" in value:
                    result = value.get("params") if value["method"] == "echo" else None
                    reply = {"jsonrpc": "2.0", "result": result, "id": value["id"]}
                    write(json.dumps(reply).encode("utf-8"))
        current["conn"] = None
        conn.close()
        out("closed")


listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
listener.bind(("127.0.0.1", 0))
listener.listen(4)
out("port %d" % listener.getsockname()[1])
threading.Thread(target=commands, daemon=True).start()
serve(listener)
