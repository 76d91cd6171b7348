#!/usr/bin/env python3
"""A loopback HTTPS server standing in for the aviation-weather data server in the weather tests.

Usage: weather_server.py CERT KEY RULES LOG

Listens on 127.0.0.1 (a free port, printed as the first line of standard output). RULES is a JSON
file read at every request: {"generation": G, "answers": [[KIND, BODY], ...], "default": [KIND,
BODY]}; the answers are used up one per request (from the first again when G changes), then the
default. KIND is a status number ("200", "404", "500"),
"hang" (headers never come), "trickle" (a 200 whose body comes a byte at a time for a minute) or
"big:N" (a 200 with N bytes). Every request appends its path and query to LOG.
"""
import http.server
import json
import ssl
import sys
import threading
import time

CERT, KEY, RULES, LOG = sys.argv[1:5]
lock = threading.Lock()
used = [0]
generation = [None]


def next_answer():
    with open(RULES) as f:
        rules = json.load(f)
    with lock:
        if rules.get("generation") != generation[0]:
            generation[0] = rules.get("generation")
            used[0] = 0
        answers = rules.get("answers", [])
        if used[0] < len(answers):
            used[0] += 1
            return answers[used[0] - 1]
    return rules.get("default", ["404", ""])


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def do_GET(self):
        with lock:
            with open(LOG, "a") as f:
                f.write(self.path + "\n")
        kind, body = next_answer()
        body = body.encode()
        try:
            if kind == "hang":
                time.sleep(60)
                return
            if kind == "trickle":
                self.send_response(200)
                self.send_header("Content-Length", "100000")
                self.end_headers()
                for _ in range(3000):
                    self.wfile.write(b" ")
                    self.wfile.flush()
                    time.sleep(0.02)
                return
            status = 200
            if kind.startswith("big:"):
                body = b" " * int(kind[4:])
            else:
                status = int(kind)
            self.send_response(status)
            self.send_header("Content-Type", "text/xml")
            self.send_header("Content-Length", str(len(body)))
            self.end_headers()
            self.wfile.write(body)
        except (BrokenPipeError, ConnectionResetError, ssl.SSLError, OSError):
            self.close_connection = True


class Server(http.server.ThreadingHTTPServer):
    daemon_threads = True

    def get_request(self):
        sock, address = self.socket.accept()
        return context.wrap_socket(sock, server_side=True, do_handshake_on_connect=False), address

    def finish_request(self, request, client_address):
        try:
            request.do_handshake()
        except (ssl.SSLError, OSError):
            return
        super().finish_request(request, client_address)


context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
context.load_cert_chain(CERT, KEY)
server = Server(("127.0.0.1", 0), Handler)
print(server.server_address[1], flush=True)
server.serve_forever()
