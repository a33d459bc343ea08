"""Static IPs end to end: the client's controller (through bin/client_harness) starts the real
engine, takes a static ISP IP that the fake service offers, buys its bind there and binds it in
the engine, and a datacenter IP of the account's today list the same way; each static IP is a
microsocks on port 2000 of an address of the test's own, and curl through the bound local port
reaches a local http.server."""
import subprocess
import sys
import time

import pytest

from client_support import Harness
from conftest import free_port, loopback_for, wait_for_port
from fakes.web import Reply
from test_engine_control import range_start, started

STATIC_PORT = 2000  # where the engine dials a static IP
MONTH = 30 * 86400


class Process:
    def __init__(self, args, host, port, cwd=None):
        self.proc = subprocess.Popen(args, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, cwd=cwd)
        try:
            wait_for_port(host, port, 15)
        except TimeoutError:
            self.proc.kill()
            raise AssertionError(self.proc.stderr.read().decode())

    def close(self):
        if self.proc.poll() is None:
            self.proc.kill()
            self.proc.wait(10)


@pytest.fixture
def static_ip(request):
    """A static IP of the test's own: microsocks on port 2000 of a loopback address."""
    made = []

    def make(name):
        address = loopback_for(f"{request.node.nodeid}|{name}")
        made.append(Process(["microsocks", "-i", address, "-p", str(STATIC_PORT)], address, STATIC_PORT))
        made[-1].address = address
        return made[-1]

    yield make
    for process in made:
        process.close()


@pytest.fixture
def target(ip, tmp_path):
    """A local python3 -m http.server with one page; gives its URL."""
    root = tmp_path / "www"
    root.mkdir()
    (root / "page.txt").write_text("reached through the static IP\n")
    port = free_port(ip)
    server = Process([sys.executable, "-m", "http.server", "--bind", ip, str(port)], ip, port, cwd=root)
    yield f"http://{ip}:{port}/page.txt"
    server.close()


@pytest.fixture
def client(home, fake_service, request):
    """The harness signed in, with a port range of the test's own, its engine started."""
    harness = Harness(home, fake_service.service_json)
    harness.set(user="userName", value="demo")
    harness.set(user="password", value="demo-pass")
    harness.set(user="sessionId", value="SID-static")
    harness.set(user="uid", value=1001)
    harness.set(member="lang", value="en")
    harness.set(member="startPort", value=range_start(request.node.nodeid))
    harness.set(member="portNum", value=5)
    harness.invoke("createPortInfoList")
    assert harness.invoke("startProxy") is True
    assert started(harness)[0] is True
    yield harness
    harness.invoke("stopProxy")
    harness.stop()


def curl_through(port, url):
    return subprocess.run(["curl", "-sS", "--max-time", "20", "--socks5", f"127.0.0.1:{port}", url],
                          capture_output=True, text=True)


def statuses(client, seen):
    client.drain()
    return [s["args"] for s in client.signals("setPortSessionStatus")[seen:]]


