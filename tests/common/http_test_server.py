#!/usr/bin/env python3
"""A small HTTP/1.1 and HTTPS server on loopback for the networking tests.

Usage: http_test_server.py FOLDER

Makes a test certificate authority and server certificates in FOLDER with openssl, listens on free
loopback ports and prints one line:
  READY http=P https=P wrongname=P expired=P notyet=P unknownca=P ca=FOLDER/ca.pem
then serves until it is killed. Every request is logged to FOLDER/log.txt before it is answered:
  REQ <connection number> <method> <target>
  H <name>: <value>          (one per header line, in the order received)
  B <body in hex>
  .
What a request gets is chosen by its query (names may repeat):
  status=N            the status (default 200)
  body=TEXT           the body (default "hello"); len=N: N bytes of a pattern instead
  h=Name:Value        an extra header line
  chunked=1           chunked transfer coding; nolen=1: no length, the body ends with the connection
  echo=1              the body is the request's body
  auth=USER:PASSWORD  401 with a Basic challenge unless the request carries these credentials
  authstatus=N        with auth: a request that carries credentials is answered with status N
  ims=1               304 when the request has If-Modified-Since
  stall=1             no answer at all (the connection is held open)
  close=1             the connection is closed without an answer
  cut=N               headers announce len bytes, N are sent, then the connection is reset
  lf=1                header lines end with LF alone
  info=1              a "100 Continue" interim answer before the final one
  redir=N             302 to the same path with redir=N-1, until 0
  drip=MS             the body one byte every MS milliseconds (as long as the client reads)
  badchunk=1          chunked transfer coding whose first chunk size is no number
  bighead=N           an extra header line "X-Big: " with N bytes of value
  version=1.0         an HTTP/1.0 status line (and the connection closed after the answer)
  cookies=N           N Set-Cookie lines of 100 bytes, "c<B+i>=vvv...", B from cookiebase=B (default 0)
"""
import base64
import os
import socket
import socketserver
import ssl
import subprocess
import sys
import threading
import time
import urllib.parse

FOLDER = sys.argv[1]
LOG_LOCK = threading.Lock()
COUNTER_LOCK = threading.Lock()
CONNECTIONS = [0]


