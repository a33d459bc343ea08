"""The real client on a virtual desktop, its engine, the fake service and the gateways all in one
network namespace of loopback only: a passed environment check signs the stored account in and
switches the local proxy on, the engine starts and the line list arrives; a right click on a line
and "Connect An Unused port" bind it, and curl through the bound port reaches a local site, the
authentication gateway having seen the line's country and city. A refused check afterwards stops
the engine and leaves the switch off and inert."""
import json
import subprocess
import time

import pytest

from client_engine import PAGE, DataGateway, Site, range_start
from conftest import loopback_for
from engine_util import MAIN_KEY
from fakes.rpc_gateway import FakeGateway
from fakes.service import FakeService
from fakes.text_cipher import md_encode
from fakes.web import Reply
from gui import (Desktop, Namespace, first_row, desktop_programs, no_page_warnings, no_update, right_click, settle,
                 started, wait_until)
from test_proxy_check import Listener

pytestmark = desktop_programs()

CARD = 5
AREA = (CARD + 20 + 242, CARD + 65 + 136)
# The SOCKS5 bar: the Check link and the switch (page coordinates of the window).
CHECK = (CARD + 262 + 316 + 266 + 300 - 20 - 14, CARD + 78 + 16 + 8)
SWITCH = (CARD + 262 + 316 + 266 + 316 + 20 + 25, CARD + 78 + 46 + 12)
LINE = {"ip": "9.8.7.1", "country": "US", "city": "Dallas", "state": "Texas", "postal": "75001", "isp": "isp",
        "server_region": "US", "sn": md_encode("SN-1", MAIN_KEY), "server": md_encode("srv1", MAIN_KEY)}


class World:
    """The namespace and what serves in it: the fake service, the RPC and data gateways, the
    network test's target and a site behind the gateway."""

    def __init__(self, root, nodeid):
        self.namespace = Namespace()
        self.gateway_ip = loopback_for(f"{nodeid}|gateways")

        def make():
            site = Site(loopback_for(f"{nodeid}|site"))
            net = Listener(self.gateway_ip)
            rpc = FakeGateway([(self.gateway_ip, 6100)])
            data = DataGateway(self.gateway_ip)
            gateways = {k: self.gateway_ip for k in ("gateway_default", "gateway_us", "gateway_de", "gateway_sg")}
            service = FakeService(root / "service", name=str(root), network_test=f"{self.gateway_ip}:{net.port}",
                                  check_url=site.url("/ip"), **gateways)
            return site, net, rpc, data, service
        self.site, self.net, self.rpc, self.data, self.service = self.namespace.run(make)
        self.start_port = range_start(nodeid)

    def check_answer(self, code):
        self.service.set_default("api", "/api/check/ip/test", Reply(200, json.dumps(
            {"code": code, "msg": "" if code == 0 else "refused here", "ret_data": {"ip": "203.0.113.9"}}),
            {"Content-Type": "application/json"}))

    def curl(self, port, timeout=20):
        return subprocess.run(["nsenter", "-t", str(self.namespace.holder.pid), "-n", "--", "curl", "-sS",
                               "--max-time", str(timeout), "--socks5-hostname", f"127.0.0.1:{port}",
                               self.site.url("/page")], capture_output=True, timeout=timeout + 10)

    def close(self):
        self.service.stop()
        for fake in (self.rpc, self.data, self.site):
            fake.close()
        self.net.sock.close()
        self.namespace.stop()


@pytest.fixture
def world(tmp_path, request):
    w = World(tmp_path, request.node.nodeid)
    yield w
    w.close()


def store_account(desktop, start_port):
    """The account the client signed in with before, as its settings file keeps it."""
    folder = desktop.home / "Documents" / "ORV_Config"
    folder.mkdir(parents=True, exist_ok=True)
    (folder / "proxy.json").write_text(json.dumps({"username": "demo", "password": "demo-pass",
                                                   "startPort": start_port, "portNum": 3}))


@pytest.mark.parametrize("language", ["en_US.UTF-8", "zh_TW.UTF-8"])
def test_check_sign_in_switch_bind_and_curl(tmp_path, world, language):
    tag = language[:2]
    service = world.service
    no_update(service)
    world.check_answer(0)
    service.set_default("resource", "/api/get_line_list", Reply(200, json.dumps(
        {"code": 0, "msg": "", "data": [LINE]}), {"Content-Type": "application/json"}))
    with Desktop(tmp_path, language=language) as desktop:
        desktop.skip_first_run()
        store_account(desktop, world.start_port)
        client = desktop.start_client(netns=world.namespace.holder.pid,
                                      env={"ORV_SERVICE_CONFIG": str(service.service_json)})
        wid = desktop.main_window()
        # The passed check signs the stored account in; the switch goes on and starts the engine,
        # whose first status answer asks for the line list.
        login = service.wait_for("api", "/api/socks/login", timeout=90)[-1]
        assert login.field("username") == "demo"
        service.wait_for("resource", "/api/get_line_list", timeout=90)
        started(desktop)
        settle(2)
        desktop.screenshot(wid, f"lines-{tag}-engine-up")

        x, y = first_row(desktop)
        right_click(desktop, wid, x, y)
        settle(1)
        desktop.screenshot(wid, f"lines-{tag}-row-menu")
        frames = len(world.rpc.received())
        desktop.click(wid, x + 60, y + 28)  # "Connect An Unused port"
        port = world.start_port
        # The engine's ports listen from its start and refuse until a line holds one.
        wait_until(lambda: world.curl(port, timeout=5).stdout == PAGE, 60, 1, "a bind on the range's first port")
        sent = b"".join(f.payload for f in world.rpc.received()[frames:])
        assert b"US" in sent and b"Dallas" in sent, sent
        settle(1.5)
        desktop.screenshot(wid, f"lines-{tag}-bound")

        # A refused check stops the engine: the port is gone and the switch does nothing.
        world.check_answer(-1)
        checks = len(service.records("api", "/api/check/ip/test"))
        desktop.click(wid, *CHECK)
        service.wait_for("api", "/api/check/ip/test", count=checks + 1, timeout=30)
        wait_until(lambda: world.curl(port, timeout=3).stdout != PAGE, 30, 1, "the engine to stop")
        settle(1.5)
        desktop.screenshot(wid, f"lines-{tag}-refused")
        # Its dialog's OK first, then the switch.
        desktop.click(wid, 704, 435 + 227 / 2 - 16 - 18)
        settle(1)
        desktop.click(wid, *SWITCH)
        settle(4)
        assert world.curl(port, timeout=3).returncode != 0, "the switch started the engine again"
        assert client.poll() is None, desktop.client_log()
        assert no_page_warnings(desktop) == []
