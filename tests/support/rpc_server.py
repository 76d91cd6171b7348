#!/usr/bin/env python3
"""A loopback JSON-RPC 2.0 server over HTTPS for the tests of the server channel and its users.

Usage: rpc_server.py CERT KEY STATE SWITCHES LOG [--plain] [--bind HOST:PORT]

Listens on 127.0.0.1 (a free port, printed as the first line of standard output), HTTP/1.1 with
keep-alive; --plain serves plain HTTP instead (benchmarks against python's own client). A POST
body holds one or more JSON-RPC requests, concatenated with or without white space between them;
the answer holds one reply per request with an id, concatenated with line feeds.

STATE is a JSON file with the fixture state, read at start and written back after every change:
  {"suffix": "20 bytes shared with the client", "accounts": {"ID": "PASSWORD"},
   "data": {"ID/FILE NAME": "base64 payload"}, "feedback": ["text", ...],
   "statistics": [params, ...], "clientStats": [params, ...]}
Methods:
  getNonce()                                        -> a fresh nonce (hex text)
  uploadUserData(id, password, file, payload, nonce, answer) -> 0, or 3 for a wrong id or password
  downloadUserData(id, password, file, nonce, answer) -> {"resultCode": 0 | 1 (no data) | 3, "content": payload}
  sendFeedback(text)                                -> true
  sendClientStats(object)                           -> true
  pushAppTrackerData(...)  (a notification)         -> kept in "statistics"
  echo(...)                                         -> the parameters as an array
Package service (state keys "catalogue": [entries], "descriptors": {NAME: INI text}, "features":
{...}, "upgrade": {"major", "minor", "url"}; in descriptor texts "@SELF@" becomes this server's
HOST:PORT):
  getSubscriptionData(id)                           -> the catalogue
  getInfoFiles(id, [names])                         -> [{"name", "content"}] of the listed names it has
  getGlobalFeatures()                               -> the features object
  getUpgradeInfo(system)                            -> the upgrade object (3.3 when none)
  authenticate(id, password)                        -> 0, 1 (wrong password) or 2 (no such account)
  createAccount(email, password, nonce, answer)     -> 2 (made), 1 (exists); a bad nonce gives 0
The nonce must be one this server gave out and not yet used, and the answer the lower-case hex
SHA-256 of nonce + suffix; else the call gets the error -32001 "Invalid nonce.".

SWITCHES is a JSON file read at every request ({} when missing): {"mode": MODE, "reverse": true}
with MODE one of
  "error"          every reply is the error -32000 "Server error." with data {"detail": "switch"}
  "null"           every result is null
  "wrongKinds"     every result is of another kind (a number for text, text for numbers, ...)
  "html"           the answer is a web page declared as text/html (status 200)
  "lowerCaseHeader" the media type header name is written "content-type"
  "upperCaseType"  the media type is written "Application/JSON; charset=UTF-8"
  "noContentType"  no media type header at all
  "missingReply"   the reply of the last request with an id is left out
  "resultAndError" each reply holds both a result and an error
  "stall"          the request is read and nothing is answered for 60 s
  "drop"           the connection is closed without an answer
  "status500"      the replies come with status 500
and "reverse" answering in the opposite order of the requests.
A GET of "/status/N" answers status N, of "/bytes/N" N bytes "x", of any other path the text
"body of PATH" (URL fetch jobs).
Package files: a GET of "/pkg/NAME" (NAME percent-decoded, one file name) answers the file NAME of
the folder STATE's "packageDir" names, or 404. The switch "files" changes that answer:
  "404"     status 404
  "cut"     the full length is announced, half the bytes are sent and the connection is closed
  "trickle" one byte every 0.2 s
  "wrong"   the right length with the first byte changed
  "oversize" a length of 2 GiB ("oversizeBytes": N, N bytes) is announced and the bytes are sent
            as fast as the client takes them
  "endless" the same bytes without an announced length, ended by closing the connection
(the last two append "SENT NAME BYTES" to LOG once the client has them or has gone)
and "filesFailCount": N applies it to the first N package GETs after the switches were written,
then serves the files as they are.
--bind HOST:PORT listens there instead of a free port on 127.0.0.1 (a LAN cache stand-in).
Every request appends its body (a GET: "GET PATH") and a line holding only "\\x1e" (record separator) to LOG.

Trying the package windows by hand (all on loopback):
  openssl req -x509 -newkey rsa:2048 -nodes -keyout ca.key -out ca.pem -days 2 -subj /CN=TryCA
  openssl req -newkey rsa:2048 -nodes -keyout server.key -out server.csr -subj /CN=localhost
  printf 'subjectAltName=IP:127.0.0.1\n' > ext.cnf
  openssl x509 -req -in server.csr -CA ca.pem -CAkey ca.key -CAcreateserial -out server.pem -days 2 -extfile ext.cnf
  python3 rpc_server.py server.pem server.key state.json switches.json log --bind 127.0.0.1:44300
with, in STATE, an account ("accounts"), "packageDir" holding the files, a "catalogue" entry
{"name": "Data-Europe", "version": 1, "spaceReq": BYTES} per package and its descriptor text
under "descriptors" ("Type = DATA", "Vendor = Vantora", "Name", "Version", "FileNames" and
"CheckSums" (the files' sha256sum) joined by "$", "Mirror = @SELF@", "MirrorPrefix = /pkg/").
Chart files come from tools/chartfixture; the five packages "POI-All", "Data-<region>",
"OSM-<region>", "Data-Rest" and "OSM-Rest" make the first start offer that region. Then set
serverRpcAddress = https://127.0.0.1:44300/rpc and caBundleFile = <path of ca.pem> (and
challengeSuffix = the state's "suffix", for new accounts) in data/config.ini and start cockpit.
"""
import hashlib
import http.server
import json
import os
import secrets
import ssl
import sys
import threading
import time
import urllib.parse

