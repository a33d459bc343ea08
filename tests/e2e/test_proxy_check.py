"""The proxy check against the real engine: the network test and its memory, the page fetched as a
SOCKS5 client through one of the engine's own bound ports, the reading of each outcome, the
session of a changed line dropped after a failed check, and the proxies the engine refuses to offer
its credentials to. Sessions are filed through the user-info file; in debug mode the region
gateway is the test's own fake at ip:6000, which takes every target to the test's scripted site."""
import json
import socket
import threading
import time

import pytest

from conftest import wait_for_port
from engine_util import engine_options, post_form
from fakes.gateway import Gateway
from fakes.text_cipher import md_decode, md_encode
from tanglet_support import connect, recv_all, socks5_request
from test_proxy_ports import ACCOUNT, FILE_KEY, PASSWORD, REFUSAL, free_ports, session


def refusal(text):
    return {"do": "text", "bytes": REFUSAL + text.encode()}


class Site:
    """The page behind the gateway. Records each request head, then plays the behaviour:
    {"do": "page"} a 200 answer; {"do": "text", "bytes": b"..."} the bytes and a close;
    {"do": "close"} a close at once; {"do": "silent"} nothing ever."""

    def __init__(self, host):
        self.sock = socket.create_server((host, 0))
        self.host, self.port = self.sock.getsockname()
        self.behaviour = {"do": "page"}
        self.requests = []
        self._held = []
        threading.Thread(target=self._accept, daemon=True).start()

    def url(self, path):
        return f"http://{self.host}:{self.port}{path}"

    def _accept(self):
        while True:
            try:
                conn, _ = self.sock.accept()
            except OSError:
                return
            self._held.append(conn)
            threading.Thread(target=self._serve, args=(conn,), daemon=True).start()

    def _serve(self, conn):
        try:
            head = b""
            while b"\r\n\r\n" not in head:
                chunk = conn.recv(4096)
                if not chunk:
                    return
                head += chunk
            self.requests.append(head.decode("latin-1").split("\r\n"))
            b = self.behaviour
            if b["do"] == "silent":
                return
            if b["do"] == "page":
                conn.sendall(b"HTTP/1.1 200 OK\r\nContent-Length: 7\r\nConnection: close\r\n\r\n1.2.3.4")
            elif b["do"] == "text":
                conn.sendall(b["bytes"])
            conn.close()
        except OSError:
            conn.close()

    def close(self):
        self.sock.close()
        for c in self._held:
            c.close()


class SiteGateway(Gateway):
    """The region gateway; whatever the target, it relays to the site, so no name is resolved."""

    def __init__(self, host, site):
        self.site = site
        super().__init__(host, "socks", port=6000)

    def _dial(self, host, port):
        upstream = socket.create_connection((self.site.host, self.site.port), timeout=10)
        upstream.settimeout(None)  # a silent site must hold the relay open
        return upstream


class Listener:
    """Counts the TCP connections it accepts (the network test target)."""

    def __init__(self, host):
        self.sock = socket.create_server((host, 0))
        self.port = self.sock.getsockname()[1]
        self.accepted = 0
        threading.Thread(target=self._run, daemon=True).start()

    def _run(self):
        while True:
            try:
                conn, _ = self.sock.accept()
            except OSError:
                return
            self.accepted += 1
            conn.close()


class Checked:
    def __init__(self, start_engine, home, ip, service_config, network_up=True):
        self.ip = ip
        self.site = Site(ip)
        self.gateway = SiteGateway(ip, self.site)
        self.net = Listener(ip)
        self.unbound, plain, changed, dead = free_ports(4)
        self.plain, self.changed = plain, changed  # region lines; only the second carries a change key
        self.dead = dead  # a traffic-plan line with a change key: nothing listens at its gateway (ip:6004)
        self.filed = [session(plain), session(changed, change_key="ck"),
                      session(dead, change_key="ck", plan_type_key=md_encode("orvflow", "9.9.9.9"))]
        folder = home / "Documents" / "ORV_Config"
        folder.mkdir(parents=True)
        self.file = folder / f"{ACCOUNT}.proxy"
        self.file.write_text(md_encode(json.dumps(self.filed), FILE_KEY))
        self.options = engine_options(user=ACCOUNT, debug_ip=ip, debug_port=6000, proxy_port_start=self.unbound,
                                      proxy_port_num=1)
        net_port = self.net.port if network_up else 1  # nothing listens on port 1
        config = service_config(network_test=f"{ip}:{net_port}", check_url=self.site.url("/ip"))
        self.engine = start_engine(self.options, password=PASSWORD, config=config)
        for port in (self.unbound, plain, changed, dead):
            wait_for_port("127.0.0.1", port)

    def check(self, port_or_proxy, url=None):
        proxy = f"{self.ip}:{port_or_proxy}" if isinstance(port_or_proxy, int) else port_or_proxy
        fields = {"proxy": proxy}
        if url is not None:
            fields["url"] = url
        status, _, body = post_form(self.ip, self.options["api_port"], "/api/checkProxy", fields, timeout=60)
        assert status == 200
        return json.loads(body)

    def post(self, path):
        return json.loads(post_form(self.ip, self.options["api_port"], path, {})[2])

    def sessions(self):
        return sorted(s["port"] for s in self.post("/api/get_proxy_port")["data"] or [])

    def close(self):
        self.site.close()
        self.gateway.close()
        self.net.sock.close()


