"""A fake of the service's upstream gateways: a SOCKS server with a chosen version byte (8 for the
service's own variant) and RFC 1929 credentials, and an HTTP CONNECT gateway that reports the exit
address in a C-LocalIp header. Both relay to the real target once they accept it. Behaviours a
test can ask for: a wrong version byte, a refusal status with a body, silence for one target port."""
import base64
import ipaddress
import socket
import socketserver
import threading


def _read_exact(sock, n):
    data = b""
    while len(data) < n:
        chunk = sock.recv(n - len(data))
        if not chunk:
            raise ConnectionError("closed")
        data += chunk
    return data


def _relay(a, b):
    def pump(src, dst):
        try:
            while True:
                data = src.recv(65536)
                if not data:
                    break
                dst.sendall(data)
        except OSError:
            pass
        finally:
            try:
                dst.shutdown(socket.SHUT_WR)
            except OSError:
                pass
    t = threading.Thread(target=pump, args=(b, a), daemon=True)
    t.start()
    pump(a, b)
    t.join()


LOOPBACK = ipaddress.ip_network("127.0.0.0/8")


class _Server(socketserver.ThreadingTCPServer):
    daemon_threads = True
    allow_reuse_address = True


class Gateway:
    """kind "socks", "connect" or "mixed" (either, told by the first byte); port 0 takes any.
    user/password: credentials to require (None: none asked).
    exit_ip: the address reported back. reply_version: the SOCKS version byte of the answers
    (defaults to the one asked for). status: (code, reason, body) to refuse every CONNECT with.
    silent_port: a target port for which the gateway accepts and then says nothing.
    loopback_only: targets that are not on 127.0.0.0/8 are refused (SOCKS reply 2, HTTP 403)."""

    def __init__(self, host, kind, version=8, user=None, password=None, exit_ip="203.0.113.9:4000",
                 reply_version=None, status=None, silent_port=None, port=0, loopback_only=False):
        self.kind, self.version, self.user, self.password = kind, version, user, password
        self.loopback_only = loopback_only
        self.exit_ip, self.reply_version, self.status, self.silent_port = exit_ip, reply_version, status, silent_port
        self.seen = []  # (user, password, target) of every request that got that far
        gateway = self

        class Handler(socketserver.BaseRequestHandler):
            def handle(self):
                try:
                    kind = gateway.kind
                    if kind == "mixed":
                        kind = "socks" if self.request.recv(1, socket.MSG_PEEK) in (b"\x05", b"\x08") else "connect"
                    if kind == "socks":
                        gateway._socks(self.request)
                    else:
                        gateway._connect(self.request)
                except (OSError, ConnectionError, ValueError):
                    pass

        self.server = _Server((host, port), Handler)
        self.host, self.port = self.server.server_address
        threading.Thread(target=self.server.serve_forever, daemon=True).start()

    def close(self):
        self.server.shutdown()
        self.server.server_close()

    def _accepts(self, user, password):
        return (user, password) == (self.user, self.password)

    def _hold(self, sock):
        while sock.recv(4096):
            pass

    def _dial(self, host, port):
        return socket.create_connection((host, port), timeout=10)

    def _allowed(self, host, port) -> bool:
        if not self.loopback_only:
            return True
        try:
            found = socket.getaddrinfo(host, port, type=socket.SOCK_STREAM)
        except (OSError, UnicodeError):
            return False
        return bool(found) and all(ipaddress.ip_address(a[4][0].split("%")[0]) in LOOPBACK for a in found)

    def _socks(self, sock):
        v = self.reply_version if self.reply_version is not None else self.version
        ver, n = _read_exact(sock, 2)
        methods = _read_exact(sock, n)
        user = password = None
        if self.user is not None:
            if 2 not in methods:
                sock.sendall(bytes([v, 0xFF]))
                return
            sock.sendall(bytes([v, 2]))
            sub_ver, ulen = _read_exact(sock, 2)
            user = _read_exact(sock, ulen).decode()
            plen = _read_exact(sock, 1)[0]
            password = _read_exact(sock, plen).decode()
            if sub_ver != 1 or not self._accepts(user, password):
                sock.sendall(bytes([1, 1]))
                return
            sock.sendall(bytes([1, 0]))
        else:
            sock.sendall(bytes([v, 0]))
        _, cmd, _, atyp = _read_exact(sock, 4)
        if atyp == 1:
            host = socket.inet_ntoa(_read_exact(sock, 4))
        elif atyp == 3:
            host = _read_exact(sock, _read_exact(sock, 1)[0]).decode()
        elif atyp == 4:
            host = socket.inet_ntop(socket.AF_INET6, _read_exact(sock, 16))
        else:
            return
        port = int.from_bytes(_read_exact(sock, 2), "big")
        self.seen.append((user, password, f"{host}:{port}"))
        if port == self.silent_port:
            self._hold(sock)
            return
        if not self._allowed(host, port):
            sock.sendall(bytes([v, 2, 0, 1, 0, 0, 0, 0, 0, 0]))
            return
        upstream = self._dial(host, port)
        exit_host, exit_port = self.exit_ip.rsplit(":", 1)
        sock.sendall(bytes([v, 0, 0, 1]) + socket.inet_aton(exit_host) + int(exit_port).to_bytes(2, "big"))
        _relay(sock, upstream)

    def _connect(self, sock):
        head = b""
        while b"\r\n\r\n" not in head:
            chunk = sock.recv(4096)
            if not chunk:
                return
            head += chunk
        head, early = head.split(b"\r\n\r\n", 1)
        lines = head.decode("latin-1").split("\r\n")
        method, target, _ = lines[0].split(" ", 2)
        fields = {}
        for line in lines[1:]:
            name, _, value = line.partition(":")
            fields[name.strip().lower()] = value.strip()
        user = password = None
        auth = fields.get("proxy-authorization", "")
        if auth.startswith("Basic "):
            user, _, password = base64.b64decode(auth[6:]).decode().partition(":")
        self.seen.append((user, password, target))
        if method != "CONNECT":
            sock.sendall(b"HTTP/1.1 405 Method Not Allowed\r\nContent-Length: 0\r\n\r\n")
            return
        if self.user is not None and not self._accepts(user, password):
            sock.sendall(b"HTTP/1.1 407 Proxy Authentication Required\r\nContent-Length: 9\r\n\r\nwho are u")
            return
        if self.status:
            code, reason, body = self.status
            sock.sendall(f"HTTP/1.1 {code} {reason}\r\nContent-Length: {len(body)}\r\n\r\n{body}".encode())
            return
        host, _, port = target.rpartition(":")
        if int(port) == self.silent_port:
            self._hold(sock)
            return
        if not self._allowed(host.strip("[]"), int(port)):
            sock.sendall(b"HTTP/1.1 403 Forbidden\r\nContent-Length: 0\r\n\r\n")
            return
        upstream = self._dial(host.strip("[]"), int(port))
        sock.sendall(f"HTTP/1.1 200 Connection established\r\nC-LocalIp: {self.exit_ip}\r\n\r\n".encode())
        if early:
            upstream.sendall(early)
        _relay(sock, upstream)