def openssl(*args):
    subprocess.run(["openssl", *args], check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def path(name):
    return os.path.join(FOLDER, name)


def make_ca(name):
    openssl("req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
            "-keyout", path(name + ".key"), "-out", path(name + ".pem"), "-days", "3650",
            "-subj", "/CN=" + name)


CA_CONFIG = """[ca]
default_ca = ca_default
[ca_default]
database = {folder}/index.txt
new_certs_dir = {folder}
serial = {folder}/serial
default_md = sha256
policy = policy_any
unique_subject = no
[policy_any]
commonName = supplied
"""


def make_cert(name, ca, names, dates):
    openssl("req", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
            "-keyout", path(name + ".key"), "-out", path(name + ".csr"), "-subj", "/CN=" + name)
    with open(path(name + ".ext"), "w") as f:
        f.write("subjectAltName=" + names + "\n")
    openssl("ca", "-batch", "-config", path("ca.cnf"), "-cert", path(ca + ".pem"), "-keyfile", path(ca + ".key"),
            "-in", path(name + ".csr"), "-out", path(name + ".pem"), "-extfile", path(name + ".ext"),
            "-notext", *dates)


def make_certificates():
    with open(path("ca.cnf"), "w") as f:
        f.write(CA_CONFIG.format(folder=FOLDER))
    open(path("index.txt"), "w").close()
    with open(path("serial"), "w") as f:
        f.write("1000\n")
    make_ca("ca")
    make_ca("otherca")
    good = "IP:127.0.0.1,DNS:localhost"
    make_cert("good", "ca", good, ["-days", "365"])
    make_cert("wrongname", "ca", "DNS:other.example", ["-days", "365"])
    make_cert("expired", "ca", good, ["-startdate", "20200101000000Z", "-enddate", "20200201000000Z"])
    make_cert("notyet", "ca", good, ["-startdate", "20990101000000Z", "-enddate", "20991231000000Z"])
    make_cert("unknownca", "otherca", good, ["-days", "365"])


def log(conn, method, target, headers, body):
    lines = ["REQ %d %s %s" % (conn, method, target)]
    lines += ["H %s: %s" % (n, v) for n, v in headers]
    lines += ["B " + body.hex(), "."]
    with LOG_LOCK:
        with open(path("log.txt"), "a") as f:
            f.write("\n".join(lines) + "\n")


def pattern(n):
    return bytes((i * 7 + 3) % 251 for i in range(n))


class Handler(socketserver.BaseRequestHandler):
    def handle(self):
        with COUNTER_LOCK:
            CONNECTIONS[0] += 1
            conn = CONNECTIONS[0]
        f = self.request.makefile("rb")
        try:
            while self.serve_one(conn, f):
                pass
        except (OSError, ValueError, ssl.SSLError):
            pass

    def send(self, data):
        self.request.sendall(data)

    def serve_one(self, conn, f):
        line = f.readline(65536)
        if not line:
            return False
        parts = line.decode("latin-1").rstrip("\r\n").split(" ")
        if len(parts) != 3:
            return False
        method, target, version = parts
        headers = []
        while True:
            h = f.readline(65536)
            if not h or h in (b"\r\n", b"\n"):
                break
            name, _, value = h.decode("latin-1").rstrip("\r\n").partition(":")
            headers.append((name, value.strip()))
        lookup = {n.lower(): v for n, v in reversed(headers)}
        length = int(lookup.get("content-length", "0") or 0)
        body = f.read(length) if length else b""
        log(conn, method, target, headers, body)
        query = urllib.parse.parse_qs(urllib.parse.urlsplit(target).query, keep_blank_values=True)
        q = lambda name, default=None: query.get(name, [default])[0]

        if q("close"):
            return False
        if q("stall"):
            while self.request.recv(4096):
                pass
            return False
        status = int(q("status", "200"))
        reason = {200: "OK", 304: "Not Modified", 401: "Unauthorized", 404: "Not Found"}.get(status, "Status")
        content = pattern(int(q("len"))) if q("len") else q("body", "hello").encode("latin-1")
        if q("echo"):
            content = body
        extra = [h.partition(":") for h in query.get("h", [])]
        extra = [(n, v) for n, _, v in extra]
        if q("bighead"):
            extra.append(("X-Big", "b" * int(q("bighead"))))
        for i in range(int(q("cookies", "0"))):
            name = "c%d=" % (int(q("cookiebase", "0")) + i)
            extra.append(("Set-Cookie", name + "v" * (100 - len(name))))
        want = q("auth")
        if want and q("authstatus") and "authorization" in lookup:
            status = int(q("authstatus"))
            want = None
        if want:
            got = lookup.get("authorization", "")
            expect = "Basic " + base64.b64encode(want.encode("latin-1")).decode("ascii")
            if got != expect:
                status, reason, content = 401, "Unauthorized", b"who are you"
                extra.append(("WWW-Authenticate", 'Basic realm="test realm"'))
        if q("redir") and int(q("redir")) > 0:
            status, reason, content = 302, "Found", b""
            extra.append(("Location", "%s?redir=%d" % (urllib.parse.urlsplit(target).path, int(q("redir")) - 1)))
        if q("ims") and "if-modified-since" in lookup:
            status, reason, content = 304, "Not Modified", b""
        keep = version == "HTTP/1.1" and lookup.get("connection", "").lower() != "close"
        answer = "HTTP/1.0" if q("version") == "1.0" else "HTTP/1.1"
        if q("nolen") or answer == "HTTP/1.0":
            keep = False
        eol = "\n" if q("lf") else "\r\n"
        head = ["%s %d %s" % (answer, status, reason)]
        head += ["%s: %s" % (n, v) for n, v in extra]
        chunked = bool(q("chunked") or q("badchunk")) and status != 304
        if chunked:
            head.append("Transfer-Encoding: chunked")
        elif not q("nolen") and status != 304:
            head.append("Content-Length: %d" % len(content))
        if not keep:
            head.append("Connection: close")
        if q("info"):
            self.send(b"HTTP/1.1 100 Continue\r\n\r\n")
        self.send((eol.join(head) + eol + eol).encode("latin-1"))
        if method == "HEAD" or status == 304:
            return keep
        if q("cut"):
            self.send(content[: int(q("cut"))])
            self.request.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, b"\x01\x00\x00\x00\x00\x00\x00\x00")
            return False
        if q("drip"):
            for i in range(len(content)):
                self.send(content[i:i + 1])
                time.sleep(int(q("drip")) / 1000.0)
            return keep
        if q("badchunk"):
            self.send(b"zz\r\n" + content + b"\r\n0\r\n\r\n")
            return False
        if chunked:
            for i in range(0, len(content), 1000):
                piece = content[i:i + 1000]
                self.send(b"%x\r\n" % len(piece) + piece + b"\r\n")
            self.send(b"0\r\n\r\n")
        else:
            self.send(content)
        return keep


class Server(socketserver.ThreadingMixIn, socketserver.TCPServer):
    daemon_threads = True
    allow_reuse_address = True


class TlsServer(Server):
    def __init__(self, address, handler, context):
        super().__init__(address, handler)
        self.context = context

    def get_request(self):
        sock, addr = super().get_request()
        sock.settimeout(10)
        try:
            tls = self.context.wrap_socket(sock, server_side=True)
        except (OSError, ssl.SSLError):
            sock.close()
            raise
        tls.settimeout(None)
        return tls, addr

    def handle_error(self, request, client_address):
        pass


def start(server):
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server.server_address[1]


def watch_parent():
    # a test program that ends without stopping the server (a crash) must not leave it running
    parent = os.getppid()
    while os.getppid() == parent:
        threading.Event().wait(0.5)
    os._exit(0)


def main():
    threading.Thread(target=watch_parent, daemon=True).start()
    make_certificates()
    ports = {"http": start(Server(("127.0.0.1", 0), Handler))}
    for name in ("good", "wrongname", "expired", "notyet", "unknownca"):
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(path(name + ".pem"), path(name + ".key"))
        ports["https" if name == "good" else name] = start(TlsServer(("127.0.0.1", 0), Handler, context))
    order = ("http", "https", "wrongname", "expired", "notyet", "unknownca")
    print("READY " + " ".join("%s=%d" % (n, ports[n]) for n in order) + " ca=" + path("ca.pem"), flush=True)
    threading.Event().wait()


if __name__ == "__main__":
    main()
