"""The real engine started by the client, as on a user's machine, with the service around it: the
fake web service, the authentication gateway (RPC, port 6100), the SOCKS8 data gateway (port
6000), a web site behind it and the network test's target, all on loopback addresses of the test's
own. Every gateway name of service.json is the test's address, so the engine reaches the fakes."""
import hashlib
import json
import socket
import subprocess
import threading
import time
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

from client_support import Harness
from conftest import SOURCE_DIR, loopback_for
from engine_util import MAIN_KEY, post_form
from fakes.gateway import Gateway
from fakes.rpc_gateway import FakeGateway
from fakes.text_cipher import md_decode, md_encode
from test_proxy_check import Listener

ACCOUNT, PASSWORD, SESSION = "alice", "pw-Engine-4417", "SID-Engine-9031"
PAGE = b"hello from the site"


def range_start(nodeid: str) -> int:
    """A port range below the ephemeral ports. The engine listens on every interface, so a range
    is a test's own only because each test program runs in a network of its own
    (tests/own-network): the tests of one module run one after the other."""
    h = hashlib.sha1(f"{SOURCE_DIR}|{nodeid}|range".encode()).digest()
    return 20000 + (int.from_bytes(h[:2], "big") % 1500) * 10


def wait_until(predicate, timeout=20.0, what="a condition"):
    end = time.monotonic() + timeout
    while not (value := predicate()):
        if time.monotonic() > end:
            raise TimeoutError(f"waited {timeout} s for {what}")
        time.sleep(0.1)
    return value


class Site:
    """A local http.server: every GET gets the page."""

    def __init__(self, host):
        class Handler(BaseHTTPRequestHandler):
            def do_GET(self):
                self.send_response(200)
                self.send_header("Content-Length", str(len(PAGE)))
                self.end_headers()
                self.wfile.write(PAGE)

            def log_message(self, *args):
                pass

        self.server = ThreadingHTTPServer((host, 0), Handler)
        self.server.daemon_threads = True
        self.host, self.port = self.server.server_address
        threading.Thread(target=self.server.serve_forever, daemon=True).start()

    def url(self, path="/"):
        return f"http://{self.host}:{self.port}{path}"

    def close(self):
        self.server.shutdown()
        self.server.server_close()


class DataGateway(Gateway):
    """The SOCKS8 data gateway at port 6000; records the version byte each connection opens with.
    With users it asks for credentials, as the service's gateway does, and records the user name
    the engine composes for the line (account, country, city, sn, ...); a user name holding one of
    the texts in dead is refused, as an exit that has gone down."""

    def __init__(self, host, users=False):
        self.versions = []
        self.dead = set()
        super().__init__(host, "socks", version=8, port=6000, user="" if users else None)

    def _accepts(self, user, password):
        return not any(mark in user for mark in self.dead)

    def _socks(self, sock):
        self.versions.append(sock.recv(1, socket.MSG_PEEK)[0])
        super()._socks(sock)

    def reopen(self):
        """A new gateway on the same address, once this one is closed."""
        return DataGateway(self.host, users=self.user is not None)


