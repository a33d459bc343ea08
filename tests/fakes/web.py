"""A small scriptable HTTP and HTTPS server on loopback, the ground for fakes of the service's web
interface: routes map (method, path) to handlers, every request is recorded, and a handler can
answer anything, answer late or never."""
import email.parser
import email.policy
import json
import re
import socket
import ssl
import struct
import threading
import time
from dataclasses import dataclass, field
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer
from typing import Callable
from urllib.parse import parse_qs, urlsplit

from fakes.tls import ServerCert


@dataclass
class Request:
    method: str
    target: str          # path and query as sent
    headers: dict        # header names in lower case
    body: bytes
    server_name: str | None = None  # the SNI name of a TLS connection
    header_lines: list[str] = field(default_factory=list)  # as received, in order, without CRLF

    @property
    def header_names(self) -> list[str]:
        return [line.split(":", 1)[0] for line in self.header_lines]

    def header(self, name: str) -> str | None:
        """The value of the first header line of that name (any case), as sent but for the blank
        after the colon."""
        for line in self.header_lines:
            key, _, value = line.partition(":")
            if key.lower() == name.lower():
                return value[1:] if value.startswith(" ") else value
        return None

    @property
    def path(self) -> str:
        return urlsplit(self.target).path

    @property
    def query(self) -> dict[str, list[str]]:
        return parse_qs(urlsplit(self.target).query, keep_blank_values=True)

    def form(self) -> dict[str, str]:
        """The fields of a multipart/form-data body; raises ValueError on a malformed one."""
        ctype = self.headers.get("content-type", "")
        if not ctype.startswith("multipart/form-data"):
            raise ValueError(f"not a multipart form: {ctype!r}")
        msg = email.parser.BytesParser(policy=email.policy.HTTP).parsebytes(
            b"Content-Type: " + ctype.encode() + b"\r\n\r\n" + self.body)
        if msg.defects or not msg.is_multipart():
            raise ValueError(f"malformed multipart body: {msg.defects}")
        fields = {}
        for part in msg.iter_parts():
            if part.defects or part.get_content_disposition() != "form-data":
                raise ValueError(f"malformed part: {part.defects}")
            fields[part.get_param("name", header="content-disposition")] = part.get_payload(decode=True).decode()
        return fields

    def parts(self) -> list["Part"]:
        """The parts of a multipart body in the order sent, each with its raw header lines; no
        parsing beyond splitting at the boundary, so what a strict parser would mend shows."""
        ctype = self.headers.get("content-type", "")
        found = re.search(r'boundary="?([^";]+)"?', ctype)
        if not ctype.startswith("multipart/") or not found:
            raise ValueError(f"not a multipart body: {ctype!r}")
        delimiter = b"--" + found.group(1).encode()
        chunks = self.body.split(delimiter)
        if len(chunks) < 2 or not chunks[-1].startswith(b"--"):
            raise ValueError("multipart body without its closing delimiter")
        parts = []
        for chunk in chunks[1:-1]:
            if not chunk.startswith(b"\r\n") or not chunk.endswith(b"\r\n"):
                raise ValueError(f"malformed part: {chunk[:60]!r}")
            head, sep, value = chunk[2:-2].partition(b"\r\n\r\n")
            if not sep:
                head, value = chunk[2:-2].removesuffix(b"\r\n"), b""
            lines = [line.decode("latin-1") for line in head.split(b"\r\n")] if head else []
            disposition = next((l for l in lines if l.lower().startswith("content-disposition:")), "")
            name = re.search(r'\bname="([^"]*)"', disposition)
            filename = re.search(r'\bfilename="([^"]*)"', disposition)
            parts.append(Part(lines, name.group(1) if name else None,
                              filename.group(1) if filename else None, value))
        return parts


@dataclass
class Part:
    header_lines: list[str]
    name: str | None
    filename: str | None
    value: bytes

    @property
    def text(self) -> str:
        return self.value.decode("utf-8", "replace")


@dataclass
class Reply:
    status: int = 200
    body: bytes | str | dict | list = b""  # a dict or list goes out as JSON
    headers: dict = field(default_factory=dict)
    cut: str = ""  # "close" ends the connection without an answer, "reset" resets it
    delay: float = 0.0  # seconds before the answer (or the cut)
    hold: bool = False  # answered only once the server releases its held requests
    steps: list = field(default_factory=list)  # body offsets the sending pauses at (0.2 s each)
    no_length: bool = False  # no Content-Length: the body ends with the connection
    hold_at: int = 0  # body offset at which the sending waits for the server's release

    def data(self) -> bytes:
        if isinstance(self.body, (dict, list)):
            return json.dumps(self.body, ensure_ascii=False).encode()
        return self.body.encode() if isinstance(self.body, str) else self.body


Handler = Callable[[Request], Reply]


