"""Requests that produce no usable answer in time: late, refused with an error status, cut or
reset, or met by a certificate of another CA. Each takes its route's failure path exactly once and
never reaches the answer's handler; a blocking request lets other answers and timers run; a bind
time-out sends its error report."""
import time

import pytest

from client_support import Harness, client  # noqa: F401
from fakes.web import Reply

WHITE_LIST = "/user/get_white_list"
TIMEOUT_TEXT = "get WhiteIPList timeout,Please try again."
SHORT_MS = 1000

CASES = [
    # sender, reply, the sender's wait shortened to SHORT_MS
    ("httpRequestFormdate", Reply(delay=2.0, body={"code": 1, "msg": "late"}), True),
    ("httpRequestFormdateWithTimeout", Reply(delay=2.0, body={"code": 1, "msg": "late"}), True),
    ("syncHttpPost", Reply(delay=2.0, body={"code": 1, "msg": "late"}), True),
    ("httpRequestFormdate", Reply(404, {"code": 1, "msg": "404 body"}), False),
    ("httpRequestFormdate", Reply(500, {"code": 1, "msg": "500 body"}), False),
    ("syncHttpPost", Reply(500, {"code": 1, "msg": "500 body"}), False),
    ("httpRequestFormdate", Reply(cut="close"), False),
    ("httpRequestFormdate", Reply(cut="reset"), False),
    ("syncHttpPost", Reply(cut="close"), False),
    ("syncHttpPost", Reply(cut="reset"), False),
]


def case_id(case):
    sender, reply, _ = case
    return f"{sender}-{reply.cut or (f'late{reply.delay:g}s' if reply.delay else reply.status)}"


def allow_list_statuses(client):
    return [tuple(s["args"]) for s in client.signals("getWhiteIPListStatus")]


