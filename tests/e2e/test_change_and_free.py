"""Changing and checking a port's line, binding static IPs and freeing ports, against the real
engine and the fake authentication gateway: what each answer says, what stays in the session table
and what the user-info file holds afterwards."""
import base64
import hashlib
import hmac
import json
import re
import time

import pytest

from fakes.text_cipher import md_encode
from test_port_sessions import FILE_KEY, JSON_TYPE, MAIN_KEY, PLAN_KEY_KEY, RESULT_KEYS, Bound, line

TOKEN_KEY = b"Orv7key"  # service.json's token_key


def claims_of(token: str) -> dict:
    """The claims of an HS256 token, after checking its header and signature."""
    header, claims, signature = token.split(".")
    unpad = lambda t: base64.urlsafe_b64decode(t + "=" * (-len(t) % 4))  # noqa: E731
    assert unpad(header) == b'{"alg":"HS256","typ":"JWT"}'
    assert unpad(signature) == hmac.new(TOKEN_KEY, f"{header}.{claims}".encode(), hashlib.sha256).digest()
    body = json.loads(unpad(claims))
    assert all(isinstance(v, str) for v in body.values()), body
    return body


def plain(code, msg):
    return (200, JSON_TYPE, json.dumps({"code": code, "data": {}, "msg": msg}, separators=(",", ":")).encode())


@pytest.fixture
def bound(start_engine, home, ip):
    b = Bound(start_engine, home, ip)
    yield b
    b.gateway.close()


def change_info(sn, session_id, client_ip):
    return "_".join((md_encode(sn, MAIN_KEY), session_id, client_ip))


def test_change_moves_the_port_to_the_new_line(bound):
    bound.bind(line(1, port="50001"))
    bound.bind(line(2, port="50002"))
    before = int(time.time())
    answer = bound.bind(line(2, port="50001", change_info=change_info("SN-9", "sess-9", "9.9.9.9")),
                        path="/api/change_port_session")
    assert answer["code"] == 0 and answer["msg"] == "OK"
    assert list(answer["data"]) == RESULT_KEYS
    frame = bound.gateway.received()[-1]
    assert frame.address == (bound.ip, 6100) and frame.method == "SessionAuth"
    token = frame.body["ChangeKey"]
    # The token names the line the port held (its session, not the change info) and lives 120 s.
    claims = claims_of(token)
    assert list(claims) == ["sn", "ip", "session_id", "expr_time"]
    assert claims["sn"] == "SN-1" and claims["ip"] == "9.9.9.1" and claims["session_id"] == "sess-1"
    assert before + 120 <= int(claims["expr_time"]) <= int(time.time()) + 120
    d = answer["data"]
    assert (d["bind_port"], d["return_code"], d["bind_status"], d["sessionid"]) == (50001, 1, "success", "sess-2")
    assert d["authsession"] == f"alice-US-Dallas-SN-2-srv2-sess-2-21600-Texas-9.9.9.2-0--{token}-AUTH"
    # One port per line: 50002 gave its line up to 50001.
    sessions = bound.sessions()
    assert sorted(sessions) == [50001] and sessions[50001]["sn"] == "SN-2"
    assert sessions[50001]["change_key"] == token
    assert bound.filed() == sessions


def test_change_of_an_empty_port_takes_the_old_line_from_the_change_info(bound):
    answer = bound.bind(line(3, port="50003", change_info=change_info("SN-7", "sess-7", "9.9.9.7")),
                        path="/api/change_port_session")
    assert answer["data"]["return_code"] == 1
    claims = claims_of(bound.gateway.received()[0].body["ChangeKey"])
    assert (claims["sn"], claims["ip"], claims["session_id"]) == ("SN-7", "9.9.9.7", "sess-7")
    assert sorted(bound.filed()) == [50003]


def test_change_refusals(bound):
    bound.bind(line(1, port="50001"))
    filed = bound.filed()
    cases = [
        # (form overrides, answer): none of them reaches the gateway or touches the table.
        ({"port": "50002"}, plain(-101, "not support change ip,port:50002")),
        ({"port": "50002", "change_info": ""}, plain(-101, "not support change ip,port:50002")),
        ({"port": "50002", "change_info": "a_b"}, plain(-111, "not support change ip,port:50002")),
        ({"port": "50002", "change_info": "a_b_c_d"}, plain(-111, "not support change ip,port:50002")),
        ({"port": "65536"}, plain(-1, "__PARAMETER_ERROR")),
        ({"area": "US-Dallas"}, plain(-1, "ILLEGAL_PARAMETER2")),
    ]
    for overrides, expected in cases:
        assert bound.post("/api/change_port_session", line(2, **overrides)) == expected, overrides
    assert len(bound.gateway.received()) == 1
    assert sorted(bound.sessions()) == [50001]

    # A refused new line costs the port its old line too; the file keeps it until the next rewrite.
    bound.gateway.push({"do": "refuse", "code": -3})
    assert bound.post("/api/change_port_session", line(2, port="50001")) == plain(-103, "change ip fail,ip:9.9.9.1")
    assert bound.sessions() == {}
    assert bound.filed() == filed


