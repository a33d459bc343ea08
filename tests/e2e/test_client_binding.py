"""The client's binds against the real engine and a fake authentication gateway: after an
accepted bind, a refusal and a gateway that never answers, the client's port table holds exactly
the ports the engine holds sessions on."""
import json
import time

import pytest

from client_support import Harness
from engine_util import MAIN_KEY, post_form
from fakes.text_cipher import md_encode
from test_port_sessions import Bound


@pytest.fixture
def bound(start_engine, home, ip):
    b = Bound(start_engine, home, ip)
    yield b
    b.gateway.close()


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


@pytest.mark.xfail(reason="the engine here is started by the test, not by the client, so the client's "
                          "port table counts the engine's range listeners as another program's and "
                          "finds no free port; this journey needs the engine started through the client",
                   strict=False)
def test_port_table_follows_the_engine_through_accepted_and_refused_binds(bound, client):
    bound.gateway.push({"do": "accept", "code": 1, "ip_num": 7})
    assert bind(client, 1, 0) == [True, "Bind Success!"]
    assert client_ports(client) == engine_ports(bound) == [50000]
    assert client.get(user="ipNums") == 4

    # A line the service refuses holds no port, on either side.
    bound.gateway.push({"do": "refuse", "code": -3})
    assert bind(client, 2, 50001) == [False, "Binding 9.9.9.2:50001 failed, please try again."]
    assert client_ports(client) == engine_ports(bound) == [50000]

    # Refused on the port it held: the engine dropped that session, and the client its entry.
    bound.gateway.push({"do": "refuse", "code": -3})
    assert bind(client, 1, 50000)[0] is False
    assert client_ports(client) == engine_ports(bound) == []
    assert client.get(user="ipNums") == 4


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