@pytest.mark.parametrize("sender,reply,shorten", CASES, ids=map(case_id, CASES))
def test_no_usable_answer_takes_the_failure_path_once(client, fake_service, sender, reply, shorten):
    if shorten:
        for member in ("formTimeoutMs", "syncPostTimeoutMs"):
            client.set(member, SHORT_MS)
    client.set("waitSetPortChan", 1)  # the caller counted the request
    if reply.cut:
        # The network layer sends a request again on a connection cut before any answer: cut them all.
        fake_service.set_default("shop", WHITE_LIST, reply)
    else:
        fake_service.push("shop", WHITE_LIST, reply)
    extra = {"seconds": SHORT_MS // 1000} if sender == "httpRequestFormdateWithTimeout" else {}
    client.send(sender, WHITE_LIST, base="shopDomain", **extra)
    client.wait_signal("getWhiteIPListStatus")
    client.wait(2500)  # a late answer would have come by now
    assert allow_list_statuses(client) == [(False, TIMEOUT_TEXT)]
    assert client.get("waitSetPortChan") == 0
    # The request reached the fake (a refused handshake would fail it too); the network layer
    # sends it again after a cut.
    arrived = fake_service.records("shop", WHITE_LIST)
    assert len(arrived) == 1 or reply.cut and arrived


def test_the_watchdog_keeps_its_ten_seconds(client, fake_service):
    fake_service.push("shop", WHITE_LIST, Reply(delay=10.6, body={"code": 1, "msg": "late"}))
    client.set("waitSetPortChan", 1)
    client.send("httpRequestFormdate", WHITE_LIST, base="shopDomain")
    client.wait(9000)
    assert allow_list_statuses(client) == []
    client.wait_signal("getWhiteIPListStatus", timeout=5)
    client.wait(1500)
    assert allow_list_statuses(client) == [(False, TIMEOUT_TEXT)]
    assert client.get("waitSetPortChan") == 0


def test_a_blocking_post_lets_answers_and_timers_run(client, fake_service):
    # The probe timer aimed at the fake: its post's 404 takes the probe's failure row, which stops it.
    client.set("localApiBase", "https://" + fake_service.hosts["api"])
    fake_service.push("shop", WHITE_LIST, Reply(delay=0.3, body={"code": 1, "msg": "", "ret_data": []}))
    fake_service.push("shop", "/user/update_white_mark", Reply(delay=3.0, body={"code": 1, "msg": "remarked"}))
    client.set("waitSetPortChan", 2)
    client.send("httpRequestFormdate", WHITE_LIST, base="shopDomain")
    client.set("timer4ServicStatue", {"interval": 1000, "active": True})
    later = client.post("get", member="waitSetPortChan", after=1500)
    blocking = client.post("send", sender="syncHttpPost", base="shopDomain", url="/user/update_white_mark",
                           parts=[], tag="203.0.113.1:note")
    client.result(blocking)
    order = [l.get("signal") or l.get("id") for l in client.lines if "scheduled" not in l]
    assert order.index("getWhiteIPListStatus") < order.index(blocking)
    assert order.index(later) < order.index(blocking)
    assert client.result(later) == 1  # the async answer was counted down inside the blocking wait
    probes = fake_service.records("api", "/api/get_server_status")
    remark = fake_service.records("shop", "/user/update_white_mark")[0]
    assert len(probes) == 1 and probes[0].seq > remark.seq
    assert client.get("timer4ServicStatue")["active"] is False
    assert client.signals("remarkWhiteIPListStatus")[0]["args"][0] is True
    assert client.get("waitSetPortChan") == 0


def test_a_certificate_of_another_ca_is_refused(make_fake_service, home):
    fake_service = make_fake_service(untrusted=("shop",))
    client = Harness(home, fake_service.service_json)
    try:
        client.set("waitSetPortChan", 1)
        client.send("syncHttpPost", WHITE_LIST, base="shopDomain")
        assert allow_list_statuses(client) == [(False, TIMEOUT_TEXT)]
        assert fake_service.records("shop") == []
        end = time.monotonic() + 5  # the fake notes the refused handshake on a thread of its own
        while not fake_service.tls_failures("shop") and time.monotonic() < end:
            time.sleep(0.05)
        assert fake_service.tls_failures("shop")
        # The same client trusts the fake's own CA on the other hosts.
        client.send("syncHttpPost", "/api/socks/config", base="webDomain")
        assert len(fake_service.records("api", "/api/socks/config")) == 1
    finally:
        client.stop()


BIND_TIME_OUTS = [
    ("/api/set_port_session", "50001:1:203.0.113.5", "203.0.113.5", "50001", "bind time out with planType:S5"),
    ("/api/set_port_session", "50003:0:203.0.113.7:isUnlimit", "203.0.113.7", "50003",
     "bind time out with planType:S5Unlimit"),
    ("/api/set_port_ISP", "50002:203.0.113.6:US:0", "203.0.113.6", "50002", "bind time out with planType:ISP"),
]


@pytest.mark.parametrize("route,tag,ip,port,message", BIND_TIME_OUTS, ids=["s5", "unlimited", "static"])
def test_a_bind_time_out_reports_to_the_service(client, fake_service, route, tag, ip, port, message):
    client.set(user="userName", value="alice")
    client.set("localOutIp", "198.51.100.20")
    client.set("syncPostTimeoutMs", SHORT_MS)
    # The engine's base, here a host of the fake apart from the API host the report goes to.
    client.set("localApiBase", "https://" + fake_service.hosts["resource"])
    fake_service.push("resource", route, Reply(hold=True))
    client.set("waitSetPortChan", 1)
    client.send("syncHttpPost", route, base="localApiBase", tag=tag, parts=[("port", port)])
    fake_service.release()
    status = client.wait_signal("setPortSessionStatus")
    assert [tuple(s["args"]) for s in status] == [(False, f"Binding {ip}:{port} timeout, please try again.")]
    assert client.get("waitSetPortChan") == 0
    upload = fake_service.wait_for("api", "/api/errorupload")[0]
    fields = [(p.name, p.text) for p in upload.parts()]
    assert [name for name, _ in fields] == ["username", "ip", "authsession", "bindport", "message", "sessionid",
                                            "returncode", "authdate", "bindtype", "checkip", "lang"]
    values = dict(fields)
    assert fake_service.decipher(values["username"]) == "alice"
    assert fake_service.decipher(values["ip"]) == ip
    assert fake_service.decipher(values["authsession"]) == ""
    assert (values["bindport"], values["returncode"], values["bindtype"]) == (port, "99", "0")
    assert values["message"] == message
    assert values["sessionid"] == client.get("uuid") and values["checkip"] == "198.51.100.20"
    assert abs(int(values["authdate"]) - time.time()) < 30
    assert upload.header("Authorization") is not None  # an upload goes to the fake_service, with the account