def test_check_files_an_accepted_line_and_drops_a_refused_one(bound):
    before = int(time.time())
    answer = bound.bind(line(5, port="50005"), path="/api/check_port_session")
    assert answer["code"] == 0 and list(answer["data"]) == RESULT_KEYS
    token = bound.gateway.received()[0].body["ChangeKey"]
    claims = claims_of(token)
    assert list(claims) == ["check_proxy", "expr_time"]
    assert before <= int(claims["check_proxy"]) == int(claims["expr_time"]) - 120 <= int(time.time())
    assert answer["data"]["authsession"].endswith(f"-9.9.9.5-0--{token}-AUTH")
    assert sorted(bound.filed()) == [50005]

    # Checking another line on the same port: refused, the port ends without a session and the
    # file is left as the accepted check wrote it.
    bound.gateway.push({"do": "refuse", "code": -2})
    assert bound.post("/api/check_port_session", line(6, port="50005")) == plain(-103, "check ip fail,ip:9.9.9.6")
    assert bound.sessions() == {}
    assert sorted(bound.filed()) == [50005]
    assert bound.post("/api/check_port_session", line(6, sn="")) == plain(-1, "__PARAMETER_ERROR")


def test_without_a_token_key_change_and_check_refuse_before_the_gateway(start_engine, home, ip, service_config):
    b = Bound(start_engine, home, ip, config=service_config(token_key=""))
    try:
        assert b.post("/api/change_port_session", line(1, change_info=change_info("SN-4", "s", "9.9.9.4"))) == \
            plain(-102, "change ip fail,ip:9.9.9.4")
        assert b.post("/api/check_port_session", line(2)) == plain(-102, "check ip fail,ip:9.9.9.2")
        assert b.gateway.received() == []
        assert b.sessions() == {}
    finally:
        b.gateway.close()


def static_ip(**overrides):
    form = {
        "username": md_encode("alice", MAIN_KEY),
        "password": md_encode("pw", MAIN_KEY),
        "ip": "198.51.100.7",
        "port": "50010",
        "ipTime": "2592000",
        "expire_time": "1800000000",
        "lang": "en",
    }
    form.update(overrides)
    return {k: v for k, v in form.items() if v is not None}


STATIC_CHECKS = [
    ({"username": None}, "__PARAMETER_ERROR"),
    ({"password": ""}, "__PARAMETER_ERROR"),
    ({"ip": ""}, "__PARAMETER_ERROR"),
    ({"port": None}, "__PARAMETER_ERROR"),
    ({"ipTime": ""}, "__PARAMETER_ERROR"),
    # The IP is dialled itself: a name, a short form or an IPv6 address is no static IP.
    ({"ip": "static.example"}, "__PARAMETER_ERROR"),
    ({"ip": "198.51.100"}, "__PARAMETER_ERROR"),
    ({"ip": "::1"}, "__PARAMETER_ERROR"),
    ({"ip": "198.51.100.7:2000"}, "__PARAMETER_ERROR"),
    ({"ip": "static.example", "username": "bm90"}, "__PARAMETER_ERROR"),
    ({"username": "bm90"}, "ILLEGAL_PARAMETER_USER"),
    ({"username": "bm90", "password": "bm90"}, "ILLEGAL_PARAMETER_USER"),
    ({"password": md_encode("", MAIN_KEY)}, "ILLEGAL_PARAMETER_PASSWORD"),
    ({"port": "0"}, "ILLEGAL_PARAMETER_PORT"),
    ({"port": "x"}, "ILLEGAL_PARAMETER_PORT"),
    ({"port": "-5"}, "ILLEGAL_PARAMETER_PORT"),
    ({"port": "65536"}, "ILLEGAL_PARAMETER_PORT"),
]


def test_static_ip_form_checks(bound):
    for overrides, message in STATIC_CHECKS:
        assert bound.post("/api/set_port_ISP", static_ip(**overrides)) == plain(-1, message), overrides
    assert bound.sessions() == {}


