"""The client's binds against the real engine and a fake authentication gateway: after an
accepted bind, a refusal and a gateway that never answers, the client's port table holds exactly
the ports the engine holds sessions on."""
import json
import subprocess
import time

import pytest

from client_engine import PAGE, ClientEngine, curl_socks5
from client_support import Harness
from engine_util import MAIN_KEY, post_form
from fakes.text_cipher import md_encode
from fakes.web import Reply
from test_port_sessions import Bound


@pytest.fixture
def bound(start_engine, home, ip):
    b = Bound(start_engine, home, ip)
    yield b
    b.gateway.close()


@pytest.fixture
def rig(make_fake_service, home, request):
    """The engine started by the client, with the gateways, a site and the network test."""
    r = ClientEngine(make_fake_service, home, request.node.nodeid)
    yield r
    r.close()


@pytest.fixture
def client(home, fake_service, bound):
    """The client's controller with the engine's range, signed in as the engine's user."""
    harness = Harness(home, fake_service.service_json)
    harness.set("localApiBase", f"http://{bound.ip}:{bound.options['api_port']}")
    harness.set("startPort", bound.options["proxy_port_start"])
    harness.set("portNum", bound.options["proxy_port_num"])
    harness.set("programPort", 0)
    harness.set("isStart", True)
    harness.invoke("createPortInfoList")
    harness.set(user="userName", value="alice")
    harness.set(user="ipNums", value=5)
    yield harness
    harness.stop()


def engine_ports(bound):
    data = json.loads(post_form(bound.ip, bound.options["api_port"], "/api/get_proxy_port", {})[2])["data"]
    return sorted(s["port"] for s in data or [])


def client_ports(client):
    return sorted(e["qPort"] for e in client.invoke("getPortInfoList") if e["qUsed"])


def bind(client, n, port, charged=True):
    client.drain()
    seen = len(client.signals("setPortSessionStatus"))
    client.invoke("setPortSession", f"sess-{n}", f"9.9.9.{n}", port, md_encode(f"srv{n}", MAIN_KEY),
                  md_encode(f"SN-{n}", MAIN_KEY), 0, "US-Dallas-Texas", "US", charged, True, timeout=40)
    [status] = client.signals("setPortSessionStatus")[seen:]
    return status["args"]


def test_port_table_follows_the_engine_through_accepted_and_refused_binds(rig):
    rig.start()
    first, second = rig.range[:2]
    rig.rpc.push({"do": "accept", "code": 1, "ip_num": 7})
    assert rig.bind(1, 0) == [True, "Bind Success!"]
    assert rig.tables_equal() == [first]
    assert rig.client.get(user="ipNums") == 4

    # A line the service refuses holds no port, on either side.
    rig.rpc.push({"do": "refuse", "code": -3})
    assert rig.bind(2, second) == [False, f"Binding 9.9.9.2:{second} failed, please try again."]
    assert rig.tables_equal() == [first]

    # Refused on the port it held: the engine dropped that session, and the client its entry.
    rig.rpc.push({"do": "refuse", "code": -3})
    assert rig.bind(1, first)[0] is False
    assert rig.tables_equal() == []
    assert rig.client.get(user="ipNums") == 4


def test_a_silent_gateway_ends_in_the_engines_deadline_and_frees_the_port(bound, client):
    bound.gateway.push({"do": "accept", "code": 1})
    assert bind(client, 1, 50003)[0] is True
    bound.gateway.push({"do": "silent"})
    # The engine's deadline answers before the client's 15 s: a failure, not a time-out.
    assert bind(client, 1, 50003) == [False, "Binding 9.9.9.1:50003 failed, please try again."]
    assert client_ports(client) == engine_ports(bound) == []
    assert client.get("waitSetPortChan") == 0


def test_changes_and_static_ips_keep_the_tables_equal(bound, client):
    bound.gateway.push({"do": "accept", "code": 1})
    assert bind(client, 1, 50001)[0] is True
    client.invoke("setChangeIpInfo", "sess-1", "9.9.9.1", 50001, md_encode("srv1", MAIN_KEY),
                  md_encode("SN-1", MAIN_KEY), "US", "Texas", "Dallas", "US")

    def change(n):
        client.drain()
        seen = len(client.signals("changeIpSession"))
        client.invoke("changePortSession", f"sess-{n}", f"9.9.9.{n}", md_encode(f"srv{n}", MAIN_KEY),
                      md_encode(f"SN-{n}", MAIN_KEY), "US-Dallas-Texas", "US", timeout=40)
        return client.signals("changeIpSession")[seen:]

    # Accepted: the port carries the new line on both sides.
    bound.gateway.push({"do": "accept", "code": 1})
    change(2)
    assert client_ports(client) == engine_ports(bound) == [50001]
    # Refused by the service: the engine dropped the port, and so does the client.
    bound.gateway.push({"do": "refuse", "code": -3})
    assert [s["args"] for s in change(3)] == [[False, ""]]
    assert client_ports(client) == engine_ports(bound) == []

    # A static IP is filed at once, on no list here: its port is marked all the same.
    client.invoke("setPortISP", "s", "198.51.100.7", 50006, 2592000, 1800000000, True, "jp", "0",
                  timeout=40)
    assert client_ports(client) == engine_ports(bound) == [50006]
    assert client.get("waitSetPortChan") == 0