CERT, KEY, STATE, SWITCHES, LOG = sys.argv[1:6]
PLAIN = "--plain" in sys.argv[6:]
BIND = ("127.0.0.1", 0)
if "--bind" in sys.argv[6:]:
    host, port = sys.argv[sys.argv.index("--bind") + 1].rsplit(":", 1)
    BIND = (host, int(port))
lock = threading.Lock()
with open(STATE, encoding="utf-8") as f:
    state = json.load(f)
for key, empty in (("accounts", {}), ("data", {}), ("feedback", []), ("statistics", []), ("clientStats", [])):
    state.setdefault(key, empty)
nonces = set()


def save_state():
    tmp = STATE + ".tmp"
    with open(tmp, "w", encoding="utf-8") as f:
        json.dump(state, f, ensure_ascii=False)
    os.replace(tmp, STATE)


def switches():
    try:
        with open(SWITCHES, encoding="utf-8") as f:
            return json.load(f)
    except (OSError, ValueError):
        return {}


# Package GETs answered with the "files" switch since the switches last changed.
file_failures = {"stamp": None, "count": 0}


def file_mode():
    """The "files" switch for this GET, counting the failures "filesFailCount" allows."""
    try:
        stamp = os.stat(SWITCHES).st_mtime_ns
    except OSError:
        stamp = None
    sw = switches()
    mode = sw.get("files", "")
    with lock:
        if file_failures["stamp"] != stamp:
            file_failures["stamp"], file_failures["count"] = stamp, 0
        limit = sw.get("filesFailCount")
        if mode and limit is not None:
            if file_failures["count"] >= limit:
                return ""
            file_failures["count"] += 1
    return mode


class RpcError(Exception):
    def __init__(self, code, message, data=None):
        super().__init__(message)
        self.code, self.message, self.data = code, message, data


def check_nonce(nonce, answer):
    expected = hashlib.sha256((nonce + state.get("suffix", "")).encode("utf-8")).hexdigest()
    if nonce not in nonces or answer != expected:
        raise RpcError(-32001, "Invalid nonce.")
    nonces.discard(nonce)


def strings(params, count):
    if not isinstance(params, list) or len(params) != count or not all(isinstance(p, str) for p in params):
        raise RpcError(-32602, "Invalid params")
    return params


