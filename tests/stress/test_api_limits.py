"""The local HTTP interface against clients that send too slowly, too much or nothing at all:
such connections are closed by the engine (30 s for a whole request, 16 KiB of header, 1 MiB of
body) while every other request keeps its answer, and no descriptor is left behind."""
import socket
import threading
import time

import pytest

from conftest import by_hand, descriptor_kinds, descriptors, report, settle, size

READ_TIMEOUT = 30  # the interface's limit for a whole request, and for an idle kept-alive connection


def status_ok(r) -> bytes:
    """The status route's answer; in debug mode it names the test gateway."""
    return b'{"code":0,"data":"%s:6000","msg":"Started successfully"}' % r.ip.encode()


def head(port: int, path="/api/get_server_status", extra="") -> bytes:
    return f"POST {path} HTTP/1.1\r\nHost: 127.0.0.1:{port}\r\n{extra}".encode()


def status_latencies(r, count: int) -> list:
    out = []
    for _ in range(count):
        started = time.monotonic()
        status, _, body = r.post("/api/get_server_status")
        out.append(time.monotonic() - started)
        assert (status, body) == (200, status_ok(r))
    return out


def closed_by_peer(s: socket.socket, timeout: float) -> bool:
    """True when the engine ends the connection (EOF or reset) within timeout."""
    s.settimeout(timeout)
    try:
        while True:
            data = s.recv(65536)
            if not data:
                return True
    except (ConnectionResetError, BrokenPipeError):
        return True
    except socket.timeout:
        return False


def raw(r, data: bytes = b"") -> socket.socket:
    s = socket.create_connection((r.ip, r.api_port), timeout=10)
    if data:
        s.sendall(data)
    return s


def answer_of(s: socket.socket, timeout=10.0) -> bytes:
    s.settimeout(timeout)
    got = b""
    try:
        while chunk := s.recv(65536):
            got += chunk
    except (ConnectionResetError, socket.timeout):
        pass
    return got


TOO_LARGE = [
    # (what is sent after the request line and Host, status the engine answers)
    ("Content-Length: 1048577\r\nContent-Type: application/x-www-form-urlencoded\r\n\r\n", b"413"),
    ("Content-Length: 99999999999\r\n\r\n", b"413"),
    ("Transfer-Encoding: chunked\r\n\r\n" + "100000\r\n" + "a" * 0x100000 + "\r\n1\r\nb\r\n0\r\n\r\n", b"413"),
    ("X-Filler: " + "f" * 17000 + "\r\n\r\n", b"431"),
    ("".join(f"X-{i}: {'v' * 60}\r\n" for i in range(400)) + "\r\n", b"431"),
]


@pytest.mark.parametrize("rest, status", TOO_LARGE, ids=["body", "declared", "chunked", "one-header", "many-headers"])
def test_a_request_too_large_is_refused_and_closed_while_others_are_served(rig, rest, status):
    r = rig()
    before = descriptors(r.proc.pid)
    kinds_before = descriptor_kinds(r.proc.pid)
    s = raw(r)
    sender = threading.Thread(target=lambda: _send_quietly(s, head(r.api_port) + rest.encode()))
    sender.start()
    status_latencies(r, 3)
    got = answer_of(s)
    sender.join(10)
    assert got.startswith(b"HTTP/1.1 " + status), got[:200]
    assert b"Connection: close" in got
    s.close()
    # A request just within the limit still gets its answer on the same interface.
    body = b"a=" + b"x" * (1024 * 1024 - 2)
    s = raw(r, head(r.api_port, extra=f"Content-Length: {len(body)}\r\n"
                    "Content-Type: application/x-www-form-urlencoded\r\nConnection: close\r\n\r\n") + body)
    assert status_ok(r) in answer_of(s)
    s.close()
    assert settle(lambda: descriptors(r.proc.pid), before) <= before, (kinds_before, descriptor_kinds(r.proc.pid))


def _send_quietly(s, data):
    try:
        s.sendall(data)
    except OSError:
        pass  # the engine closed first: what this test wants


def test_slow_silent_and_idle_connections_are_closed_and_others_keep_answering(rig):
    r = rig()
    before = descriptors(r.proc.pid)
    count = size("slow_connections", 60)
    silent = [raw(r) for _ in range(count)]                                  # connect, send nothing
    idle = [raw(r, head(r.api_port, extra="\r\n")) for _ in range(count)]    # one request, then idle
    dribbling = [raw(r, head(r.api_port)) for _ in range(count)]             # a header that never ends
    for s in idle:
        assert answer_of_first(s).endswith(status_ok(r))
    stop = threading.Event()

    def dribble():
        n = 0
        while not stop.is_set() and n < READ_TIMEOUT * 3:
            for s in dribbling:
                _send_quietly(s, b"X")
            n += 1
            stop.wait(1)

    t = threading.Thread(target=dribble)
    t.start()
    started = time.monotonic()
    latencies = []
    while time.monotonic() - started < READ_TIMEOUT - 5:
        latencies += status_latencies(r, 5)
        time.sleep(0.2)
    latencies.sort()
    p99 = latencies[int(len(latencies) * 0.99) - 1]
    report("slow_clients", connections=3 * count, status_requests=len(latencies), p99_ms=round(p99 * 1000, 1))
    assert p99 < (0.1 if by_hand() else 1.0)
    for s in silent + idle + dribbling:
        assert closed_by_peer(s, READ_TIMEOUT + 15 - (time.monotonic() - started)), "the engine keeps a slow client"
    elapsed = time.monotonic() - started
    stop.set()
    t.join(5)
    assert elapsed < READ_TIMEOUT + 15
    for s in silent + idle + dribbling:
        s.close()
    assert settle(lambda: descriptors(r.proc.pid), before) <= before
    assert status_latencies(r, 1)


def answer_of_first(s: socket.socket) -> bytes:
    """The first answer on a kept-alive connection (its body ends the JSON)."""
    s.settimeout(10)
    got = b""
    while not got.endswith(b"}"):
        chunk = s.recv(65536)
        if not chunk:
            break
        got += chunk
    return got
