"""A small scriptable HTTP and HTTPS server on loopback, the ground for fakes of the service's web
interface: routes map (method, path) to handlers, every request is recorded, and a handler can
answer anything, answer late or never."""
import email.parser
import email.policy
import socket
import ssl
import struct
import threading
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


@dataclass
class Reply:
    status: int = 200
    body: bytes | str = b""
    headers: dict = field(default_factory=dict)
    cut: str = ""  # "close" ends the connection without an answer, "reset" resets it


Handler = Callable[[Request], Reply]


class WebServer:
    """Serves on host (its own 127.x address) and a free port; HTTPS when cert is given.

    `route(method, path, handler)`; an unrouted request gets 404. `requests` lists what arrived.
    `hold` as a handler keeps the request unanswered until the server stops."""

    def __init__(self, host: str, cert: ServerCert | None = None, port: int = 0):
        self.host = host
        self.routes: dict[tuple[str, str], Handler] = {}
        self.requests: list[Request] = []
        self.released = threading.Event()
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

    def start(self) -> "WebServer":
        self._thread.start()
        return self

    def stop(self) -> None:
        self.released.set()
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


def _make_handler(server: WebServer):
    class _Handler(BaseHTTPRequestHandler):
        protocol_version = "HTTP/1.1"

        def log_message(self, *args):
            pass

        def _serve(self):
            length = int(self.headers.get("Content-Length") or 0)
            body = self.rfile.read(length) if length else b""
            sni = getattr(self.connection, "orv_sni", None)
            request = Request(self.command, self.path, {k.lower(): v for k, v in self.headers.items()}, body, sni)
            server.requests.append(request)
            handler = server.routes.get((self.command, request.path))
            reply = handler(request) if handler else Reply(404, b"not found")
            if reply.cut:
                if reply.cut == "reset":
                    self.connection.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, struct.pack("ii", 1, 0))
                self.close_connection = True
                self.connection.close()
                return
            data = reply.body.encode() if isinstance(reply.body, str) else reply.body
            self.send_response(reply.status)
            for name, value in reply.headers.items():
                self.send_header(name, value)
            self.send_header("Content-Length", str(len(data)))
            self.end_headers()
            self.wfile.write(data)

        do_GET = do_POST = _serve

    return _Handler

