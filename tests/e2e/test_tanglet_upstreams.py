"""The upstream adapters against real proxies (danted, microsocks, tinyproxy) and the fake of the
service's gateways, each started here on the test's own address."""
import os
import shutil
import subprocess
import time

import pytest

from conftest import free_port, wait_for_port
from fakes.gateway import Gateway
from strict_skips import machine_cannot
from tanglet_support import (Echo, Harness, Origin, connect, curl, file_sha, pattern_sha, recv_all, recv_exact, recv_head,
                             socks5_request)

BULK = 64 << 20
DANTE_USER, DANTE_PASSWORD = "orvdante", "dante-pw-1"


class Peer:
    def __init__(self, args, host, port):
        self.proc = subprocess.Popen(args, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        try:
            wait_for_port(host, port, 10)
        except TimeoutError:
            self.proc.kill()
            raise AssertionError(self.proc.stderr.read().decode())
        self.host, self.port = host, port

    def close(self):
        self.proc.kill()
        self.proc.wait()


def dante_user():
    """danted checks user names and passwords against the system's accounts."""
    if os.geteuid() != 0:
        machine_cannot("make a system account for danted without root")
    if subprocess.run(["id", DANTE_USER], capture_output=True).returncode != 0:
        subprocess.run(["useradd", "-M", "-s", "/usr/sbin/nologin", DANTE_USER], check=True, capture_output=True)
    subprocess.run(["chpasswd"], input=f"{DANTE_USER}:{DANTE_PASSWORD}".encode(), check=True)


def start_danted(ip, tmp_path, auth, port=None):
    port = port or free_port(ip)
    conf = tmp_path / "danted.conf"
    conf.write_text(f"""logoutput: stderr
internal: {ip} port = {port}
external: {ip}
clientmethod: none
socksmethod: {"username" if auth else "none"}
user.privileged: root
user.unprivileged: nobody
client pass {{ from: 127.0.0.0/8 to: 0.0.0.0/0 }}
socks pass {{ from: 127.0.0.0/8 to: 0.0.0.0/0 }}
""")
    return Peer([shutil.which("danted") or "/usr/sbin/danted", "-f", str(conf), "-p", str(tmp_path / "danted.pid"), "-N", "1"],
                ip, port)


def start_microsocks(ip, auth):
    port = free_port(ip)
    args = ["microsocks", "-i", ip, "-p", str(port)]
    if auth:
        args += ["-u", auth[0], "-P", auth[1]]
    return Peer(args, ip, port)


def start_tinyproxy(ip, tmp_path, auth, port=None):
    port = port or free_port(ip)
    conf = tmp_path / "tinyproxy.conf"
    lines = [f"Port {port}", f"Listen {ip}", "Timeout 600", "MaxClients 100", "Allow 127.0.0.0/8", "LogLevel Error",
             "DisableViaHeader Yes", f"PidFile \"{tmp_path / 'tinyproxy.pid'}\"", "User nobody", "Group nogroup"]
    if auth:
        lines.append(f"BasicAuth {auth[0]} {auth[1]}")
    conf.write_text("\n".join(lines) + "\n")
    return Peer(["tinyproxy", "-d", "-c", str(conf)], ip, port)


@pytest.fixture
def targets(ip):
    origin, echo = Origin(ip), Echo(ip)
    yield origin, echo
    echo.close()
    origin.close()


def check_paths(harness, origin, echo, tmp_path, listener_flags):
    """A bulk download with checksum and early data behind the handshake, through one upstream."""
    out = tmp_path / "bulk"
    r = curl(*listener_flags, ("http://" if "-x" in listener_flags else "") + harness.proxy, "-o", str(out),
             origin.url(f"/bulk/{BULK}"))
    assert r.returncode == 0, r.stderr
    assert file_sha(out) == pattern_sha(BULK)

    payload = b"\x16\x03\x01 first flight " * 40
    with connect(harness.host, harness.port) as s:
        s.sendall(socks5_request(echo.host, echo.port) + payload)
        assert recv_exact(s, 12)[:2] == b"\x05\x00"
        assert recv_exact(s, len(payload)) == payload


@pytest.mark.parametrize("server,auth", [("danted", False), ("danted", True), ("microsocks", False), ("microsocks", True)])
def test_socks5_upstreams(ip, targets, tmp_path, server, auth):
    origin, echo = targets
    if server == "danted":
        if auth:
            dante_user()
        peer = start_danted(ip, tmp_path, auth)
        creds = {"user": DANTE_USER, "password": DANTE_PASSWORD} if auth else {}
    else:
        creds = {"user": "ms-user", "password": "ms-pass"} if auth else {}
        peer = start_microsocks(ip, ("ms-user", "ms-pass") if auth else None)
    harness = Harness(ip, "socks5", server=peer.host, port=peer.port, **creds)
    try:
        check_paths(harness, origin, echo, tmp_path, ["--socks5-hostname"])
    finally:
        harness.close()
        peer.close()


@pytest.mark.parametrize("auth", [False, True])
def test_tinyproxy_as_connect_upstream(ip, targets, tmp_path, auth):
    origin, echo = targets
    peer = start_tinyproxy(ip, tmp_path, ("tp-user", "tp-pass") if auth else None)
    creds = {"user": "tp-user", "password": "tp-pass"} if auth else {}
    harness = Harness(ip, "http", server=peer.host, port=peer.port, **creds)
    try:
        check_paths(harness, origin, echo, tmp_path, ["-p", "-x"])
        # A plain request's pipe goes through the same CONNECT upstream.
        r = curl("-x", "http://" + harness.proxy, origin.url("/plain"))
        assert r.stdout == b"hello /plain"
    finally:
        harness.close()
        peer.close()


def refusal_text(harness, target_host, target_port):
    with connect(harness.host, harness.port) as s:
        s.sendall(socks5_request(target_host, target_port))
        assert recv_exact(s, 12)[:2] == b"\x05\x00"
        return recv_all(s)


@pytest.mark.parametrize("upstream,expected", [
    ("microsocks", b"\n\ndialErr: rejected username/password"),
    ("tinyproxy", b"\n\ndialErr: auth fail status=401 Unauthorized"),
])
def test_wrong_credentials_reach_the_client_as_dial_error(ip, targets, tmp_path, upstream, expected):
    _, echo = targets
    if upstream == "microsocks":
        peer = start_microsocks(ip, ("right", "right"))
        harness = Harness(ip, "socks5", server=peer.host, port=peer.port, user="right", password="wrong")
    else:
        peer = start_tinyproxy(ip, tmp_path, ("right", "right"))
        harness = Harness(ip, "http", server=peer.host, port=peer.port, user="right", password="wrong")
    try:
        text = refusal_text(harness, echo.host, echo.port)
        assert text.startswith(b"HTTP/1.1 401 Unauthorized\n") and expected in text
    finally:
        harness.close()
        peer.close()


def test_version8_gateway_with_credentials(ip, targets, tmp_path):
    origin, echo = targets
    gw = Gateway(ip, "socks", version=8, user="acct-US-x", password="pw", exit_ip="198.51.100.4:7000")
    harness = Harness(ip, "socks8", server=ip, port=gw.port, user="acct-US-x", password="pw")
    try:
        check_paths(harness, origin, echo, tmp_path, ["--socks5-hostname"])
        assert all(rec.endswith("actual=198.51.100.4:7000") for rec in harness.wait_records(2))
        assert gw.seen[0][:2] == ("acct-US-x", "pw")
    finally:
        harness.close()
        gw.close()


def test_connect_gateway_reports_exit_and_carries_credentials(ip, targets, tmp_path):
    origin, echo = targets
    gw = Gateway(ip, "connect", user="acct", password="secret", exit_ip="192.0.2.55")
    harness = Harness(ip, "http", server=ip, port=gw.port, user="acct", password="secret")
    try:
        check_paths(harness, origin, echo, tmp_path, ["-p", "-x"])
        assert harness.wait_records(2)[0].endswith("actual=192.0.2.55")
        assert gw.seen[0] == ("acct", "secret", f"{origin.host}:{origin.port}")
    finally:
        harness.close()
        gw.close()


@pytest.mark.parametrize("gateway,expected", [
    (dict(kind="socks", version=8, reply_version=5), b"dialErr: SOCKS version error"),
    (dict(kind="connect", status=(403, "Forbidden", "not for you")), b"dialErr: can not connect remote err code=403,msg=not for you"),
    (dict(kind="connect", status=(502, "Bad Gateway", "")), b"dialErr: 502 Bad Gateway"),
])
def test_gateway_refusals(ip, targets, gateway, expected):
    _, echo = targets
    gw = Gateway(ip, **gateway)
    harness = Harness(ip, "socks8" if gateway["kind"] == "socks" else "http", server=ip, port=gw.port)
    try:
        assert refusal_text(harness, echo.host, echo.port).endswith(b"\n\n" + expected)
    finally:
        harness.close()
        gw.close()


@pytest.mark.parametrize("kind", ["socks", "connect"])
def test_silent_gateway_holds_only_its_own_connection(ip, targets, kind):
    _, echo = targets
    silent = free_port(ip)
    gw = Gateway(ip, kind, silent_port=silent)
    harness = Harness(ip, "socks8" if kind == "socks" else "http", server=ip, port=gw.port)
    try:
        stuck = connect(harness.host, harness.port)
        stuck.sendall(socks5_request(echo.host, silent))
        assert recv_exact(stuck, 12)[:2] == b"\x05\x00"
        with connect(harness.host, harness.port) as s:
            s.sendall(socks5_request(echo.host, echo.port) + b"ping")
            assert recv_exact(s, 12)[:2] == b"\x05\x00"
            assert recv_exact(s, 4) == b"ping"
        stuck.close()
    finally:
        harness.close()
        gw.close()
