"""The HTTP proxy side of the listener, with raw requests: keep-alive, header rules, framing,
the upgrade path and the engine core's refusal."""
import pytest

from conftest import free_port
from strict_skips import machine_cannot
from tanglet_support import Harness, Origin, connect, recv_all, recv_exact, recv_head


@pytest.fixture
def origin(ip):
    o = Origin(ip)
    yield o
    o.close()


@pytest.fixture
def harness(ip):
    h = Harness(ip)
    yield h
    h.close()


def fields(head):
    out = {}
    for line in head.split("\r\n")[1:]:
        k, _, v = line.partition(":")
        out.setdefault(k.strip().lower(), []).append(v.strip())
    return out


def request(origin, path, extra="", method="GET", version="1.1"):
    """A proxy request for path of the origin: absolute target, the origin's Host, then the extra fields."""
    return f"{method} {origin.url(path)} HTTP/{version}\r\nHost: {origin.host}:{origin.port}\r\n{extra}\r\n".encode()


def read_response(s):
    head, rest = recv_head(s)
    f = fields(head)
    n = int(f.get("content-length", ["0"])[0])
    return head, f, rest + recv_exact(s, n - len(rest))


def test_keep_alive_only_with_proxy_connection(origin, harness):
    with connect(harness.host, harness.port) as s:
        s.sendall(request(origin, "/a", "Connection: keep-alive\r\n"))
        head, f, body = read_response(s)
        assert head.startswith("HTTP/1.1 200") and body == b"hello /a"
        assert f["connection"] == ["close"]
        assert recv_all(s) == b""
    with connect(harness.host, harness.port) as s:
        for path in ("/b", "/c"):
            s.sendall(request(origin, path, "Proxy-Connection: Keep-Alive\r\n"))
            head, f, body = read_response(s)
            assert body == b"hello " + path.encode()
            assert f["keep-alive"] == ["timeout=4"] and f["proxy-connection"] == ["keep-alive"]
    # The second request of the kept connection reused the first one's pipe: one record, not two.
    assert len(harness.wait_records(3, timeout=0.5)) == 2


def test_host_field_wins_and_hop_by_hop_fields_go(origin, harness):
    with connect(harness.host, harness.port) as s:
        s.sendall((f"GET http://elsewhere.invalid/headers HTTP/1.1\r\nHost: {origin.host}:{origin.port}\r\n"
                   "Connection: X-Private\r\nX-Private: secret\r\nProxy-Authorization: Basic eDp5\r\n"
                   "Keep-Alive: 5\r\nTE: trailers\r\nX-End: kept\r\n\r\n").encode())
        head, f, body = read_response(s)
    seen = body.decode().lower()
    assert f"host: {origin.host}:{origin.port}\n" in seen
    for gone in ("x-private", "proxy-authorization", "te:", "connection:"):
        assert gone not in seen
    assert "keep-alive: 5" in seen  # not named by Connection, so it stays
    assert "x-end: kept" in seen
    assert "x-hop" not in f and f["x-kept"] == ["1"]


def test_port_80_is_dropped_from_the_host(ip, harness):
    try:
        o = Origin(ip, 80)
    except PermissionError:
        machine_cannot("listen on port 80 without privileges")
    try:
        with connect(harness.host, harness.port) as s:
            s.sendall(f"GET http://{ip}:80/headers HTTP/1.1\r\nHost: {ip}:80\r\n\r\n".encode())
            _, _, body = read_response(s)
        assert f"Host: {ip}\n" in body.decode()
    finally:
        o.close()


@pytest.mark.parametrize("version", ["1.1", "1.0"])
def test_origin_form_target_is_a_bad_request(harness, version):
    with connect(harness.host, harness.port) as s:
        s.sendall(f"GET /index.html HTTP/{version}\r\nHost: x\r\n\r\n".encode())
        head, _ = recv_head(s)
    assert head.split("\r\n")[0] == f"HTTP/{version} 400 Bad Request"


def test_redirects_pass_through_unchanged(origin, harness):
    with connect(harness.host, harness.port) as s:
        s.sendall(request(origin, "/redirect"))
        head, f, _ = read_response(s)
    assert head.startswith("HTTP/1.1 302") and f["location"] == ["/elsewhere"]