def test_static_ip_is_filed_without_authentication_and_replaces_an_older_binding(bound):
    bound.bind(line(1, port="50001"))
    bound.bind(line(2, port="50011"))
    answer = bound.bind(static_ip(port="50010"), path="/api/set_port_ISP")
    assert answer == {"code": 0, "data": {"bind_port": 50010, "Server": "198.51.100.7", "IpTime": "2592000",
                                          "ExpiredTime": 1800000000}, "msg": "OK"}
    assert list(answer["data"]) == ["bind_port", "Server", "IpTime", "ExpiredTime"]
    s = bound.sessions()[50010]
    assert (s["server"], s["client_ip"], s["ip_time"], s["expired_time"], s["bind_type"], s["return_code"],
            s["is_limit"], s["sn"], s["session_id"]) == (
        "198.51.100.7", "198.51.100.7", "2592000", 1800000000, 2, 1, False, "", "")

    # The same IP bound again moves it, and takes over whatever the target port held.
    bound.bind(static_ip(port="50011", ipTime="60", expire_time="soon"), path="/api/set_port_ISP")
    sessions = bound.sessions()
    assert sorted(sessions) == [50001, 50011]
    assert (sessions[50011]["server"], sessions[50011]["ip_time"], sessions[50011]["expired_time"]) == (
        "198.51.100.7", "60", 0)
    assert bound.filed() == sessions
    assert len(bound.gateway.received()) == 2, "only the two line binds were authenticated"


def fill(b):
    """A standard line on 50001, an unlimited-plan line on 50002 and a static IP on 50003."""
    b.bind(line(1, port="50001"))
    b.bind(line(2, port="50002", open_port=md_encode("50002", MAIN_KEY), unlimit_server="unl.test",
                plan_type_key=md_encode("9.9.9.2", PLAN_KEY_KEY)))
    b.bind(static_ip(port="50003"), path="/api/set_port_ISP")
    assert {50001, 50002, 50003} <= set(b.sessions())


def test_del_port_session_frees_listed_ports_only(start_engine, home, ip):
    # A session on port 0 (restored from the file) shows that no item is ever read as port 0.
    folder = home / "Documents" / "ORV_Config"
    folder.mkdir(parents=True)
    (folder / "alice.proxy").write_text(md_encode(json.dumps([{"port": 0, "sn": "SN-0"}]), FILE_KEY))
    b = Bound(start_engine, home, ip)
    try:
        fill(b)
        assert b.post("/api/del_port_session", {"port": "50002"}) == plain(0, "OK")
        assert sorted(b.sessions()) == [0, 50001, 50003]
        fill(b)
        # Unknown ports and items that are no port are skipped; 115538 would wrap to 50002.
        assert b.post("/api/del_port_session", {"port": "50001,abc,115538,50003,50009"}) == plain(0, "OK")
        assert sorted(b.sessions()) == [0, 50002]
        assert sorted(b.filed()) == [0, 50002]
        for field in ({}, {"port": ""}, {"port": "abc"}, {"port": "0,65536"}):
            assert b.post("/api/del_port_session", field) == plain(-1, "__PARAMETER_ERROR"), field
        assert sorted(b.sessions()) == [0, 50002]
    finally:
        b.gateway.close()


FREED = [
    # (islimit, ports left, log label of each freed port)
    ("s5", [50002], "delete s5 "),
    ("unlimit", [50001, 50003], "delete unlimit "),
    (None, [], "delete all "),
    ("", [], "delete all "),
    ("S5", [50001, 50002, 50003], None),
]


def test_freed_proxy_port_by_plan(start_engine, home, ip):
    b = Bound(start_engine, home, ip)
    try:
        for islimit, left, _ in FREED:
            fill(b)
            fields = {} if islimit is None else {"islimit": islimit}
            assert b.post("/api/freed_proxy_port", fields) == plain(0, "OK"), islimit
            assert sorted(b.sessions()) == left, islimit
            assert sorted(b.filed()) == left, islimit
        err = b.engine.stop()[1].decode()
        # One line per freed session, in port order, and none for an unknown plan.
        expected = [f"{label}{port}" for _, left, label in FREED for port in (50001, 50002, 50003)
                    if port not in left]
        assert re.findall(r": (delete \w+ \d+)$", err, re.M) == expected
    finally:
        b.gateway.close()


def test_change_and_static_ip_keep_secrets_out_of_the_output(start_engine, home, ip):
    b = Bound(start_engine, home, ip, password="Pass-5ecret-77")
    try:
        b.bind(line(1, port="50001", change_info=change_info("SN-8", "sess-7c6b5a", "9.9.9.8")),
               path="/api/change_port_session")
        b.bind(line(2, port="50002", session_id="sess-4d3e2f"), path="/api/check_port_session")
        b.bind(static_ip(password=md_encode("Static-Pw-31", MAIN_KEY)), path="/api/set_port_ISP")
        tokens = [f.body["ChangeKey"].encode() for f in b.gateway.received()]
        out, err = b.engine.stop()
        assert b"Change_port_session\n" in out
        assert b"Sn:SN-8 ClientIp:9.9.9.8" in err
        for secret in tokens + [b"Pass-5ecret-77", b"Static-Pw-31", b"sess-7c6b5a", b"sess-4d3e2f", TOKEN_KEY]:
            assert secret not in out and secret not in err, secret
    finally:
        b.gateway.close()
