"""Peers for the proxy-transport tests: an origin web server, a raw echo server that can also
upgrade, the harness that relays the listener's records, and a few socket helpers."""
import hashlib
import http.server
import os
import random
import socket
import socketserver
import subprocess
import threading
import time

from conftest import BIN_DIR, free_port

HARNESS = BIN_DIR / "tanglet_harness"
BLOCK = random.Random(7).randbytes(1 << 20)


def pattern(n):
    """The n bytes the origin serves at /bulk/n, as chunks."""
    full, rest = divmod(n, len(BLOCK))
    for _ in range(full):
        yield BLOCK
    if rest:
        yield BLOCK[:rest]


def pattern_sha(n):
    h = hashlib.sha256()
    for chunk in pattern(n):
        h.update(chunk)
    return h.hexdigest()


def file_sha(path):
    h = hashlib.sha256()
    with open(path, "rb") as f:
        while chunk := f.read(1 << 20):
            h.update(chunk)
    return h.hexdigest()


class _Threading(socketserver.ThreadingMixIn, http.server.HTTPServer):
    daemon_threads = True
    allow_reuse_address = True


class OriginHandler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def _body(self):
        if self.headers.get("Transfer-Encoding", "").lower() == "chunked":
            while True:
                size = int(self.rfile.readline().split(b";")[0], 16)
                if size == 0:
                    while self.rfile.readline() not in (b"\r\n", b"\n", b""):
                        pass
                    return
                yield self.rfile.read(size)
                self.rfile.readline()
        else:
            left = int(self.headers.get("Content-Length", 0))
            while left:
                chunk = self.rfile.read(min(left, 1 << 20))
                if not chunk:
                    return
                left -= len(chunk)
                yield chunk

    def _send(self, code, body=b"", headers=()):
        self.send_response(code)
        for k, v in headers:
            self.send_header(k, v)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        if self.command != "HEAD":
            self.wfile.write(body)

    def do_GET(self):
        path = self.path
        if path.startswith("/bulk/"):
            n = int(path[6:])
            self.send_response(200)
            self.send_header("Content-Length", str(n))
            self.end_headers()
            for chunk in pattern(n):
                self.wfile.write(chunk)
        elif path == "/headers":
            text = "".join(f"{k}: {v}\n" for k, v in self.headers.items())
            self._send(200, text.encode(), [("X-Hop", "1"), ("X-Kept", "1"), ("Connection", "X-Hop")])
        elif path == "/redirect":
            self._send(302, b"", [("Location", "/elsewhere")])
        elif path == "/chunked":
            # A body of unknown length, ended by closing.
            self.send_response(200)
            self.send_header("Connection", "close")
            self.end_headers()
            self.wfile.write(b"no length here")
            self.close_connection = True
        elif path == "/stream":
            # An event stream: the first event, then the second only once the test has seen the first.
            self.send_response(200)
            self.send_header("Transfer-Encoding", "chunked")
            self.end_headers()
            self.wfile.write(b"6\r\nfirst\n\r\n")
            self.wfile.flush()
            self.server.first_seen.wait(10)
            self.wfile.write(b"7\r\nsecond\n\r\n0\r\n\r\n")
        elif path == "/empty-chunked":
            self.send_response(200)
            self.send_header("Transfer-Encoding", "chunked")
            self.end_headers()
            self.wfile.write(b"0\r\n\r\n")
        elif self.headers.get("Upgrade"):
            self.send_response(101)
            self.send_header("Upgrade", self.headers["Upgrade"])
            self.send_header("Connection", "Upgrade")
            self.end_headers()
            self.wfile.flush()
            # Raw echo from here on.
            while data := self.connection.recv(65536):
                self.connection.sendall(data)
            self.close_connection = True
        else:
            self._send(200, b"hello " + path.encode())

    do_HEAD = do_GET

    def do_PUT(self):
        h = hashlib.sha256()
        n = 0
        for chunk in self._body():
            h.update(chunk)
            n += len(chunk)
        self._send(200, f"{n} {h.hexdigest()}".encode())

    do_POST = do_PUT


class Origin:
    def __init__(self, host, port=0):
        self.server = _Threading((host, port), OriginHandler)
        self.server.first_seen = self.first_seen = threading.Event()  # for /stream
        self.host, self.port = self.server.server_address
        threading.Thread(target=self.server.serve_forever, daemon=True).start()

    def url(self, path):
        return f"http://{self.host}:{self.port}{path}"

    def close(self):
        self.server.shutdown()
        self.server.server_close()


class Echo:
    """Raw TCP echo."""

    def __init__(self, host):
        class H(socketserver.BaseRequestHandler):
            def handle(self):
                while data := self.request.recv(65536):
                    self.request.sendall(data)

        class S(socketserver.ThreadingTCPServer):
            daemon_threads = True
            allow_reuse_address = True

        self.server = S((host, 0), H)
        self.host, self.port = self.server.server_address
        threading.Thread(target=self.server.serve_forever, daemon=True).start()

    def close(self):
        self.server.shutdown()
        self.server.server_close()


class Harness:
    """The stand-in engine core: one listener on host, records relayed by the given upstream."""

    def __init__(self, host, upstream="direct", **options):
        self.host = host
        self.port = free_port(host)
        args = [str(HARNESS), "--listen", f"{host}:{self.port}", "--upstream", upstream]
        for k, v in options.items():
            args += [f"--{k}", str(v)]
        self.proc = subprocess.Popen(args, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        first = self.proc.stdout.readline()
        assert first.startswith("listening"), first + self.proc.stderr.read()
        self.records = []
        threading.Thread(target=self._collect, daemon=True).start()

    def _collect(self):
        for line in self.proc.stdout:
            self.records.append(line.strip())

    def wait_records(self, n, timeout=10):
        end = time.monotonic() + timeout
        while len(self.records) < n and time.monotonic() < end:
            time.sleep(0.02)
        return self.records

    @property
    def proxy(self):
        return f"{self.host}:{self.port}"

    def close(self):
        self.proc.kill()
        self.proc.wait()


def curl(*args, timeout=300):
    return subprocess.run(["curl", "-sS", "--max-time", str(timeout), *args], capture_output=True, timeout=timeout + 10)


def connect(host, port, timeout=10):
    s = socket.create_connection((host, port), timeout=timeout)
    return s


def recv_exact(sock, n):
    data = b""
    while len(data) < n:
        chunk = sock.recv(n - len(data))
        if not chunk:
            break
        data += chunk
    return data


def recv_all(sock):
    data = b""
    while chunk := sock.recv(65536):
        data += chunk
    return data


def recv_head(sock):
    """An HTTP head (bare LF or CRLF line ends) and the bytes read past it."""
    data = b""
    while b"\r\n\r\n" not in data and b"\n\n" not in data:
        chunk = sock.recv(4096)
        if not chunk:
            return data, b""
        data += chunk
    sep = b"\r\n\r\n" if b"\r\n\r\n" in data else b"\n\n"
    head, rest = data.split(sep, 1)
    return head.decode("latin-1"), rest


def socks5_request(host, port, version=5):
    return bytes([version, 1, 0, version, 1, 0, 1]) + socket.inet_aton(host) + port.to_bytes(2, "big")


def socks4_request(host, port):
    return bytes([4, 1]) + port.to_bytes(2, "big") + socket.inet_aton(host) + b"me\0"