class ClientEngine:
    """The harness signed in as alice with a range of the test's own; start() has the client start
    the engine and waits for its first status answer."""

    def __init__(self, make_fake_service, home, nodeid, port_num=5, network_up=True):
        self.ip = loopback_for(f"{nodeid}|gateways")
        self.site = Site(loopback_for(f"{nodeid}|site"))
        self.net = Listener(self.ip)
        self.rpc = FakeGateway([(self.ip, 6100)])
        self.data = DataGateway(self.ip)
        gateways = {k: self.ip for k in ("gateway_default", "gateway_us", "gateway_de", "gateway_sg")}
        self.service = make_fake_service(
            network_test=f"{self.ip}:{self.net.port}" if network_up else "127.0.0.1:1", check_url=self.site.url("/ip"),
            **gateways)
        self.home = home
        self.start_port, self.port_num = range_start(nodeid), port_num
        self.client = Harness(home, self.service.service_json)
        c = self.client
        c.set(user="userName", value=ACCOUNT)
        c.set(user="password", value=PASSWORD)
        c.set(user="sessionId", value=SESSION)
        c.set(user="ipNums", value=5)
        # The engine's ports are checked and the checks go through 127.0.0.1, never the LAN address.
        c.set("localIp", "127.0.0.1")
        c.set("startPort", self.start_port)
        c.set("portNum", port_num)
        c.invoke("createPortInfoList")

    @property
    def range(self):
        return list(range(self.start_port, self.start_port + self.port_num))

    def start(self):
        # A run may see more than one status answer (probes in flight answered together).
        self.client.drain()
        seen = len(self.client.signals("sendServerStatus"))
        assert self.client.invoke("startProxy") is True
        status = self.client.wait_signal("sendServerStatus", seen + 1, timeout=60)[seen]
        assert status["args"][0] is True, f"the engine did not start; client log tail:\n{self.client.stderr[-6000:]}"
        api = self.client.get("apiPort")
        wait_until(lambda: self.engine_ports() is not None, what="the engine's port route")
        return api

    def stop(self):
        self.client.invoke("stopProxy")

    def close(self):
        try:
            self.client.invoke("stopProxy")
        finally:
            self.client.stop()
            for fake in (self.rpc, self.data, self.site):
                fake.close()
            self.net.sock.close()

    # ---- the engine's side ----
    def engine_post(self, path, fields=None, timeout=30):
        return post_form("127.0.0.1", self.client.get("apiPort"), path, fields or {}, timeout=timeout)

    def engine_ports(self):
        try:
            data = json.loads(self.engine_post("/api/get_proxy_port")[2])["data"]
        except (OSError, ValueError):
            return None
        return sorted(s["port"] for s in data or [])

    # ---- the client's side ----
    def client_ports(self):
        return sorted(e["qPort"] for e in self.client.invoke("getPortInfoList") if e["qUsed"])

    def tables_equal(self, timeout=10.0):
        """Waits for the two port tables to agree (the client follows the engine's answers) and
        gives the ports."""
        end = time.monotonic() + timeout
        while True:
            engine, client = self.engine_ports(), self.client_ports()
            if engine == client or time.monotonic() > end:
                assert client == engine
                return client
            time.sleep(0.2)

    def add_line(self, n, list_name="line", **fields):
        """Line n on the client's line list (or today list), as the service's list gives it."""
        line = {"ip": f"9.9.9.{n}", "server": md_encode(f"srv{n}", MAIN_KEY), "sn": md_encode(f"SN-{n}", MAIN_KEY),
                "country": "US", "city": "Dallas", "state": "Texas", "sessionId": f"sess-{n}",
                "server_region": "US", "onLine": True}
        line.update(fields)
        return self.client.run("call", function="addLine", args=[list_name, line])

    def outcome(self, signal, method, *args, timeout=90):
        """Invokes method and gives the args of the next signal of that name."""
        c = self.client
        c.drain()
        seen = len(c.signals(signal))
        c.invoke(method, *args, timeout=40)
        return c.wait_signal(signal, seen + 1, timeout=timeout)[seen]["args"]

    def bind(self, n, port, charged=True):
        """setPortSession of line n; gives the args of its setPortSessionStatus."""
        return self.outcome("setPortSessionStatus", "setPortSession", f"sess-{n}", f"9.9.9.{n}", port,
                            md_encode(f"srv{n}", MAIN_KEY), md_encode(f"SN-{n}", MAIN_KEY), 0, "US-Dallas-Texas",
                            "US", charged, True)

    def list_file(self, suffix):
        path = self.home / "Documents" / "ORV_Config" / f"{ACCOUNT}{suffix}"
        return json.loads(md_decode(path.read_text(), MAIN_KEY))


def curl_socks5(port, url, *options, timeout=20):
    return subprocess.run(["curl", "-sS", "--max-time", str(timeout), *options, "--socks5", f"127.0.0.1:{port}",
                           url], capture_output=True, timeout=timeout + 10)
