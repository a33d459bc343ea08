"""A stand-in for the service's authentication gateways ("FeeManager" over the framed RPC).

It listens on one or more loopback addresses, answers each request frame with the next scripted
action (or the default one) and records every frame it received, raw bytes included, so tests can
assert exactly what the engine sent.

Actions (dicts):
  {"do": "accept", "code": 1, "ip_num": 7}    a Response with that code (default code 1)
  {"do": "refuse", "code": -3}                the same with a refusing code
  {"do": "delay", "seconds": 20, ...}         waits, then answers as "then" (default accept)
  {"do": "silent"}                            never answers
  {"do": "close"}                             closes the connection without answering
  {"do": "error", "text": "boom"}             an error answer (status 1) with the text under the error key
  {"do": "gzip", "code": 1}                   an accepted answer with a gzip-compressed payload
  {"do": "bad_magic"}                         an answer frame whose first byte is not 0x08
  {"do": "raw", "payload": b"..."}            an answer with this payload as it stands
A "SessionBatchAuth" request is answered with one element per listed session, carrying the
action's "code", or "codes" keyed by Sn.
The default action may also be a function of the received Frame, giving an action dict.
Every answer actually handed to the connection is recorded in `answered` as (frame, action), so
a test that kills the engine can tell the calls the gateway answered from those it never did.
"""
import gzip
import socket
import struct
import threading
import time
from dataclasses import dataclass, field

import msgpack


@dataclass
class Frame:
    address: tuple
    raw: bytes
    magic: int
    version: int
    message_type: int
    serialize_type: int
    seq: int
    path: str
    method: str
    metadata: bytes
    payload: bytes
    connection: int

    @property
    def body(self):
        return msgpack.unpackb(self.payload, raw=False, strict_map_key=False)


def _read_exact(sock, n):
    buf = b""
    while len(buf) < n:
        try:
            chunk = sock.recv(n - len(buf))
        except OSError:
            return None
        if not chunk:
            return None
        buf += chunk
    return buf


def _text(buf, at):
    (n,) = struct.unpack_from(">I", buf, at)
    return buf[at + 4:at + 4 + n], at + 4 + n


def encode_answer(seq, path, method, payload, status=0, compress=0, metadata=b"", magic=0x08):
    body = b"".join(struct.pack(">I", len(p)) + p for p in (path, method, metadata, payload))
    head = struct.pack(">BBBBQI", magic, 0, 0x80 | (compress << 2) | status, 0x30, seq, len(body))
    return head + body


def encode_metadata(pairs):
    out = b""
    for k, v in pairs.items():
        k, v = k.encode(), v.encode()
        out += struct.pack(">I", len(k)) + k + struct.pack(">I", len(v)) + v
    return out


class FakeGateway:
    def __init__(self, addresses, error_key="__rpc_error__", default=None):
        self.error_key = error_key
        self.default = default or {"do": "accept"}
        self.script = []
        self.frames = []
        self.answered = []
        self.lock = threading.Lock()
        self.listeners = []
        self.connections = 0
        self._stop = threading.Event()
        self._socks = []
        for host, port in addresses:
            ls = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
            ls.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
            ls.bind((host, port))
            ls.listen(64)
            self.listeners.append(ls)
            threading.Thread(target=self._accept, args=(ls,), daemon=True).start()

    def addresses(self):
        return [ls.getsockname() for ls in self.listeners]

    def push(self, *actions):
        with self.lock:
            self.script.extend(actions)

    def received(self, method=None):
        with self.lock:
            return [f for f in self.frames if method is None or f.method == method]

    def wait_frames(self, count, timeout=15.0):
        end = time.monotonic() + timeout
        while time.monotonic() < end:
            if len(self.received()) >= count:
                return self.received()
            time.sleep(0.02)
        return self.received()

    def close(self):
        """Closes the listeners and every connection, so the addresses can be listened on again."""
        self._stop.set()
        for s in self.listeners + self._socks:
            try:
                s.shutdown(socket.SHUT_RDWR)  # wakes a reader blocked on it; close alone would not
            except OSError:
                pass
            try:
                s.close()
            except OSError:
                pass

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()

    def _next_action(self, frame):
        with self.lock:
            if self.script:
                return self.script.pop(0)
        return self.default(frame) if callable(self.default) else dict(self.default)

    def _accept(self, ls):
        while not self._stop.is_set():
            try:
                conn, _ = ls.accept()
            except OSError:
                return
            with self.lock:
                self.connections += 1
                number = self.connections
                self._socks.append(conn)
            try:
                address = ls.getsockname()
            except OSError:  # closed meanwhile
                conn.close()
                return
            threading.Thread(target=self._serve, args=(conn, address, number), daemon=True).start()

    def _serve(self, conn, address, number):
        write_lock = threading.Lock()

        def send(data, frame, action):
            with write_lock:
                try:
                    conn.sendall(data)
                except OSError:
                    return
            with self.lock:
                self.answered.append((frame, action))

        while True:
            head = _read_exact(conn, 16)
            if head is None:
                break
            magic, version, mtype, stype, seq, length = struct.unpack(">BBBBQI", head)
            body = _read_exact(conn, length)
            if body is None:
                break
            path, at = _text(body, 0)
            method, at = _text(body, at)
            meta, at = _text(body, at)
            payload = body[at + 4:]
            frame = Frame(address, head + body, magic, version, mtype, stype, seq, path.decode(), method.decode(),
                          meta, payload, number)
            with self.lock:
                self.frames.append(frame)
            action = self._next_action(frame)
            if action["do"] == "close":
                break
            if action["do"] == "silent":
                continue
            if action["do"] == "delay":
                then = dict(action.get("then", {"do": "accept"}))
                timer = threading.Timer(action["seconds"], lambda f=frame, a=then: send(self._answer(f, a), f, a))
                timer.daemon = True
                timer.start()
                continue
            send(self._answer(frame, action), frame, action)
        try:
            conn.shutdown(socket.SHUT_RDWR)
        except OSError:
            pass
        conn.close()

    def _reply(self, frame, action):
        code = action.get("code", 1)
        if frame.method == "SessionBatchAuth":
            codes = action.get("codes", {})
            return [{"Sn": s["Sn"], "SessionId": s["SessionId"], "IpTime": s["IpTime"], "Uid": 1,
                     "Code": codes.get(s["Sn"], code), "IsDec": 0, "IpNum": action.get("ip_num", 0), "Data": {}}
                    for s in frame.body["List"]]
        return {"Uid": 1, "Code": code, "IsDec": 0, "IpNum": action.get("ip_num", 0), "Data": {}}

    def _answer(self, frame, action):
        path, method = frame.path.encode(), frame.method.encode()
        kind = action["do"]
        if kind == "error":
            meta = encode_metadata({self.error_key: action.get("text", "")})
            return encode_answer(frame.seq, path, method, b"", status=1, metadata=meta)
        if kind == "raw":
            return encode_answer(frame.seq, path, method, action["payload"])
        payload = msgpack.packb(self._reply(frame, action), use_bin_type=True)
        if kind == "gzip":
            return encode_answer(frame.seq, path, method, gzip.compress(payload), compress=1)
        if kind == "bad_magic":
            return encode_answer(frame.seq, path, method, payload, magic=0x09)
        return encode_answer(frame.seq, path, method, payload)
