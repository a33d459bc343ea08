"""The engine's local proxy ports end to end: curl through a bound port to a local target for each
plan kind, the refusals, closing either side, and the port routes. Sessions are filed through the
user-info file, which the engine restores at start; in debug mode every gateway of the service is
the test's own address, where the fake gateways listen."""
import json
import socket
import time

import pytest

from conftest import free_port, wait_for_port
from engine_util import FILE_KEY, engine_options, post_form
from fakes.gateway import Gateway
from fakes.text_cipher import md_encode
from tanglet_support import Echo, Origin, connect, curl, recv_all, recv_exact, socks5_request
from test_tanglet_upstreams import start_danted, start_tinyproxy

ACCOUNT, PASSWORD = "alice", "pw-Δ1"
REFUSAL = (b"HTTP/1.1 401 Unauthorized\nContent-Type: text/plain; charset=utf-8\n"
           b"WWW-Authenticate: Basic realm=\"mere_quill\"\n\n")
INT_KEYS = ("type", "flow_limit", "expired_time", "bind_type", "return_code", "auth_date", "ip_num")
TEXT_KEYS = ("sn", "client_ip", "server", "country", "server_region", "state", "city", "session_id", "ip_time",
             "plan_type_key", "unlimit_server", "bind_status", "bind_message", "return_session", "change_key")

CLIENTS = {
    "socks5h": lambda p: ["--socks5-hostname", f"127.0.0.1:{p}"],
    "socks4": lambda p: ["--socks4", f"127.0.0.1:{p}"],
    "socks4a": lambda p: ["--socks4a", f"127.0.0.1:{p}"],
    "connect": lambda p: ["-p", "-x", f"http://127.0.0.1:{p}"],
    "http": lambda p: ["-x", f"http://127.0.0.1:{p}"],
}


def loopbacks(ip, n):
    a, b, c, d = (int(x) for x in ip.split("."))
    return [f"{a}.{b}.{c}.{(d + i) % 250 + 1}" for i in range(n)]


def free_ports(n):
    """n distinct ports free on every interface, as the engine listens."""
    return sorted(free_port("0.0.0.0") for _ in range(n))


def session(port, **fields):
    s = {"port": port, **{k: "" for k in TEXT_KEYS}, **{k: 0 for k in INT_KEYS}, "is_limit": False}
    s.update(return_code=1, sn=f"SN-{port}", server="srv-a", country="US", server_region="US", city="New York",
             session_id=f"sess-{port}", ip_time="30", client_ip="9.9.9.9")
    s.update(fields)
    return s


def upstream_user(s):
    city = "".join(ch for ch in s["city"] if ch not in " \n\r\t-")
    return "-".join([ACCOUNT, s["country"], city, s["sn"], s["server"], s["session_id"], s["ip_time"]])


class Rig:
    """An engine whose sessions come from the user-info file; every gateway is at ip."""

    def __init__(self, start_engine, home, ip, sessions, range_ports=None, program_port=None):
        folder = home / "Documents" / "ORV_Config"
        folder.mkdir(parents=True, exist_ok=True)
        (folder / f"{ACCOUNT}.proxy").write_text(md_encode(json.dumps(sessions), FILE_KEY))
        start, num = range_ports or (free_ports(1)[0], 1)
        self.options = engine_options(user=ACCOUNT, debug_ip=ip, debug_port=6000, proxy_port_start=start,
                                      proxy_port_num=num, program_port=program_port)
        self.engine = start_engine(self.options, password=PASSWORD)
        for port in [s["port"] for s in sessions] + list(range(start, start + num)):
            wait_for_port("127.0.0.1", port)

    def post(self, path, fields=None):
        return post_form("127.0.0.1", self.options["api_port"], path, fields or {})[2]


def listening(port):
    try:
        socket.create_connection(("127.0.0.1", port), timeout=2).close()
        return True
    except OSError:
        return False


def ended(sock):
    """The engine closed the connection (unread bytes turn its close into a reset)."""
    try:
        return recv_all(sock) == b""
    except ConnectionResetError:
        return True


def fetch(client, port, url):
    r = curl(*CLIENTS[client](port), url, timeout=30)
    return r.stdout if r.returncode == 0 else r.stderr


@pytest.mark.parametrize("plan", ["region", "flow", "unlimited"])
def test_gateway_plans_relay_every_client_kind_with_the_composed_credentials(start_engine, home, ip, plan):
    origin = Origin(ip)
    extra = {"region": {}, "flow": {"plan_type_key": md_encode("orvflow", "9.9.9.9")},
             "unlimited": {"is_limit": True, "unlimit_server": ip}}[plan]
    s = session(free_ports(1)[0], **extra)
    gateway_port = {"region": 6000, "flow": 6004, "unlimited": 6002}[plan]
    gateway = Gateway(ip, "mixed", user=upstream_user(s), password=PASSWORD, port=gateway_port)
    try:
        Rig(start_engine, home, ip, [s])
        for client in CLIENTS:
            assert fetch(client, s["port"], origin.url(f"/{client}")) == f"hello /{client}".encode(), client
        targets = [seen[2] for seen in gateway.seen]
        assert len(targets) == len(CLIENTS) and {(u, p) for u, p, _ in gateway.seen} == {(upstream_user(s), PASSWORD)}
        # SOCKS clients ask the gateway for the target as given, HTTP clients by CONNECT to it.
        assert all(t.endswith(f":{origin.port}") for t in targets)
    finally:
        gateway.close()
        origin.close()