def test_a_failed_proxy_check_frees_the_checked_port_in_the_engine(bound, client):
    # The engine authenticates the line on the port, then its proxy check fails (no upstream
    # here): the engine may still hold the line, so the client has it freed there.
    bound.gateway.push({"do": "accept", "code": 1})
    client.drain()
    client.invoke("checkPortSession", "sess-5", "9.9.9.5", 50005, md_encode("srv5", MAIN_KEY),
                  md_encode("SN-5", MAIN_KEY), "US-Dallas-Texas", "US", True, "http://127.0.0.1:9/",
                  timeout=40)
    [failed] = client.wait_signal("checkPortSessionStatus", timeout=90)
    assert failed["args"][0] is False
    assert failed["args"][1] in ("network error", "proxy ip error")
    assert len(bound.gateway.received()) == 1, "the engine authenticated the line for the check"
    deadline = time.monotonic() + 10
    while engine_ports(bound) and time.monotonic() < deadline:
        time.sleep(0.2)
    assert client_ports(client) == engine_ports(bound) == []
    [entry] = client.invoke("getCheckIpInfoFirst")
    assert (entry["qIp"], entry["qProxyStatus"]) == ("9.9.9.5", -1)


def test_curl_through_a_bound_port_reaches_the_site_over_the_socks8_gateway(rig):
    rig.start()
    rig.rpc.push({"do": "accept", "code": 1})
    assert rig.bind(1, 0) == [True, "Bind Success!"]
    port = rig.range[0]
    got = curl_socks5(port, rig.site.url("/page"))
    assert got.stdout == PAGE, got.stderr
    assert rig.data.versions == [8]
    [(_, _, target)] = rig.data.seen
    assert target == f"{rig.site.host}:{rig.site.port}"


def check(rig, n, port, url):
    """checkPortSession of line n on port; gives the outcome signal's args."""
    c = rig.client
    c.drain()
    seen = {name: len(c.signals(name)) for name in ("checkPortSessionStatus", "setPortSessionStatus")}
    c.invoke("checkPortSession", f"sess-{n}", f"9.9.9.{n}", port, md_encode(f"srv{n}", MAIN_KEY),
             md_encode(f"SN-{n}", MAIN_KEY), "US-Dallas-Texas", "US", True, url, timeout=40)
    end = time.monotonic() + 90
    while time.monotonic() < end:
        for name, count in seen.items():
            if len(got := c.signals(name)) > count:
                return name, got[count]["args"]
        c.wait(200)
    raise TimeoutError("no outcome of the check")


CHECKS = [
    # (case, network test reachable, data gateway up, outcome, frames at the gateway, ports held)
    ("passes", True, True, ("setPortSessionStatus", [True, "Bind Success!"]), 2, True),
    ("gateway down", True, False, ("checkPortSessionStatus", [False, "proxy ip error"]), 1, False),
    ("network down", False, True, ("checkPortSessionStatus", [False, "network error"]), 1, False),
]


@pytest.mark.parametrize("case,network_up,gateway_up,outcome,frames,held", CHECKS, ids=[c[0] for c in CHECKS])
def test_proxy_checks_through_the_engine_keep_the_tables_equal(make_fake_service, home, request, case,
                                                                network_up, gateway_up, outcome, frames, held):
    rig = ClientEngine(make_fake_service, home, request.node.nodeid, network_up=network_up)
    try:
        rig.start()
        if not gateway_up:
            rig.data.close()
        port = rig.range[2]
        assert check(rig, 5, port, rig.site.url("/check")) == outcome
        # A passing check binds the line again, for good ("checkIp"); a failing one has the
        # engine give the port back.
        assert len(rig.rpc.received()) == frames
        assert rig.tables_equal() == ([port] if held else [])
        [entry] = rig.client.invoke("getCheckIpInfoFirst")
        assert entry["qIp"] == "9.9.9.5"
        assert (entry["qProxyStatus"] == -1) is not held
        if held:
            assert rig.data.seen and rig.data.seen[-1][2] == f"{rig.site.host}:{rig.site.port}"
    finally:
        rig.close()


def test_retrieving_a_line_after_a_failed_check_binds_it_on_the_checked_port(rig):
    rig.start()
    port = rig.range[1]
    rig.data.close()
    assert check(rig, 5, port, rig.site.url("/check")) == ("checkPortSessionStatus", [False, "proxy ip error"])
    assert rig.tables_equal() == []

    # The gateway is back; the line list has one line, which the retrieve takes.
    rig.data = rig.data.reopen()
    rig.add_line(7)
    assert rig.outcome("setPortSessionStatus", "retrievePortSession") == [True, "Bind Success!"]
    assert [f.body["Sn"] for f in rig.rpc.received()] == ["SN-5", "SN-7", "SN-7"]
    assert rig.tables_equal() == [port]
    newest = rig.client.invoke("getCheckIpInfoFirst")[0]
    assert (newest["qIp"], newest["qBindPort"]) == ("9.9.9.7", port)


