"""The service around an engine that the real client starts on the virtual desktop, all inside one
network namespace of loopback only: the fake of the service, whose gateways are one address of
the namespace, the authentication gateway (RPC), the SOCKS8 data gateway, the network test's
target and a web site behind the gateway. The client, its engine, curl and ss run in there too."""
import json
import subprocess
import time

from client_engine import PAGE, DataGateway, Site
from fakes.rpc_gateway import FakeGateway
from fakes.service import FakeService
from fakes.text_cipher import md_encode
from engine_util import MAIN_KEY
from fakes.web import Reply
from gui import Namespace, wait_until
from test_proxy_check import Listener

GATEWAY = "127.0.0.2"
# The RPC ports the engine derives from a gateway's port 6000 (SOCKS5, unlimited, batch).
RPC_PORTS = (6100, 6102, 6104)


# The engine's range of a client that has signed in before (its settings file names it).
START_PORT = 40000


def service_line(n, **fields):
    """Line n of the service's line list: a US line in Dallas."""
    line = {"ip": f"9.8.7.{n}", "country": "US", "city": "Dallas", "isp": "isp", "postal": "75001",
            "continent": "NA", "state": "TX", "server_region": "US", "port": 0,
            "sn": md_encode(f"SN-{n}", MAIN_KEY), "server": md_encode(f"srv{n}", MAIN_KEY)}
    line.update(fields)
    return line


def json_reply(body, **options):
    return Reply(200, json.dumps(body), {"Content-Type": "application/json"}, **options)


def answer_today(service, lines):
    """The client's today list from now on: these lines (the engine's own paged requests of the
    same route keep their default answer)."""
    service.set_default("api", "/api/todayList/getInfo", lambda record: service.default_reply("api", record)
                        if record.field("offset") is not None
                        else json_reply({"code": 0, "msg": "success", "ret_data": lines}))


class EngineWorld:
    """users: the data gateway asks for credentials and records the engine's user names."""

    def __init__(self, root, users=False):
        self.namespace = Namespace()
        self.fakes = []

        def make():
            self.rpc = FakeGateway([(GATEWAY, port) for port in RPC_PORTS])
            self.data = DataGateway(GATEWAY, users=users)
            self.site = Site("127.0.0.3")
            self.net = Listener("127.0.0.4")
            gateways = {f"gateway_{name}": GATEWAY for name in ("default", "us", "de", "sg")}
            return FakeService(root / "service", name=str(root), network_test=f"127.0.0.4:{self.net.port}",
                               check_url=self.site.url("/ip"), **gateways)

        self.service = self.namespace.run(make)

    @property
    def pid(self):
        return self.namespace.holder.pid

    def inside(self, *command, timeout=60, check=True):
        """A command in the namespace; its standard output."""
        done = subprocess.run(["nsenter", "-t", str(self.pid), "-n", "--", *command], capture_output=True,
                              text=True, timeout=timeout)
        if check:
            assert done.returncode == 0, (command, done.stdout, done.stderr)
        return done.stdout

    def listening(self):
        out = self.inside("ss", "-Hltn")
        return {int(line.split()[3].rsplit(":", 1)[1]) for line in out.splitlines() if line.strip()}

    def curl(self, *arguments):
        return self.inside("curl", "-sS", "--max-time", "40", *arguments, timeout=60)

    def through(self, port, path="/through"):
        """The site's page through a local port of the engine."""
        return self.curl("--socks5", f"127.0.0.1:{port}", self.site.url(path))

    def offer_lines(self, count, **fields):
        """The service's line list from now on: count US lines, with fields (country, city, ...)
        in place of the usual ones. The engine's batch bind and the client's line list page both
        ask for it, in no order a test can tell."""
        self.service.set_default("resource", "/api/get_line_list", json_reply(
            {"code": 0, "msg": "", "data": [service_line(n, **fields) for n in range(1, count + 1)]}))

    def answer_check(self, code, **options):
        """The environment check's answer from now on (options: the Reply's delay, cut...)."""
        self.service.set_default("api", "/api/check/ip/test", json_reply(
            {"code": code, "msg": "" if code == 0 else "refused here", "ret_data": {"ip": "203.0.113.9"}}, **options))

    def start_signed_in(self, desktop, stored=False, **settings):
        """The client of a user who has signed in before (settings: more of its settings file):
        the passed check signs the stored account in, which switches the proxy on; the engine
        starts and its first status answer fetches the line list. Gives the client and its
        window, the start-up sequence run. With stored, the settings file is the one an earlier
        client of this desktop left (its password in the form the client keeps it in)."""
        desktop.skip_first_run()
        folder = desktop.home / "Documents" / "ORV_Config"
        folder.mkdir(parents=True, exist_ok=True)
        if not stored:
            (folder / "proxy.json").write_text(json.dumps(dict(
                {"username": "demo", "password": "demo-pass", "startPort": START_PORT, "portNum": 3}, **settings)))
        before = max((r.seq for r in self.service.records()), default=0)
        log = len(desktop.clients)
        client = desktop.start_client(netns=self.pid, env={"ORV_SERVICE_CONFIG": str(self.service.service_json)})
        wid = desktop.main_window()
        wait_until(lambda: self.service.records("api", "/api/socks/login", since=before), 90, 0.2, "the sign-in")
        login = self.service.records("api", "/api/socks/login", since=before)[-1]
        wait_until(lambda: "local proxy start succ" in desktop.client_log(log), 90, 0.5, "the engine's start")
        wait_until(lambda: self.service.records("resource", "/api/get_line_list", since=login.seq), 60, 0.5,
                   "the line list after the engine's start")
        wait_until(lambda: "Controller::readAreaList" in desktop.client_log(log), 60, what="the start-up sequence")
        time.sleep(2)
        return client, wid

    def close(self):
        self.service.stop()
        self.rpc.close()
        for fake in (self.data, self.site):
            fake.close()
        self.net.sock.close()
        self.namespace.stop()


__all__ = ["EngineWorld", "PAGE", "START_PORT", "answer_today", "json_reply", "service_line"]