def call(method, params):
    with lock:
        if method == "getNonce":
            nonce = secrets.token_hex(16)
            nonces.add(nonce)
            return nonce
        if method == "uploadUserData":
            account, password, name, payload, nonce, answer = strings(params, 6)
            check_nonce(nonce, answer)
            if state["accounts"].get(account) != password:
                return 3
            state["data"][account + "/" + name] = payload
            save_state()
            return 0
        if method == "downloadUserData":
            account, password, name, nonce, answer = strings(params, 5)
            check_nonce(nonce, answer)
            if state["accounts"].get(account) != password:
                return {"resultCode": 3, "content": ""}
            payload = state["data"].get(account + "/" + name)
            if payload is None:
                return {"resultCode": 1, "content": ""}
            return {"resultCode": 0, "content": payload}
        if method == "sendFeedback":
            (text,) = strings(params, 1)
            state["feedback"].append(text)
            save_state()
            return True
        if method == "sendClientStats":
            state["clientStats"].append(params)
            save_state()
            return True
        if method == "pushAppTrackerData":
            state["statistics"].append(params)
            save_state()
            return True
        if method == "echo":
            return params
        if method == "getSubscriptionData":
            strings(params, 1)
            return state.get("catalogue", [])
        if method == "getInfoFiles":
            if not isinstance(params, list) or len(params) != 2 or not isinstance(params[1], list):
                raise RpcError(-32602, "Invalid params")
            self_address = "%s:%d" % server.server_address[:2]
            found = state.get("descriptors", {})
            return [{"name": n, "content": found[n].replace("@SELF@", self_address)}
                    for n in params[1] if isinstance(n, str) and n in found]
        if method == "getGlobalFeatures":
            return state.get("features", {})
        if method == "getUpgradeInfo":
            return state.get("upgrade", {"major": 3, "minor": 3, "url": ""})
        if method == "authenticate":
            account, password = strings(params, 2)
            if account not in state["accounts"]:
                return 2
            return 0 if state["accounts"][account] == password else 1
        if method == "createAccount":
            email, password, nonce, answer = strings(params, 4)
            try:
                check_nonce(nonce, answer)
            except RpcError:
                return 0
            if email in state["accounts"]:
                return 1
            state["accounts"][email] = password
            save_state()
            return 2
    raise RpcError(-32601, "Method not found", method)


def other_kind(value):
    if isinstance(value, bool) or value is None:
        return "true"
    if isinstance(value, (int, float)):
        return str(value)
    if isinstance(value, str):
        return 5
    return []


