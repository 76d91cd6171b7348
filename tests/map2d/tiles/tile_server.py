#!/usr/bin/env python3
"""A loopback HTTPS map-tile server for the tile store tests.

Usage: tile_server.py CERT KEY RULES LOG

Listens on 127.0.0.1 (a free port, printed as the first line of standard output). RULES is a JSON
file read at every request:
  {"default": KIND, "paths": {"/tiles/5/1/2.png": [KIND, KIND, ...]}, "all": [KIND, ...]}
A path's list is used up one answer per request, then "all" (shared by every path), then
"default". KIND is one of: "png" (a PNG signature and the path), "html" (a web page with status
200), "denied" (the text "Access denied." with status 200), a status number such as "404" or
"500", "429:N" (429 with Retry-After N), "trickle" (a PNG a few bytes at a time, for many
seconds). Every request appends "PATH<TAB>USER-AGENT" to LOG; a trickle the client broke off
appends "aborted PATH".
"""
import http.server
import json
import ssl
import sys
import threading
import time

CERT, KEY, RULES, LOG = sys.argv[1:5]
PNG_SIGNATURE = b"\x89PNG\r\n\x1a\n"
lock = threading.Lock()
used = {}
used_all = [0]


def log(line):
    with lock:
        with open(LOG, "a") as f:
            f.write(line + "\n")


def next_kind(path):
    with open(RULES) as f:
        rules = json.load(f)
    with lock:
        seq = rules.get("paths", {}).get(path, [])
        n = used.get(path, 0)
        if n < len(seq):
            used[path] = n + 1
            return seq[n]
        shared = rules.get("all", [])
        if used_all[0] < len(shared):
            used_all[0] += 1
            return shared[used_all[0] - 1]
    return rules.get("default", "png")


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def answer(self, status, body, headers=()):
        self.send_response(status)
        for name, value in headers:
            self.send_header(name, value)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def do_GET(self):
        log(self.path + "\t" + self.headers.get("User-Agent", ""))
        kind = next_kind(self.path)
        if kind == "png":
            self.answer(200, PNG_SIGNATURE + b"tile " + self.path.encode(), [("Content-Type", "image/png")])
        elif kind == "html":
            self.answer(200, b"<html><body>Maintenance</body></html>", [("Content-Type", "text/html")])
        elif kind == "denied":
            self.answer(200, b"Access denied.", [("Content-Type", "text/plain")])
        elif kind.startswith("429:"):
            self.answer(429, b"slow down", [("Retry-After", kind[4:])])
        elif kind == "trickle":
            self.send_response(200)
            self.send_header("Content-Length", "100000")
            self.end_headers()
            try:
                self.wfile.write(PNG_SIGNATURE)
                for _ in range(2000):
                    self.wfile.write(b"x")
                    self.wfile.flush()
                    time.sleep(0.02)
            except (BrokenPipeError, ConnectionResetError, ssl.SSLError, OSError):
                log("aborted " + self.path)
                self.close_connection = True
        else:
            self.answer(int(kind), b"status " + kind.encode(), [("Content-Type", "text/plain")])


class Server(http.server.ThreadingHTTPServer):
    daemon_threads = True
    request_queue_size = 64  # twenty transfers connect at once

    def get_request(self):
        sock, address = self.socket.accept()
        return context.wrap_socket(sock, server_side=True, do_handshake_on_connect=False), address

    def finish_request(self, request, client_address):
        try:
            request.do_handshake()
        except (ssl.SSLError, OSError):
            log("handshake failed")
            return
        super().finish_request(request, client_address)


context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
context.load_cert_chain(CERT, KEY)
server = Server(("127.0.0.1", 0), Handler)
print(server.server_address[1], flush=True)
server.serve_forever()