@pytest.fixture
def checked(start_engine, home, ip, service_config):
    made = []

    def make(**kw):
        c = Checked(start_engine, home, ip, service_config, **kw)
        made.append(c)
        return c

    yield make
    for c in made:
        c.close()


OK = {"code": 0, "data": {}, "msg": "OK"}

# What the site answers through the bound port, and the check's answer.
OUTCOMES = [
    ({"do": "page"}, OK),
    (refusal("errorMsg: No IP selected for this port"), OK),
    (refusal("dialErr: auth fail status=401 Unauthorized \n"),
     {"code": -1, "data": {}, "msg": "auth fail status=401 Unauthorized"}),
    (refusal("dialErr: the gateway says IP Forbidden"), OK),
    (refusal("dialErr: ip banned access"), OK),
    (refusal("dialErr: read tcp: unexpected EOF"), OK),
    (refusal("dialErr: dial tcp: i/o timeout"), OK),
    (refusal("dialErr:"), OK),
    ({"do": "close"}, {"code": -1, "data": {}, "msg": "end of stream"}),
]


def engine_dial_error(port, target):
    """The text after "dialErr:" that the engine itself writes into a connection to the port."""
    with connect("127.0.0.1", port) as c:
        c.sendall(socks5_request(target.host, target.port))
        data = recv_all(c)
    assert REFUSAL + b"dialErr: " in data
    return data.split(b"dialErr:", 1)[1].decode().strip()


def test_each_outcome_is_read_by_the_table_and_only_a_changed_line_is_dropped(checked):
    c = checked()
    for behaviour, answer in OUTCOMES:
        c.site.behaviour = behaviour
        assert c.check(c.plain) == answer, behaviour
    # As a user's program would: the target sent as given, no headers of our own.
    assert c.gateway.seen[0][2] == f"{c.ip}:{c.site.port}"
    page = c.site.requests[0]
    assert page[0] == "GET /ip HTTP/1.1" and not any(h.lower().startswith("user-agent:") for h in page)
    assert c.sessions() == sorted([c.plain, c.changed, c.dead])  # failures without change key drop nothing

    # The engine's own refusal of a port without a session: the check passes.
    seen = len(c.gateway.seen)
    assert c.check(c.unbound) == OK
    # The engine cannot reach the line's gateway: its error text, and the changed line is dropped.
    error = engine_dial_error(c.dead, c.site)
    assert c.check(c.dead) == {"code": -1, "data": {}, "msg": error}
    assert len(c.gateway.seen) == seen
    assert c.sessions() == sorted([c.plain, c.changed])
    assert [s["port"] for s in json.loads(md_decode(c.file.read_text(), FILE_KEY))] == [c.plain, c.changed]
    # The port stays a listener of the engine after its session is gone.
    assert c.check(c.dead) == OK


def test_urls_proxies_and_the_network_test(checked):
    c = checked()
    assert c.check(c.plain, url="check.example/ip?x=1") == OK
    assert c.gateway.seen[-1][2] == "check.example:80"  # the name goes through unresolved
    assert c.site.requests[-1][0] == "GET /ip?x=1 HTTP/1.1"
    assert c.check(c.plain, url="%zz") == {"code": -1, "data": {}, "msg": "invalid url"}
    assert c.check(f"localhost:{c.plain}", url=c.site.url("/x")) == OK
    assert c.site.requests[-1][0] == "GET /x HTTP/1.1"
    # The account's credentials go only to this engine's own listeners.
    refused = [f"8.8.8.8:{c.plain}", f"{c.ip}:1", c.ip, f"{c.ip}:{c.plain}:9", f"{c.ip}:x", "",
               f"{c.ip}:{c.site.port}", f"{c.ip}:6000"]  # loopback ports the engine does not serve
    for proxy in refused:
        assert c.check(proxy) == {"code": -1, "data": {}, "msg": "invalid proxy"}, proxy
    # A session alone is not enough: after the close route its port is no listener any more.
    assert c.post("/api/close")["code"] == 0
    assert c.check(c.plain) == {"code": -1, "data": {}, "msg": "invalid proxy"}
    assert len(c.site.requests) == 2
    assert c.sessions() == sorted([c.plain, c.changed, c.dead])
    # One network test serves the checks of the next 60 s.
    assert c.net.accepted == 1


def test_network_down_answers_before_any_check(checked):
    c = checked(network_up=False)
    assert c.check(c.dead) == {"code": -2, "data": {}, "msg": "network not ok"}
    assert c.check(c.plain) == {"code": -2, "data": {}, "msg": "network not ok"}
    assert c.gateway.seen == [] and c.site.requests == []
    assert c.sessions() == sorted([c.plain, c.changed, c.dead])


def test_a_page_that_never_comes_ends_after_30_seconds(checked):
    c = checked()
    c.site.behaviour = {"do": "silent"}
    started = time.monotonic()
    answer = c.check(c.changed)
    assert answer["code"] == -1 and "context deadline exceeded" in answer["msg"]
    assert 29 < time.monotonic() - started < 40
    assert c.sessions() == sorted([c.plain, c.dead])