def test_static_ips_relay_through_port_2000_without_credentials(start_engine, home, ip, tmp_path):
    target, dante_ip, tiny_ip = loopbacks(ip, 3)
    origin = Origin(target)
    (tmp_path / "d").mkdir()
    (tmp_path / "t").mkdir()
    danted = start_danted(dante_ip, tmp_path / "d", auth=False, port=2000)
    tiny = start_tinyproxy(tiny_ip, tmp_path / "t", auth=None, port=2000)
    socks_port, http_port = free_ports(2)
    try:
        # The static IP's session carries no line; its server is the address of the IP's proxy.
        Rig(start_engine, home, ip, [session(socks_port, bind_type=2, sn="", server=dante_ip),
                                     session(http_port, bind_type=2, sn="", server=tiny_ip)])
        for client in ("socks5h", "socks4", "socks4a"):
            assert fetch(client, socks_port, origin.url(f"/{client}")) == f"hello /{client}".encode(), client
        for client in ("connect", "http"):
            assert fetch(client, http_port, origin.url(f"/{client}")) == f"hello /{client}".encode(), client
    finally:
        tiny.close()
        danted.close()
        origin.close()


def test_refusals_carry_their_exact_bytes_and_close(start_engine, home, ip):
    echo = Echo(ip)
    bound, no_line, dead = free_ports(3)
    try:
        # A port in the range without a session; a session without a line; a gateway that is not there.
        Rig(start_engine, home, ip, [session(no_line, sn=""), session(dead)], range_ports=(bound, 1))
        cases = [(bound, b"errorMsg: No IP selected for this port"),
                 (no_line, b"errorMsg: The IP specified by the port is not available")]
        for port, message in cases:
            for hello in (socks5_request(echo.host, echo.port), f"CONNECT {echo.host}:{echo.port} HTTP/1.1\r\n\r\n".encode()):
                with connect("127.0.0.1", port) as c:
                    c.sendall(hello)
                    data = recv_all(c)
                # SOCKS clients got their success reply before the upstream was chosen.
                if hello[0] == 5:
                    assert data[:2] == b"\x05\x00"
                    data = data[12:]
                else:
                    assert data.startswith(b"HTTP/1.1 200")
                    data = data.split(b"\r\n\r\n", 1)[1]
                assert data == REFUSAL + message
        with connect("127.0.0.1", dead) as c:
            c.sendall(socks5_request(echo.host, echo.port))
            data = recv_all(c)[12:]
        assert data.startswith(REFUSAL + b"dialErr: ") and len(data) > len(REFUSAL) + 9
    finally:
        echo.close()


class Target:
    """One accepted connection, for tests that close one side."""

    def __init__(self, host):
        self.server = socket.create_server((host, 0))
        self.host, self.port = self.server.getsockname()

    def accept(self):
        self.server.settimeout(10)
        conn, _ = self.server.accept()
        conn.settimeout(10)
        return conn


def test_either_side_closing_first_ends_both(start_engine, home, ip):
    s = session(free_ports(1)[0])
    gateway = Gateway(ip, "socks", user=upstream_user(s), password=PASSWORD, port=6000)
    target = Target(ip)
    try:
        Rig(start_engine, home, ip, [s])
        for first in ("client", "target"):
            with connect("127.0.0.1", s["port"]) as c:
                c.sendall(socks5_request(target.host, target.port) + b"ping")
                far = target.accept()
                assert recv_exact(c, 12)[:2] == b"\x05\x00" and recv_exact(far, 4) == b"ping"
                far.sendall(b"pong")
                assert recv_exact(c, 4) == b"pong"
                closer, other = (c, far) if first == "client" else (far, c)
                closer.shutdown(socket.SHUT_WR)  # half a close is enough to end the relay
                assert other.recv(1) == b"", first
                far.close()
    finally:
        target.server.close()
        gateway.close()


def test_reset_close_and_start_open_and_close_the_right_ports(start_engine, home, ip):
    start, held, program, new = free_ports(4)
    s = session(held)
    gateway = Gateway(ip, "socks", user=upstream_user(s), password=PASSWORD, port=6000)
    echo = Echo(ip)
    try:
        rig = Rig(start_engine, home, ip, [s], range_ports=(start, 1), program_port=program)
        wait_for_port("127.0.0.1", program)
        # A relay in flight, to see /api/close stop it.
        relay = connect("127.0.0.1", held)
        relay.sendall(socks5_request(echo.host, echo.port) + b"abc")
        assert recv_exact(relay, 15)[12:] == b"abc"

        # The new range covers neither the old one nor the session's port: the old port closes, the
        # port with a session and the program port stay.
        assert rig.post("/api/reset_port", {"start_port": str(new), "port_num": "1"}) == \
            b'{"code":0,"data":"reset finished","msg":"OK"}'
        wait_for_port("127.0.0.1", new)
        deadline = time.monotonic() + 10
        while listening(start) and time.monotonic() < deadline:
            time.sleep(0.05)
        assert not listening(start)
        assert listening(held) and listening(program)

        assert rig.post("/api/close") == b'{"code":0,"data":"close done","msg":"OK"}'
        # Each listener closes on its own event loop, shortly after the answer.
        deadline = time.monotonic() + 10
        while (listening(new) or listening(held)) and time.monotonic() < deadline:
            time.sleep(0.05)
        assert not listening(new) and not listening(held)
        assert listening(program)
        relay.sendall(b"more")
        assert ended(relay)  # the relay ended at its next read, passing nothing on
        relay.close()
        assert rig.post("/api/close") == b'{"code":0,"data":"close done","msg":"OK"}'

        assert rig.post("/api/start") == b'{"code":0,"data":"start ..","msg":"OK"}'
        wait_for_port("127.0.0.1", new)
        wait_for_port("127.0.0.1", held)
        with connect("127.0.0.1", held) as c:
            c.sendall(socks5_request(echo.host, echo.port) + b"back")
            assert recv_exact(c, 16)[12:] == b"back"
    finally:
        echo.close()
        gateway.close()
