"""The proxy check against the real engine: the network test and its memory, the page fetched as a
SOCKS5 client through the named local port, the reading of each outcome, the session of a changed
line dropped after a failed check, and the proxies the engine refuses to offer its credentials to.
The local ports are played by a fake SOCKS5 port of the test's own."""
import json
import socket
import threading
import time

import pytest

from conftest import free_port
from engine_util import engine_options, post_form
from fakes.socks5_port import FakeSocksPort, refusal
from fakes.text_cipher import md_decode, md_encode
from fakes.web import Reply, WebServer

FILE_KEY = "vnRelay"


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
        self.ip, self.home = ip, home
        self.changed = FakeSocksPort(ip)   # its session carries a change key
        self.plain = FakeSocksPort(ip)     # its session does not
        self.web = WebServer(ip).start()
        self.web.route("GET", "/ip", lambda r: Reply(200, "1.2.3.4"))
        self.net = Listener(ip)
        net_port = self.net.port if network_up else free_port(ip)  # nothing listens on a free port
        folder = home / "Documents" / "ORV_Config"
        folder.mkdir(parents=True)
        self.file = folder / "alice.proxy"
        self.file.write_text(md_encode(json.dumps([
            {"port": self.changed.port, "sn": "SN-A", "client_ip": "1.1.1.1", "return_code": 1, "change_key": "ck"},
            {"port": self.plain.port, "sn": "SN-B", "client_ip": "2.2.2.2", "return_code": 1}]), FILE_KEY))
        self.options = engine_options(debug_ip=ip, debug_port=6000, proxy_port_start=self.changed.port,
                                      proxy_port_num=1)
        config = service_config(network_test=f"{ip}:{net_port}", check_url=self.web.url("/ip"))
        self.engine = start_engine(self.options, config=config)
        self.engine.wait_serving(ip)

    def check(self, proxy, url=None):
        fields = {"proxy": proxy}
        if url is not None:
            fields["url"] = url
        status, _, body = post_form(self.ip, self.options["api_port"], "/api/checkProxy", fields, timeout=60)
        assert status == 200
        return json.loads(body)

    def sessions(self):
        data = json.loads(post_form(self.ip, self.options["api_port"], "/api/get_proxy_port", {})[2])["data"]
        return sorted(s["port"] for s in data or [])

    def close(self):
        for p in (self.changed, self.plain):
            p.close()
        self.web.stop()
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


OUTCOMES = [
    # (what the local port does, the answer)
    ("page", {"code": 0, "data": {}, "msg": "OK"}),
    (refusal("errorMsg: No IP selected for this port"), {"code": 0, "data": {}, "msg": "OK"}),
    (refusal("dialErr: auth fail status=401 Unauthorized \n"),
     {"code": -1, "data": {}, "msg": "auth fail status=401 Unauthorized"}),
    (refusal("dialErr: the gateway says IP Forbidden"), {"code": 0, "data": {}, "msg": "OK"}),
    (refusal("dialErr: ip banned access"), {"code": 0, "data": {}, "msg": "OK"}),
    (refusal("dialErr: read tcp: unexpected EOF"), {"code": 0, "data": {}, "msg": "OK"}),
    (refusal("dialErr: dial tcp: i/o timeout"), {"code": 0, "data": {}, "msg": "OK"}),
    (refusal("dialErr:"), {"code": 0, "data": {}, "msg": "OK"}),
    ({"do": "close"}, {"code": -1, "data": {}, "msg": "end of stream"}),
]


def test_each_outcome_is_read_by_the_table_and_only_a_changed_line_is_dropped(checked):
    c = checked()
    plain = f"{c.ip}:{c.plain.port}"
    for behaviour, answer in OUTCOMES:
        c.plain.behaviour = {"do": "relay", "to": (c.ip, c.web.port)} if behaviour == "page" else behaviour
        assert c.check(plain) == answer, behaviour
    # As a user's program would: credentials offered, the host sent as given, no headers of our own.
    assert c.plain.greetings[0] == b"\x00\x02"
    assert c.plain.targets[0] == (1, c.ip, c.web.port)
    (page,) = c.web.requests
    assert page.target == "/ip" and "user-agent" not in page.headers
    assert c.sessions() == sorted([c.changed.port, c.plain.port])  # failures without change key drop nothing

    c.changed.behaviour = refusal("dialErr: auth fail status=407 Proxy Authentication Required")
    assert c.check(f"{c.ip}:{c.changed.port}")["code"] == -1
    assert c.sessions() == [c.plain.port]
    assert [s["port"] for s in json.loads(md_decode(c.file.read_text(), FILE_KEY))] == [c.plain.port]
    # The port stays a listener of the engine after its session is gone.
    c.changed.behaviour = refusal("errorMsg: No IP selected for this port")
    assert c.check(f"{c.ip}:{c.changed.port}") == {"code": 0, "data": {}, "msg": "OK"}


def test_urls_proxies_and_the_network_test(checked):
    c = checked()
    plain = f"{c.ip}:{c.plain.port}"
    c.plain.behaviour = {"do": "relay", "to": (c.ip, c.web.port)}
    assert c.check(plain, url="check.example/ip?x=1")["msg"] == "OK"
    assert c.plain.targets[-1] == (3, "check.example", 80)  # the name goes to the proxy unresolved
    assert c.web.requests[-1].target == "/ip?x=1"
    assert c.check(plain, url="%zz") == {"code": -1, "data": {}, "msg": "invalid url"}
    # The account's credentials go only to this engine's own listeners.
    for proxy in ("8.8.8.8:%d" % c.plain.port, f"{c.ip}:1", c.ip, f"{c.ip}:{c.plain.port}:9", f"{c.ip}:x", ""):
        assert c.check(proxy) == {"code": -1, "data": {}, "msg": "invalid proxy"}, proxy
    assert len(c.plain.targets) == 1
    assert c.check(plain, url=f"http://{c.ip}:{c.web.port}/ip")["msg"] == "OK"
    # One network test serves the checks of the next 60 s.
    assert c.net.accepted == 1


def test_network_down_answers_before_any_check(checked):
    c = checked(network_up=False)
    assert c.check(f"{c.ip}:{c.plain.port}") == {"code": -2, "data": {}, "msg": "network not ok"}
    assert c.plain.greetings == []
    assert c.sessions() == sorted([c.changed.port, c.plain.port])


def test_a_page_that_never_comes_ends_after_30_seconds(checked):
    c = checked()
    c.changed.behaviour = {"do": "silent"}
    started = time.monotonic()
    answer = c.check(f"{c.ip}:{c.changed.port}")
    assert answer["code"] == -1 and "context deadline exceeded" in answer["msg"]
    assert 29 < time.monotonic() - started < 40
    assert c.sessions() == [c.plain.port]