def requests_of(text):
    decoder = json.JSONDecoder()
    at, found = 0, []
    while True:
        while at < len(text) and text[at] in " \t\r\n":
            at += 1
        if at >= len(text):
            return found
        value, at = decoder.raw_decode(text, at)
        found.append(value)


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    # The headers and the body go out in separate writes: without this each answer would wait
    # for the client's delayed acknowledgement.
    disable_nagle_algorithm = True

    def log_message(self, *args):
        pass

    def answer(self, status, body, content_type, header_name="Content-Type"):
        self.send_response(status)
        if content_type is not None:
            self.send_header(header_name, content_type)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def do_GET(self):
        # Plain fetches (URL fetch jobs): "/status/N" answers status N, "/bytes/N" N bytes, any
        # other path its own name.
        with lock:
            with open(LOG, "ab") as f:
                f.write(("GET " + self.path).encode() + b"\n\x1e\n")
        if self.path.startswith("/pkg/"):
            self.package_file(urllib.parse.unquote(self.path[5:]))
        elif self.path.startswith("/status/"):
            self.answer(int(self.path[8:]), b"status page", "text/plain")
        elif self.path.startswith("/bytes/"):
            self.answer(200, b"x" * int(self.path[7:]), "application/octet-stream")
        else:
            self.answer(200, ("body of " + self.path).encode(), "text/plain")

    def package_file(self, name):
        folder = state.get("packageDir", "")
        if not folder or not name or "/" in name or name in (".", ".."):
            self.answer(404, b"no such file", "text/plain")
            return
        try:
            with open(os.path.join(folder, name), "rb") as f:
                body = f.read()
        except OSError:
            self.answer(404, b"no such file", "text/plain")
            return
        mode = file_mode()
        if mode == "404":
            self.answer(404, b"no such file", "text/plain")
        elif mode == "wrong":
            self.answer(200, bytes([body[0] ^ 1]) + body[1:] if body else b"x", "application/octet-stream")
        elif mode in ("oversize", "endless"):
            total = int(switches().get("oversizeBytes", 2 << 30))
            chunk = ((body or b"x") * (65536 // max(len(body), 1) + 1))[:65536]
            sent = 0
            try:
                self.send_response(200)
                self.send_header("Content-Type", "application/octet-stream")
                if mode == "oversize":
                    self.send_header("Content-Length", str(total))
                else:
                    self.send_header("Connection", "close")
                self.end_headers()
                while sent < total:
                    piece = chunk[: total - sent]
                    self.wfile.write(piece)
                    sent += len(piece)
            except OSError:
                pass
            with lock:
                with open(LOG, "ab") as f:
                    f.write(("SENT " + name + " " + str(sent)).encode() + b"\n\x1e\n")
            self.close_connection = True
            try:
                self.connection.shutdown(2)
            except OSError:
                pass
        elif mode in ("cut", "trickle"):
            self.send_response(200)
            self.send_header("Content-Type", "application/octet-stream")
            self.send_header("Content-Length", str(len(body)))
            self.end_headers()
            try:
                if mode == "cut":
                    self.wfile.write(body[: len(body) // 2])
                else:
                    for i in range(len(body)):
                        self.wfile.write(body[i:i + 1])
                        self.wfile.flush()
                        time.sleep(0.2)
            except OSError:
                pass
            self.close_connection = True
            try:
                self.connection.shutdown(2)
            except OSError:
                pass
        else:
            self.answer(200, body, "application/octet-stream")

    def do_POST(self):
        length = int(self.headers.get("Content-Length", "0"))
        body = self.rfile.read(length)
        with lock:
            with open(LOG, "ab") as f:
                f.write(body + b"\n\x1e\n")
        sw = switches()
        mode = sw.get("mode", "")
        if mode == "drop":
            self.close_connection = True
            self.connection.close()
            return
        if mode == "stall":
            time.sleep(60)
            self.close_connection = True
            return
        if mode == "html":
            self.answer(200, b"<html><body>Maintenance</body></html>", "text/html; charset=utf-8")
            return
        replies = []
        try:
            messages = requests_of(body.decode("utf-8"))
        except (UnicodeDecodeError, ValueError):
            messages = []
            replies.append({"jsonrpc": "2.0", "error": {"code": -32700, "message": "Parse error"}, "id": None})
        for m in messages:
            has_id = isinstance(m, dict) and "id" in m
            try:
                if not isinstance(m, dict) or not isinstance(m.get("method"), str):
                    raise RpcError(-32600, "Invalid Request")
                result = call(m["method"], m.get("params", []))
                if mode == "error":
                    raise RpcError(-32000, "Server error.", {"detail": "switch"})
                if mode == "null":
                    result = None
                elif mode == "wrongKinds":
                    result = other_kind(result)
                reply = {"jsonrpc": "2.0", "result": result, "id": m.get("id")}
                if mode == "resultAndError":
                    reply["error"] = {"code": -32000, "message": "both"}
            except RpcError as e:
                error = {"code": e.code, "message": e.message}
                if e.data is not None:
                    error["data"] = e.data
                reply = {"jsonrpc": "2.0", "error": error, "id": m.get("id") if isinstance(m, dict) else None}
            if has_id:
                replies.append(reply)
        if mode == "missingReply" and replies:
            replies.pop()
        if sw.get("reverse"):
            replies.reverse()
        text = "\n".join(json.dumps(r) for r in replies).encode("utf-8")
        status = 500 if mode == "status500" else 200
        if mode == "lowerCaseHeader":
            self.answer(status, text, "application/json", "content-type")
        elif mode == "upperCaseType":
            self.answer(status, text, "Application/JSON; charset=UTF-8")
        elif mode == "noContentType":
            self.answer(status, text, None)
        else:
            self.answer(status, text, "application/json")


class Server(http.server.ThreadingHTTPServer):
    daemon_threads = True

    def get_request(self):
        sock, address = self.socket.accept()
        if PLAIN:
            return sock, address
        return context.wrap_socket(sock, server_side=True, do_handshake_on_connect=False), address

    def finish_request(self, request, client_address):
        if not PLAIN:
            try:
                request.do_handshake()
            except (ssl.SSLError, OSError):
                return
        super().finish_request(request, client_address)


if not PLAIN:
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(CERT, KEY)
server = Server(BIND, Handler)
print(server.server_address[1], flush=True)
server.serve_forever()