class WebServer:
    """Serves on host (its own 127.x address) and a free port; HTTPS when cert is given.

    `route(method, path, handler)`; an unrouted request goes to `fallback`, else gets 404.
    `requests` lists what arrived. `hold` as a handler keeps the request unanswered until the
    server stops; a Reply with `hold` waits for `release()` (or the stop) and is then sent, one
    with `hold_at` sends that much of its body first."""

    def __init__(self, host: str, cert: ServerCert | None = None, port: int = 0):
        self.host = host
        self.routes: dict[tuple[str, str], Handler] = {}
        self.fallback: Handler | None = None
        self.requests: list[Request] = []
        self.released = threading.Event()  # set once, when the server stops
        self._held = threading.Event()
        self.tls = cert.server_context() if cert else None
        self._httpd = _Server((host, port), _make_handler(self), self.tls)
        self.port = self._httpd.server_address[1]
        self._thread = threading.Thread(target=self._httpd.serve_forever, args=(0.05,), daemon=True)

    def url(self, path: str = "/", host: str | None = None) -> str:
        scheme = "https" if self.tls else "http"
        return f"{scheme}://{host or self.host}:{self.port}{path}"

    def route(self, method: str, path: str, handler: Handler) -> None:
        self.routes[(method, path)] = handler

    def hold(self, request: Request) -> Reply:
        self.released.wait()
        return Reply(503, b"released")

    def release(self) -> None:
        """Lets every reply held so far go out; later held replies wait for the next release."""
        held, self._held = self._held, threading.Event()
        held.set()

    def wait_held(self) -> None:
        held = self._held
        while not held.wait(0.05) and not self.released.is_set():
            pass

    def start(self) -> "WebServer":
        self._thread.start()
        return self

    def stop(self) -> None:
        self.released.set()
        self._held.set()
        self._httpd.shutdown()
        self._httpd.server_close()

    def __enter__(self):
        return self.start()

    def __exit__(self, *exc):
        self.stop()


class SilentServer:
    """Accepts TCP connections and never sends a byte."""

    def __init__(self, host: str):
        self._listener = socket.create_server((host, 0))
        self.port = self._listener.getsockname()[1]
        self._held: list[socket.socket] = []
        self._thread = threading.Thread(target=self._accept, daemon=True)

    def _accept(self):
        while True:
            try:
                conn, _ = self._listener.accept()
            except OSError:
                return
            self._held.append(conn)

    def __enter__(self):
        self._thread.start()
        return self

    def __exit__(self, *exc):
        self._listener.close()
        for conn in self._held:
            conn.close()


class _Server(ThreadingHTTPServer):
    daemon_threads = True

    def __init__(self, address, handler, tls: ssl.SSLContext | None):
        self.tls = tls
        self.tls_failures: list[str] = []
        if tls:
            def note_sni(conn, name, _ctx):
                conn.orv_sni = name
            tls.sni_callback = note_sni
        super().__init__(address, handler)

    def finish_request(self, request, client_address):
        # The TLS handshake runs on the connection's own thread, never on the accepting one.
        if self.tls:
            try:
                request = self.tls.wrap_socket(request, server_side=True)
            except (ssl.SSLError, OSError) as e:
                self.tls_failures.append(str(e))
                return
        super().finish_request(request, client_address)

    def handle_error(self, request, client_address):
        pass  # a client that goes away mid-request is no failure of the fake


class _LineRecorder:
    """Reads lines through to a file and keeps them."""

    def __init__(self, fp):
        self._fp = fp
        self.lines: list[bytes] = []

    def readline(self, *args):
        line = self._fp.readline(*args)
        self.lines.append(line)
        return line

    def __getattr__(self, name):
        return getattr(self._fp, name)


def _make_handler(server: WebServer):
    class _Handler(BaseHTTPRequestHandler):
        protocol_version = "HTTP/1.1"

        def log_message(self, *args):
            pass

        def parse_request(self):
            # The header lines are kept as they came, before the parser folds and normalises them.
            real, self.rfile = self.rfile, _LineRecorder(self.rfile)
            try:
                return super().parse_request()
            finally:
                self.raw_header_lines = [line.rstrip(b"\r\n").decode("latin-1") for line in self.rfile.lines
                                         if line not in (b"\r\n", b"\n")]
                self.rfile = real

        def _serve(self):
            length = int(self.headers.get("Content-Length") or 0)
            body = self.rfile.read(length) if length else b""
            sni = getattr(self.connection, "orv_sni", None)
            request = Request(self.command, self.path, {k.lower(): v for k, v in self.headers.items()}, body, sni,
                              self.raw_header_lines)
            server.requests.append(request)
            handler = server.routes.get((self.command, request.path)) or server.fallback
            reply = handler(request) if handler else Reply(404, b"not found")
            if reply.delay:
                server.released.wait(reply.delay)
            if reply.hold:
                server.wait_held()
            if reply.cut:
                if reply.cut == "reset":
                    self.connection.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, struct.pack("ii", 1, 0))
                self.close_connection = True
                self.connection.close()
                return
            data = reply.data()
            self.send_response(reply.status)
            for name, value in reply.headers.items():
                self.send_header(name, value)
            if reply.no_length:
                self.close_connection = True
            else:
                self.send_header("Content-Length", str(len(data)))
            self.end_headers()
            sent = 0
            for step in [s for s in reply.steps if 0 < s < len(data)]:
                self.wfile.write(data[sent:step])
                self.wfile.flush()
                sent = step
                time.sleep(0.2)
            if sent < reply.hold_at < len(data):
                self.wfile.write(data[sent:reply.hold_at])
                self.wfile.flush()
                sent = reply.hold_at
                server.wait_held()
            self.wfile.write(data[sent:])

        do_GET = do_POST = _serve

    return _Handler

