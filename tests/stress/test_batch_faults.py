"""The web interface and the RPC gateway failing during batch binds: garbage, an empty body, a
closed or reset connection, a slow answer, a line list that never comes, a gateway that closes or
goes silent on the batch authentication. Each batch answers its failure within its bound, the
status route keeps answering meanwhile, the engine's descriptors come back and it keeps running."""
import threading
import time

import pytest

from conftest import MAIN_KEY, Rig, call, descriptors, free_port, report, settle, size, write_service_config
from fakes.text_cipher import md_encode
from fakes.tls import TestCA
from fakes.web import Reply
from fakes.web_interface import LINE_LIST, FakeWebInterface

TEXT = "text/plain; charset=utf-8"
WEB_LIMIT = 60  # the engine's bound on one web call
AUTH_LIMIT = 10  # the engine's bound on one authentication
SLOW = 3  # a slow answer, well inside the web bound


def line(n):
    return {"ip": f"9.8.7.{n}", "country": "US", "city": "New-York", "isp": "isp", "sn": md_encode(f"SN-{n}", MAIN_KEY),
            "server": md_encode(f"srv{n}", MAIN_KEY), "postal": "10001", "continent": "NA", "state": "NY",
            "server_region": "US", "port": 0}


def slow(reply, seconds):
    def handle(request):
        time.sleep(seconds)
        return reply
    return handle


@pytest.fixture
def batch(ip, home, tmp_path):
    ca = TestCA(tmp_path / "ca")
    web = FakeWebInterface(ip, ca.issue(f"web-{ip}", ips=(ip,))).start()
    r = Rig(ip, home, tmp_path)
    host = f"{ip}:{web.port}"
    write_service_config(r.config, api_host=host, resource_host=host, ca_file=str(ca.ca_file))
    r.web = web
    r.start()
    yield r
    r.close()
    web.stop()


def batch_bind(r, port, query=""):
    """(status, content type, text, seconds) of one batch bind of the line(s) the fake gives."""
    started = time.monotonic()
    status, ctype, body = call(r.ip, r.api_port, "GET", f"/ip/numerous_bind?num=1&port={port}{query}",
                               timeout=WEB_LIMIT + 15)
    return status, ctype, body.decode(), time.monotonic() - started


def while_status_serves(r, action):
    """Runs action on a thread and asks the status route meanwhile; gives action's result."""
    out = {}
    t = threading.Thread(target=lambda: out.update(result=action()))
    t.start()
    served = 0
    while t.is_alive() and served < 20:
        assert r.post("/api/get_server_status")[0] == 200
        served += 1
        time.sleep(0.1)
    t.join(WEB_LIMIT + 20)
    assert not t.is_alive(), "the batch never answered"
    return out["result"]


# (name, how the fake answers the line list, the route's text: a failed call reads as an empty answer)
WEB_FAULTS = [
    ("garbage", Reply(200, b"\x00\xff<html>not json"), "invalid JSON in the answer"),
    ("empty", Reply(200, ""), "unexpected end of JSON input"),
    ("close", Reply(cut="close"), "unexpected end of JSON input"),
    ("reset", Reply(cut="reset"), "unexpected end of JSON input"),
    ("error_page", Reply(502, "<html>bad gateway</html>"), "invalid JSON in the answer"),
]


def test_web_interface_faults_during_batches(batch):
    r = batch
    good_port = free_port("0.0.0.0")
    r.web.push(LINE_LIST, r.web.line_list([line(1)]))
    assert batch_bind(r, good_port)[2].count("success") == 1  # web and gateway connections are up: the baseline
    before = descriptors(r.proc.pid)
    slowest, texts = 0.0, {}
    for n in range(size("batch_fault_rounds", 2)):
        for name, reply, text in WEB_FAULTS:
            r.web.push(LINE_LIST, reply)
            status, ctype, body, seconds = while_status_serves(r, lambda: batch_bind(r, free_port("0.0.0.0")))
            assert (status, ctype) == (200, TEXT), (name, status, ctype)
            assert body == text, (name, body)
            assert seconds < WEB_LIMIT + 5, (name, seconds)
            slowest, texts[name] = max(slowest, seconds), body
        # A slow answer inside the bound still binds.
        r.web.route("POST", LINE_LIST, slow(r.web.line_list([line(2)]), SLOW))
        status, ctype, body, seconds = while_status_serves(r, lambda: batch_bind(r, good_port))
        r.web.route("POST", LINE_LIST, r.web._scripted(LINE_LIST))
        assert body.count("success") == 1 and SLOW <= seconds < SLOW + AUTH_LIMIT, (body, seconds)
    # A line list that never comes ends at the web bound (a minute: by hand only).
    for _ in range(size("batch_silent_rounds", 0)):
        r.web.route("POST", LINE_LIST, r.web.hold)
        status, ctype, body, seconds = while_status_serves(r, lambda: batch_bind(r, free_port("0.0.0.0")))
        assert status == 200 and "success" not in body and seconds < WEB_LIMIT + 5, (body, seconds)
        slowest = max(slowest, seconds)
        r.web.route("POST", LINE_LIST, r.web._scripted(LINE_LIST))
    r.web.push(LINE_LIST, r.web.line_list([line(3)]))
    assert batch_bind(r, good_port)[2].count("success") == 1, "batches work again"
    assert r.alive()
    assert settle(lambda: descriptors(r.proc.pid), before, timeout=15) <= before
    report("batch_web_faults", faults=len(texts), slowest_batch_s=round(slowest, 2), descriptors=before, texts=texts)


@pytest.mark.parametrize("fault", [{"do": "close"}, {"do": "silent"}])
def test_gateway_faults_during_batch_authentication(batch, fault):
    r = batch
    port = free_port("0.0.0.0")
    r.web.push(LINE_LIST, r.web.line_list([line(1)]))
    assert batch_bind(r, port)[2].count("success") == 1
    before = descriptors(r.proc.pid)
    slowest = 0.0
    # A silent gateway costs the whole authentication bound a round: one round in CI.
    for n in range(size("batch_gateway_rounds", 2 if fault["do"] == "close" else 1)):
        r.web.push(LINE_LIST, r.web.line_list([line(10 + n)]))
        r.gateway.push(fault)
        seen = len(r.gateway.received("SessionBatchAuth"))
        status, ctype, body, seconds = while_status_serves(r, lambda: batch_bind(r, port, "&t=json"))
        assert (status, ctype) == (200, TEXT), (status, ctype, body)
        retried = len(r.gateway.received("SessionBatchAuth")) > seen + 1
        # A fault the engine retries on a new connection meets the default, which accepts.
        assert retried or "success" not in body, (fault, body)
        assert seconds < AUTH_LIMIT * 2 + 5, (fault, seconds)
        slowest = max(slowest, seconds)
        r.web.push(LINE_LIST, r.web.line_list([line(20 + n)]))
        assert batch_bind(r, port)[2].count("success") == 1, f"batches work again after {fault}"
    assert r.alive()
    assert settle(lambda: descriptors(r.proc.pid), before, timeout=15) <= before
    report("batch_gateway_faults", fault=fault["do"], slowest_batch_s=round(slowest, 2), descriptors=before)
