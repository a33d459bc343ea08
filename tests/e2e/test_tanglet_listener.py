"""The mixed listener against curl and raw clients, with records relayed straight to the target."""
import pytest

from tanglet_support import (Echo, Harness, Origin, curl, connect, file_sha, pattern_sha, recv_exact, recv_head,
                             socks4_request, socks5_request)

BULK = 200 << 20


@pytest.fixture
def peers(ip):
    origin, echo, harness = Origin(ip), Echo(ip), Harness(ip)
    yield origin, echo, harness
    harness.close()
    echo.close()
    origin.close()


@pytest.mark.parametrize("flags,kind", [
    (["--socks4"], "Socks4"),
    (["--socks4a"], "Socks4"),
    (["--socks5"], "Socks5"),
    (["--socks5-hostname"], "Socks5"),
    (["-x"], "HTTP"),
    (["-p", "-x"], "HTTP Connect"),
])
def test_curl_dialects(peers, flags, kind, tmp_path):
    origin, _, harness = peers
    proxy = ("http://" if "-x" in flags else "") + harness.proxy
    out = tmp_path / "out"
    r = curl(*flags, proxy, "--interface", origin.host, "-o", str(out), origin.url(f"/bulk/{3 << 20}"))
    assert r.returncode == 0, r.stderr
    assert file_sha(out) == pattern_sha(3 << 20)
    record = harness.wait_records(1)[0]
    assert f"type={kind} " in record
    assert f"locport={harness.port} " in record and f"src={origin.host} " in record


@pytest.mark.parametrize("flags", [["--socks5-hostname"], ["-p", "-x"], ["-x"]], ids=["socks5", "connect", "plain"])
def test_bulk_download(peers, flags, tmp_path):
    origin, _, harness = peers
    proxy = ("http://" if "-x" in flags else "") + harness.proxy
    out = tmp_path / "out"
    r = curl(*flags, proxy, "-o", str(out), origin.url(f"/bulk/{BULK}"))
    assert r.returncode == 0, r.stderr
    assert file_sha(out) == pattern_sha(BULK)


@pytest.mark.parametrize("chunked", [False, True], ids=["length", "chunked"])
def test_bulk_upload_through_plain_proxy(peers, tmp_path, chunked):
    origin, _, harness = peers
    src = tmp_path / "up"
    with open(src, "wb") as f:
        for chunk in __import__("tanglet_support").pattern(64 << 20):
            f.write(chunk)
    extra = ["-H", "Transfer-Encoding: chunked"] if chunked else []
    r = curl("-x", "http://" + harness.proxy, "-T", str(src), *extra, origin.url("/sha"))
    assert r.returncode == 0, r.stderr
    assert r.stdout.decode() == f"{64 << 20} {pattern_sha(64 << 20)}"


@pytest.mark.parametrize("dialect", ["socks5", "socks6", "socks8", "socks4", "connect"])
def test_early_data_behind_the_handshake(peers, dialect):
    """Bytes sent in the same packet as the request reach the target."""
    _, echo, harness = peers
    payload = b"\x16\x03\x01early-bytes" * 50
    if dialect.startswith("socks") and dialect != "socks4":
        version = int(dialect[-1])
        request, reply_len = socks5_request(echo.host, echo.port, version), 2 + 10
    elif dialect == "socks4":
        request, reply_len = socks4_request(echo.host, echo.port), 8
    else:
        request, reply_len = f"CONNECT {echo.host}:{echo.port} HTTP/1.1\r\n\r\n".encode(), None
    with connect(harness.host, harness.port) as s:
        s.sendall(request + payload)
        if reply_len:
            reply = recv_exact(s, reply_len)
            assert reply[1] in (0, 90)
            rest = b""
        else:
            head, rest = recv_head(s)
            assert head.startswith("HTTP/1.1 200 Connection established")
        assert rest + recv_exact(s, len(payload) - len(rest)) == payload


def test_socks_client_of_a_refused_port_reads_the_refusal_as_data(ip):
    harness = Harness(ip, refuse="No IP selected for this port")
    try:
        with connect(harness.host, harness.port) as s:
            s.sendall(socks5_request("127.0.0.1", 9))
            assert recv_exact(s, 12)[:3] == b"\x05\x00\x05"
            text = b""
            while chunk := s.recv(4096):
                text += chunk
        assert text.startswith(b"HTTP/1.1 401 Unauthorized\n")
        assert text.endswith(b"\n\nerrorMsg: No IP selected for this port")
    finally:
        harness.close()