def test_today_lines_are_bound_again_after_an_engine_restart_without_the_gateway(rig):
    rig.start()
    port = rig.range[3]
    rig.add_line(4)
    rig.rpc.push({"do": "accept", "code": 1})
    assert rig.bind(4, port) == [True, "Bind Success!"]
    assert [(l["qIp"], l["qBindPort"]) for l in rig.client.invoke("getTodayProxyServerInfo")] == [("9.9.9.4", port)]

    # The service's today list is busy here: the client keeps the line it read back from its file
    # instead of taking an answer that does not know the bind yet.
    rig.service.set_default("api", "/api/todayList/getInfo",
                            Reply(200, {"code": 1, "msg": "busy"}, {"Content-Type": "application/json"}))
    rig.stop()
    assert rig.client_ports() == []
    rig.start()
    # The client read its today list back, the engine its sessions file; a loaded machine
    # stretches the client's re-linking after the engine's first status answer.
    assert rig.tables_equal(timeout=40) == [port]
    frames = len(rig.rpc.received())
    assert rig.outcome("setPortSessionStatus", "setAllTodayPortSession") == [True, "Bind Success!"]
    assert len(rig.rpc.received()) == frames, "the engine re-bound a filed session without the gateway"
    assert rig.tables_equal() == [port]


def test_a_today_list_answered_after_the_engine_stopped_leaves_the_file_the_restart_reads(rig):
    # The service answers the today list asked for at the engine's start only once the engine
    # has been stopped, when the lists are empty: merged, it would save an empty today list.
    rig.service.push("api", "/api/todayList/getInfo",
                     Reply(200, {"code": 0, "msg": "", "ret_data": []}, {"Content-Type": "application/json"},
                           delay=10))
    rig.start()
    port = rig.range[2]
    rig.add_line(4)
    rig.rpc.push({"do": "accept", "code": 1})
    assert rig.bind(4, port) == [True, "Bind Success!"]
    rig.stop()
    end = time.monotonic() + 30
    while "answer of another engine run" not in rig.client.stderr and time.monotonic() < end:
        rig.client.wait(500)
    assert "today answer of another engine run, not merged" in rig.client.stderr
    assert [l["ip"] for l in rig.list_file("_todayList.json")] == ["9.9.9.4"]
    # As above, the restart's own today answer is busy: one that does not know the bind would drop
    # the line, first or after the re-linking as the machine's load orders them.
    rig.service.set_default("api", "/api/todayList/getInfo",
                            Reply(200, {"code": 1, "msg": "busy"}, {"Content-Type": "application/json"}))
    rig.start()
    # As above: a loaded machine stretches the re-linking after the first status answer.
    assert rig.tables_equal(timeout=40) == [port]


def test_a_batch_bind_of_the_users_programs_reaches_the_client_by_its_report(rig):
    rig.start()
    start = rig.range[0]
    lines = [{"ip": f"9.8.7.{n}", "country": "US", "city": "Dallas", "isp": "isp", "postal": "75001",
              "continent": "NA", "state": "TX", "server_region": "US", "port": 0,
              "sn": md_encode(f"SN-{n}", MAIN_KEY), "server": md_encode(f"srv{n}", MAIN_KEY)} for n in (1, 2)]
    rig.service.push("resource", "/api/get_line_list",
                     Reply(200, {"code": 0, "msg": "", "data": lines}, {"Content-Type": "application/json"}))
    got = subprocess.run(["curl", "-sS", "--max-time", "30",
                          f"http://127.0.0.1:{rig.client.get('apiPort')}/ip/numerous_bind?num=2&port={start}"],
                         capture_output=True, timeout=40)
    assert got.stdout.count(b"success") == 2, got.stdout + got.stderr
    [notice] = rig.client.wait_signal("s5ApiBindMsgStatus", timeout=20)
    assert notice["args"][1].startswith("The API extracted 2 IPs, 2 IPs successfully")
    today = {l["qIp"]: l for l in rig.client.invoke("getTodayProxyServerInfo")}
    assert {ip: (l["qBindPort"], l["qBindType"]) for ip, l in today.items()} == {
        "9.8.7.1": (start, "API"), "9.8.7.2": (start + 1, "API")}
    assert rig.tables_equal() == [start, start + 1]
    assert sorted((l["ip"], l["bindPort"]) for l in rig.list_file("_todayList.json")) == [
        ("9.8.7.1", start), ("9.8.7.2", start + 1)]
    assert rig.client.get(user="ipNums") == 3
