"""A stand-in for one of the engine's local proxy ports as a SOCKS5 client meets it: it accepts the
greeting without authentication (as the engine's listeners do), answers CONNECT with success at
once, records what the client offered and asked for, and then plays the scripted behaviour:

  {"do": "relay", "to": (host, port)}    relays to that TCP address
  {"do": "text", "text": "..."}          writes the bytes and closes (the engine's refusal answers)
  {"do": "silent"}                       never sends anything
  {"do": "close"}                        closes at once
"""
import socket
import threading

REFUSAL = ("HTTP/1.1 401 Unauthorized\nContent-Type: text/plain; charset=utf-8\n"
           "WWW-Authenticate: Basic realm=\"mere_quill\"\n\n")


def refusal(text: str) -> dict:
    return {"do": "text", "text": REFUSAL + text}


def _read(conn, n):
    buf = b""
    while len(buf) < n:
        chunk = conn.recv(n - len(buf))
        if not chunk:
            raise ConnectionError("closed")
        buf += chunk
    return buf


class FakeSocksPort:
    def __init__(self, host: str, port: int = 0):
        self.listener = socket.create_server((host, port))
        self.host, self.port = self.listener.getsockname()
        self.behaviour = {"do": "close"}
        self.greetings: list[bytes] = []   # the methods offered
        self.targets: list[tuple] = []     # (address type, host, port) of each CONNECT
        self.requests: list[bytes] = []    # the first bytes the client sent after CONNECT
        self._held = []
        threading.Thread(target=self._accept, daemon=True).start()

    def _accept(self):
        while True:
            try:
                conn, _ = self.listener.accept()
            except OSError:
                return
            self._held.append(conn)
            threading.Thread(target=self._serve, args=(conn,), daemon=True).start()

    def _serve(self, conn):
        try:
            version, count = _read(conn, 2)
            self.greetings.append(_read(conn, count))
            conn.sendall(b"\x05\x00")
            _, _, _, atyp = _read(conn, 4)
            if atyp == 1:
                host = socket.inet_ntoa(_read(conn, 4))
            elif atyp == 3:
                host = _read(conn, _read(conn, 1)[0]).decode()
            else:
                host = socket.inet_ntop(socket.AF_INET6, _read(conn, 16))
            port = int.from_bytes(_read(conn, 2), "big")
            self.targets.append((atyp, host, port))
            conn.sendall(b"\x05\x00\x00\x01\x00\x00\x00\x00\x00\x00")
            b = self.behaviour
            if b["do"] == "relay":
                self._relay(conn, socket.create_connection(b["to"]))
                return
            first = conn.recv(65536)
            self.requests.append(first)
            if b["do"] == "text":
                conn.sendall(b["text"].encode())
                conn.close()
            elif b["do"] == "close":
                conn.close()
        except (OSError, ConnectionError, ValueError):
            conn.close()

    def _relay(self, a, b):
        def pump(src, dst, record):
            try:
                while data := src.recv(65536):
                    if record:
                        self.requests.append(data)
                    dst.sendall(data)
            except OSError:
                pass
            for s in (src, dst):
                try:
                    s.shutdown(socket.SHUT_RDWR)
                except OSError:
                    pass
        threading.Thread(target=pump, args=(b, a, False), daemon=True).start()
        pump(a, b, True)

    def close(self):
        self.listener.close()
        for c in self._held:
            try:
                c.close()
            except OSError:
                pass