def test_a_bought_isp_ip_binds_through_the_engine_and_serves_curl(client, fake_service, static_ip, target):
    address = static_ip("isp").address
    sn = fake_service.encipher("SN-STATIC-1")
    fake_service.push("api", "/api/get_static_ip", Reply(body={"code": 0, "msg": "ok", "ret_data": [
        {"ip": address, "isp_type": "isp", "Sn": sn, "isp": "pool-a", "CountryCode": "US", "City": "Dayton"}]}))
    client.invoke("getISPProxyList", "", "SINGLE ISP")
    client.wait_signal("getISPProxyListStatus")
    [offered] = client.invoke("getProxyISPServerInfoList")
    assert offered["qIp"] == address

    free = [e["qPort"] for e in client.invoke("getPortInfoList") if e["qUsable"] and not e["qUsed"]]
    now = int(time.time())
    fake_service.push("api", "/api/bind_static_ip", Reply(body={"code": 0, "msg": "ok", "ret_data": {
        "expireTime": now + MONTH, "BindTime": now}}))
    seen = len(client.signals("setPortSessionStatus"))
    client.invoke("bindISPOneIp", "", "pool-a", address, "Week", "US", "Ohio", "Dayton", 0, "SINGLE ISP")
    client.wait_signal("setPortSessionStatus", seen + 1, timeout=40)
    assert statuses(client, seen) == [[True, "Bind Success!"]]

    [bind] = fake_service.records("api", "/api/bind_static_ip")
    assert bind.field("ip") == address and bind.field("pool_tag") == "pool-a"
    port = int(bind.field("port"))
    assert port == free[0]  # the port-0 choice: the first free usable port
    [line] = client.invoke("getTodayISPProxyServerInfo", "", "")[:1]
    assert (line["qIp"], line["qBindPort"]) == (address, port)
    assert line["qExpireTime"] == now + MONTH
    assert fake_service.wait_for("api", "/api/get_static_ip_info")

    r = curl_through(port, target)
    assert r.returncode == 0, r.stderr
    assert r.stdout == "reached through the static IP\n"

    # The next refresh of the today list lists the IP: it keeps its port and stands first.
    fake_service.push("api", "/api/get_static_todaylist", Reply(body={"code": 0, "msg": "ok", "ret_data": [
        {"ip": address, "region": "US-OH", "status": 1, "expire_time": now + MONTH, "bind_time": now,
         "isp_type": "isp", "sn": sn}]}))
    client.invoke("getISPOrderList")
    [refreshed] = client.wait_signal("getTodayISPListStatus")
    assert refreshed["args"] == [True, "Refresh ISP list success"]
    [first, *_] = client.invoke("getTodayISPProxyServerInfo", "", "")
    assert (first["qIp"], first["qBindPort"], first["qDuration"]) == (address, port, MONTH)
    assert curl_through(port, target).returncode == 0


def test_static_ips_bound_by_set_port_isp_and_dc_serve_curl(client, fake_service, static_ip, target):
    isp_server, dc_server = static_ip("isp"), static_ip("dc")
    isp, dc = isp_server.address, dc_server.address
    now = int(time.time())
    # The datacenter IP is the account's: it comes with the today list.
    fake_service.push("api", "/api/get_ucloud_todaylist", Reply(body={"code": 0, "msg": "ok", "ret_data": [
        {"ip": dc, "region": "JP-13", "status": 1, "expire_time": now + MONTH, "bind_time": now}]}))
    client.invoke("getDCTodayList")
    assert client.wait_signal("getTodayDCListStatus")[0]["args"] == [True, "Refresh DC list success"]
    assert client.wait_signal("getUserDCIpNumsStatus")[0]["args"] == [1]

    ports = [e["qPort"] for e in client.invoke("getPortInfoList")]
    seen = len(client.signals("setPortSessionStatus"))
    client.invoke("setPortISP", "", isp, ports[1], MONTH, now + MONTH, True, "US-OH", "0", timeout=40)
    client.invoke("setPortDC", "", dc, ports[2], MONTH, now + MONTH, True, "JP-13", "1", timeout=40)
    assert statuses(client, seen) == [[True, "Bind Success!"], [True, "Bind Success!"]]

    for port in ports[1:3]:
        r = curl_through(port, target)
        assert r.returncode == 0, r.stderr
        assert r.stdout == "reached through the static IP\n"
    [line] = client.invoke("getDCTodayProxyList", "", "")
    assert (line["qIp"], line["qBindPort"]) == (dc, ports[2])
    table = {e["qPort"]: e for e in client.invoke("getPortInfoList")}
    assert (table[ports[1]]["qUsed"], table[ports[1]]["qPlanType"]) == (True, "ISP")
    assert (table[ports[2]]["qUsed"], table[ports[2]]["qPlanType"]) == (True, "DC")
    assert table[ports[2]]["qLineInfo"]["qIp"] == dc

    # The way goes through the static IP's own server: without it the engine only tells why.
    dc_server.close()
    r = curl_through(ports[2], target)
    assert "reached" not in r.stdout and f"{dc}:{STATIC_PORT}" in r.stdout
    assert curl_through(ports[1], target).stdout == "reached through the static IP\n"
