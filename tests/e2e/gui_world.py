"""The service around an engine that the real client starts on the virtual desktop, all inside one
network namespace of loopback only: the fake of the service, whose gateways are one address of
the namespace, the authentication gateway (RPC), the SOCKS8 data gateway, the network test's
target and a web site behind the gateway. The client, its engine, curl and ss run in there too."""
import json
import subprocess

from client_engine import PAGE, DataGateway, Site
from fakes.rpc_gateway import FakeGateway
from fakes.service import FakeService
from fakes.text_cipher import md_encode
from engine_util import MAIN_KEY
from fakes.web import Reply
from gui import Namespace
from test_proxy_check import Listener

GATEWAY = "127.0.0.2"
# The RPC ports the engine derives from a gateway's port 6000 (SOCKS5, unlimited, batch).
RPC_PORTS = (6100, 6102, 6104)


class EngineWorld:
    def __init__(self, root):
        self.namespace = Namespace()
        self.fakes = []

        def make():
            self.rpc = FakeGateway([(GATEWAY, port) for port in RPC_PORTS])
            self.data = DataGateway(GATEWAY)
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
        lines = [dict({"ip": f"9.8.7.{n}", "country": "US", "city": "Dallas", "isp": "isp", "postal": "75001",
                       "continent": "NA", "state": "TX", "server_region": "US", "port": 0,
                       "sn": md_encode(f"SN-{n}", MAIN_KEY), "server": md_encode(f"srv{n}", MAIN_KEY)}, **fields)
                 for n in range(1, count + 1)]
        self.service.set_default("resource", "/api/get_line_list", Reply(200, json.dumps({"code": 0, "msg": "", "data": lines}),
                                                                  {"Content-Type": "application/json"}))

    def close(self):
        self.service.stop()
        self.rpc.close()
        for fake in (self.data, self.site):
            fake.close()
        self.net.sock.close()
        self.namespace.stop()


__all__ = ["EngineWorld", "PAGE"]