@pytest.mark.parametrize("version", ["1.1", "1.0"])
def test_body_without_length_is_framed_for_the_client(origin, harness, version):
    with connect(harness.host, harness.port) as s:
        s.sendall(request(origin, "/chunked", "Proxy-Connection: keep-alive\r\n", version=version))
        head, rest = recv_head(s)
        # The kept connection stays open after a chunked body; a 1.0 client's body ends with the close.
        while not rest.endswith(b"0\r\n\r\n") and (chunk := s.recv(4096)):
            rest += chunk
    f = fields(head)
    if version == "1.1":
        assert f["transfer-encoding"] == ["chunked"]
        assert rest == b"e\r\nno length here\r\n0\r\n\r\n"
    else:
        assert "transfer-encoding" not in f and f["connection"] == ["close"]
        assert rest == b"no length here"


def test_a_streamed_answer_reaches_the_client_as_it_comes(origin, harness):
    # The origin sends its second event only once the client has the first: held back, the first
    # would never come and the read would time out.
    with connect(harness.host, harness.port, timeout=5) as s:
        s.sendall(request(origin, "/stream"))
        head, rest = recv_head(s)
        while b"first\n" not in rest:
            rest += s.recv(4096)
        origin.first_seen.set()
        while not rest.endswith(b"0\r\n\r\n"):
            rest += s.recv(4096)
    assert head.startswith("HTTP/1.1 200") and fields(head)["transfer-encoding"] == ["chunked"]
    assert rest == b"6\r\nfirst\n\r\n7\r\nsecond\n\r\n0\r\n\r\n"


def test_an_empty_chunked_body_ends_once_and_the_kept_connection_goes_on(origin, harness):
    with connect(harness.host, harness.port, timeout=5) as s:
        s.sendall(request(origin, "/empty-chunked", "Proxy-Connection: keep-alive\r\n"))
        head, rest = recv_head(s)
        while not rest.endswith(b"0\r\n\r\n"):
            rest += s.recv(4096)
        assert head.startswith("HTTP/1.1 200") and rest == b"0\r\n\r\n"
        s.sendall(request(origin, "/after", "Proxy-Connection: keep-alive\r\n"))
        head, f, body = read_response(s)
    assert head.startswith("HTTP/1.1 200") and body == b"hello /after"


def test_head_request_gets_no_body(origin, harness):
    with connect(harness.host, harness.port) as s:
        s.sendall(request(origin, "/x", "Proxy-Connection: keep-alive\r\n", method="HEAD"))
        head, rest = recv_head(s)
        assert fields(head)["content-length"] == ["8"] and rest == b""
        s.sendall(request(origin, "/y"))
        _, _, body = read_response(s)
        assert body == b"hello /y"


def test_upgrade_is_relayed_raw_after_101(origin, harness):
    with connect(harness.host, harness.port) as s:
        s.sendall(request(origin, "/ws", "Connection: keep-alive, Upgrade\r\nUpgrade: websocket\r\n"
                                          "Proxy-Connection: keep-alive\r\n"))
        head, rest = recv_head(s)
        assert head.startswith("HTTP/1.1 101")
        assert fields(head)["upgrade"] == ["websocket"]
        s.sendall(b"frame-1")
        assert rest + recv_exact(s, 7 - len(rest)) == b"frame-1"


@pytest.mark.parametrize("upgrade", [False, True], ids=["plain", "upgrade"])
def test_refusal_with_bare_line_feeds_reaches_the_client_as_401(ip, upgrade):
    harness = Harness(ip, refuse="No IP selected for this port")
    try:
        with connect(harness.host, harness.port) as s:
            extra = "Connection: Upgrade\r\nUpgrade: websocket\r\n" if upgrade else ""
            s.sendall(f"GET http://{ip}:9/ HTTP/1.1\r\nHost: {ip}:9\r\n{extra}\r\n".encode())
            head, rest = recv_head(s)
            rest += recv_all(s)  # and the connection is closed after it
        assert head.startswith("HTTP/1.1 401 Unauthorized")
        assert 'basic realm="mere_quill"' in head.lower()
        # Chunked for the kept-alive plain path, delimited by the close on the upgrade path.
        text = b"errorMsg: No IP selected for this port"
        assert rest in (b"%x\r\n%s\r\n0\r\n\r\n" % (len(text), text), text)
    finally:
        harness.close()


def test_unreachable_target_gets_the_dial_error(ip, harness):
    port = free_port(ip)  # nothing listens there
    with connect(harness.host, harness.port) as s:
        s.sendall(f"GET http://{ip}:{port}/ HTTP/1.1\r\nHost: {ip}:{port}\r\n\r\n".encode())
        head, rest = recv_head(s)
        rest += recv_all(s)
    assert head.startswith("HTTP/1.1 401")
    assert b"dialErr: dial tcp" in rest
