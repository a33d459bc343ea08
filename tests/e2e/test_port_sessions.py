"""Port sessions against the real engine and a fake authentication gateway: the binding form's
checks, accepted and refused binds, re-binds, the gateway chosen for each plan, the RPC client's
retries and deadline, and the user-info file across kills and restarts."""
import json
import os
import stat
import struct
import threading
import time

import pytest

from engine_util import FILE_KEY, JSON_TYPE, MAIN_KEY, PLAN_KEY_KEY, bind_form, call, engine_options, post_form
from fakes.rpc_gateway import FakeGateway
from fakes.text_cipher import md_decode, md_encode

AUTH_SESSION_KEYS = [
    "Port", "Sn", "ClientIp", "Server", "Country", "ServerRegion", "State", "City", "SessionId", "IpTime", "Type",
    "FlowLimit", "ExpiredTime", "BindType", "PlanTypeKey", "UnlimitServer", "BindStatus", "BindMessage",
    "ReturnSession", "ReturnCode", "AuthDate", "IsLimit", "IpNum", "ChangeKey", "Account", "Password"]
SESSION_JSON_KEYS = [
    "port", "sn", "client_ip", "server", "country", "server_region", "state", "city", "session_id", "ip_time", "type",
    "flow_limit", "expired_time", "bind_type", "plan_type_key", "unlimit_server", "bind_status", "bind_message",
    "return_session", "return_code", "auth_date", "is_limit", "ip_num", "change_key"]
RESULT_KEYS = ["ip_num", "user_rem_ip_num", "bind_port", "forward_ip", "bind_status", "bind_message", "return_code",
               "authsession", "bindtype", "sessionid"]


def line(n=1, **overrides):
    """The binding form of line n, as the client sends it."""
    return bind_form(f"SN-{n}", f"srv{n}", f"9.9.9.{n}", "50001", f"sess-{n}", **overrides)


class Bound:
    """One engine in debug mode, every gateway at the fake on the test's own address."""

    def __init__(self, start_engine, home, ip, gateway_ports=(6100, 6104), user="alice", **engine_kw):
        self.ip, self.home, self.user = ip, home, user
        self.gateway = FakeGateway([(ip, p) for p in gateway_ports])
        self.options = engine_options(debug_ip=ip, debug_port=6000, user=user)
        self.start_engine = start_engine
        self.engine = None
        self.start(**engine_kw)

    def start(self, **kw):
        self.engine = self.start_engine(self.options, **kw)
        self.engine.wait_serving(self.ip)
        return self.engine

    def post(self, path, fields=None):
        return post_form(self.ip, self.options["api_port"], path, fields or {})

    def bind(self, form, path="/api/set_port_session"):
        """Gives the deciphered answer of a successful bind, or the plain failure answer."""
        status, ctype, body = self.post(path, form)
        assert (status, ctype) == (200, JSON_TYPE)
        if body.startswith(b"{"):
            return json.loads(body)
        return json.loads(md_decode(body, MAIN_KEY))

    def sessions(self):
        data = json.loads(self.post("/api/get_proxy_port")[2])["data"]
        return {s["port"]: s for s in data or []}

    def file(self):
        return self.home / "Documents" / "ORV_Config" / f"{self.user}.proxy"

    def filed(self):
        return {s["port"]: s for s in json.loads(md_decode(self.file().read_text(), FILE_KEY))}


@pytest.fixture
def bound(start_engine, home, ip):
    b = Bound(start_engine, home, ip)
    yield b
    b.gateway.close()


FORM_CHECKS = [
    # (form overrides, message): each row fails exactly one check, or two to show their order.
    ({"sn": None}, "__PARAMETER_ERROR"),
    ({"server": ""}, "__PARAMETER_ERROR"),
    ({"user_session": ""}, "__PARAMETER_ERROR"),
    ({"port": "0"}, "__PARAMETER_ERROR"),
    ({"port": "5000x"}, "__PARAMETER_ERROR"),
    ({"port": "65536"}, "__PARAMETER_ERROR"),
    ({"port": "4294967297"}, "__PARAMETER_ERROR"),
    ({"area": "US"}, "__PARAMETER_ERROR"),
    ({"session_id": ""}, "__PARAMETER_ERROR"),
    ({"area": "US-Dallas"}, "ILLEGAL_PARAMETER2"),
    ({"area": "US-Dallas", "user_session": "bm90IGEgY2lwaGVy"}, "ILLEGAL_PARAMETER2"),
    ({"user_session": "bm90IGEgY2lwaGVy"}, "ILLEGAL_PARAMETER"),
    ({"sn": "bm90", "server": "bm90"}, "ILLEGAL_PARAMETER3"),
    ({"server": md_encode("", MAIN_KEY)}, "ILLEGAL_PARAMETER4"),
    ({"area": "US-Dallas-"}, "ILLEGAL_PARAMETER5"),
    ({"open_port": md_encode("0", MAIN_KEY)}, "ILLEGAL_PARAMETER"),
    ({"open_port": md_encode("70000", MAIN_KEY)}, "ILLEGAL_PARAMETER"),
    ({"open_port": "garbage"}, "ILLEGAL_PARAMETER"),
]


def test_form_checks_answer_the_first_failure_and_reach_no_gateway(bound):
    for overrides, message in FORM_CHECKS:
        for path in ("/api/set_port_session", "/api/set_port_session_todaylist"):
            form = line(**overrides)
            if path.endswith("todaylist") and "open_port" not in form:
                form["open_port"] = md_encode("50001", MAIN_KEY)
            got = bound.post(path, form)
            assert got == (200, JSON_TYPE, b'{"code":-1,"data":{},"msg":"%s"}' % message.encode()), (path, overrides)
    # The today-list re-bind without open_port ends with an empty body.
    assert bound.post("/api/set_port_session_todaylist", line()) == (200, None, b"")
    assert bound.gateway.received() == []
    assert bound.sessions() == {}


def test_accepted_bind_sends_the_exact_request_and_is_filed(bound):
    bound.gateway.push({"do": "accept", "code": 1, "ip_num": 7})
    answer = bound.bind(line(1, port="50001"))
    assert answer["code"] == 0 and answer["msg"] == "OK"
    assert list(answer["data"]) == RESULT_KEYS
    assert answer["data"] == {
        "ip_num": 7, "user_rem_ip_num": 0, "bind_port": 50001, "forward_ip": "", "bind_status": "success",
        "bind_message": "success", "return_code": 1,
        "authsession": "alice-US-Dallas-SN-1-srv1-sess-1-21600-Texas-9.9.9.1-0--AUTH", "bindtype": 0,
        "sessionid": "sess-1"}

    [frame] = bound.gateway.received()
    assert frame.address == (bound.ip, 6100)
    assert frame.raw[:12] == bytes.fromhex("080000300000000000000000")
    assert frame.raw[16:16 + 4 + 10 + 4 + 11 + 4] == b"\x00\x00\x00\x0aFeeManager\x00\x00\x00\x0bSessionAuth\x00\x00\x00\x00"
    assert struct.unpack(">I", frame.raw[12:16])[0] == len(frame.raw) - 16
    assert frame.payload[:3] == bytes.fromhex("de001a")
    assert frame.payload[3:11] == b"\xa4Port\xcd\xc3\x51"
    assert b"\xa4Type\xd3\x00\x00\x00\x00\x00\x00\x00\x03" in frame.payload
    body = frame.body
    assert list(body) == AUTH_SESSION_KEYS
    assert (body["Sn"], body["Server"], body["Account"], body["Password"]) == ("SN-1", "srv1", "alice", "pw")
    assert (body["ReturnCode"], body["IsLimit"], body["ExpiredTime"]) == (0, False, 1700000000)

    # A second call on the same connection takes the next sequence number.
    bound.bind(line(2, port="50002"))
    second = bound.gateway.received()[1]
    assert second.seq == 1 and second.connection == frame.connection

    sessions = bound.sessions()
    assert sorted(sessions) == [50001, 50002]
    assert list(sessions[50001]) == SESSION_JSON_KEYS
    assert sessions[50001]["sn"] == "SN-1" and sessions[50001]["return_code"] == 1
    listing = json.loads(bound.post("/api/checkApiPort")[2])["data"]
    assert sorted(listing, key=lambda e: e["port"])[0] == {
        "port": 50001, "ip": "9.9.9.1", "status": "success", "msg": "success",
        "authsession": answer["data"]["authsession"], "returncode": 1, "sessionid": "sess-1", "bindtype": 0}

    assert bound.filed() == sessions
    assert stat.S_IMODE(os.stat(bound.file()).st_mode) == 0o600
    assert stat.S_IMODE(os.stat(bound.file().parent).st_mode) == 0o700
    assert not [p for p in bound.file().parent.iterdir() if p != bound.file()], "no temporary file is left"


def test_refused_bind_drops_the_port_and_the_line(bound):
    bound.bind(line(1, port="50001"))
    bound.bind(line(2, port="50002"))
    bound.gateway.push({"do": "refuse", "code": -3})
    answer = bound.bind(line(2, port="50001"))
    assert answer["code"] == 0
    d = answer["data"]
    assert (d["return_code"], d["bind_status"], d["bind_message"]) == (-3, "no S5 ip to use", "no S5 ip to use")
    # Port 50001 lost its old line, line 2 lost port 50002, and the refused session is not kept.
    assert bound.sessions() == {}
    assert bound.filed() == {}
    assert md_decode(bound.file().read_text(), FILE_KEY) == b"[]"


def test_a_line_moves_to_its_new_port(bound):
    bound.bind(line(1, port="50001"))
    bound.bind(line(3, port="50003"))
    bound.bind(line(1, port="50002"))
    assert sorted(bound.sessions()) == [50002, 50003]
    assert sorted(bound.filed()) == [50002, 50003]


def test_rebinds_are_filed_without_authentication(bound):
    forward = f"{bound.ip}:6000"  # in debug mode every regional gateway is the test address
    a = bound.bind(line(1, port="50001", open_port=md_encode("50005", MAIN_KEY)))
    assert a["data"] == {"ip_num": 0, "user_rem_ip_num": 0, "bind_port": 50001, "forward_ip": forward,
                         "bind_status": "success", "bind_message": "success", "return_code": 1, "authsession": "",
                         "bindtype": 0, "sessionid": "sess-1"}
    # A plan key of the standard kind gives no forward address at all.
    b = bound.bind(line(2, port="50002", open_port=md_encode("50006", MAIN_KEY), plan_type_key="c3RhbmRhcmQ="))
    assert "forward_ip" not in b["data"]
    # The unlimited plan's key is the exit IP enciphered with the plan-key key.
    c = bound.bind(line(3, port="50003", open_port=md_encode("50007", MAIN_KEY), unlimit_server="unl.test",
                        plan_type_key=md_encode("9.9.9.3", PLAN_KEY_KEY)))
    assert c["data"]["forward_ip"] == "unl.test:6002"
    # The unlimited mark reaches the file only with the next rewrite.
    assert bound.sessions()[50007]["is_limit"] is True
    assert bound.filed()[50007]["is_limit"] is False

    t = bound.bind(line(4, port="50004", open_port=md_encode("50008", MAIN_KEY), plan_type_key="x"),
                   path="/api/set_port_session_todaylist")
    d = t["data"]
    assert list(d) == RESULT_KEYS
    assert (d["bind_port"], d["forward_ip"], d["bind_status"], d["return_code"], d["bindtype"]) == (
        50004, forward, "", 1, 0)
    assert d["sessionid"]["port"] == 50008 and d["sessionid"]["is_limit"] is True
    assert list(d["sessionid"]) == SESSION_JSON_KEYS

    assert bound.gateway.received() == []
    sessions = bound.sessions()
    assert sorted(sessions) == [50005, 50006, 50007, 50008]
    assert all(s["return_code"] == 1 for s in sessions.values())
    assert sessions[50007]["is_limit"] is True
    filed = bound.filed()
    assert sorted(filed) == [50005, 50006, 50007, 50008]
    assert filed[50007]["is_limit"] is True and filed[50008]["is_limit"] is False


def loopbacks(ip, n):
    a, b, c, d = (int(x) for x in ip.split("."))
    return [f"{a}.{b}.{c}.{(d + i) % 250 + 1}" for i in range(n)]


def test_each_plan_goes_to_its_gateway_and_port(start_engine, service_config, ip):
    default, de, us, sg, unl = loopbacks(ip, 5)
    fakes = FakeGateway([(h, p) for h in (default, de, us, sg) for p in (6100, 6104)] + [(unl, 6102)])
    try:
        config = service_config(gateway_default=default, gateway_de=de, gateway_us=us, gateway_sg=sg)
        options = engine_options()
        start_engine(options, config=config).wait_serving(ip)
        flow = lambda client_ip: md_encode("orvflow", client_ip)  # noqa: E731
        rows = [
            # (form overrides, RPC address, forward address)
            ({"region": "US"}, (us, 6100), ""),
            ({"region": "DE"}, (de, 6100), ""),
            ({"region": "SG"}, (sg, 6100), ""),
            ({"region": "HK"}, (default, 6100), ""),
            ({"region": "JP"}, (default, 6100), ""),
            ({"region": "HK", "plan_type_key": flow("9.9.9.1")}, (sg, 6104), f"{sg}:6004"),
            ({"region": "US", "plan_type_key": flow("9.9.9.1")}, (us, 6104), f"{us}:6004"),
            ({"region": "FR", "plan_type_key": flow("9.9.9.1")}, (default, 6104), f"{default}:6000"),
            ({"region": "US", "plan_type_key": flow("1.1.1.1")}, (us, 6100), ""),
            ({"region": "US", "plan_type_key": md_encode("9.9.9.1", PLAN_KEY_KEY), "unlimit_server": unl},
             (unl, 6102), f"{unl}:6002"),
        ]
        for n, (overrides, address, forward) in enumerate(rows):
            status, ctype, body = post_form(ip, options["api_port"], "/api/set_port_session",
                                            line(n + 1, client_ip="9.9.9.1", port=str(50001 + n), **overrides))
            answer = json.loads(md_decode(body, MAIN_KEY))
            assert answer["data"]["forward_ip"] == forward, overrides
            assert answer["data"]["return_code"] == 1, overrides
            assert fakes.received()[-1].address == address, overrides
            assert fakes.received()[-1].body["ServerRegion"] == overrides["region"]
        assert len(fakes.received()) == len(rows)
        # The unlimited session is marked in the table.
        data = json.loads(post_form(ip, options["api_port"], "/api/get_proxy_port", {})[2])["data"]
        assert [s["is_limit"] for s in data] == [False] * (len(rows) - 1) + [True]
    finally:
        fakes.close()


GATEWAY_FAILURES = [
    # (script, frames the gateway receives, return code, bind status, bind message)
    ([{"do": "close"}] * 4, 4, 0, "auth error", "unexpected EOF"),
    ([{"do": "close"}] * 3 + [{"do": "accept"}], 4, 1, "success", "success"),
    ([{"do": "bad_magic"}, {"do": "accept"}], 2, 1, "success", "success"),
    ([{"do": "error", "text": "account frozen"}], 1, 0, "auth error", "account frozen"),
    ([{"do": "raw", "payload": b"\xc1"}], 1, 0, "auth error", None),
    ([{"do": "gzip", "code": -4}], 1, -4, "auth-password error", "auth-password error"),
    ([{"do": "raw", "payload": b"\x82\xa4code\x01\xa2Ip\x02"}], 1, 0, "auth resquest err", "auth resquest err"),
]


@pytest.mark.parametrize("script,frames,code,status,message", GATEWAY_FAILURES)
def test_gateway_answers_and_the_retry_rule(bound, script, frames, code, status, message):
    bound.gateway.push(*script)
    d = bound.bind(line(1))["data"]
    assert (d["return_code"], d["bind_status"]) == (code, status)
    if message is not None:
        assert d["bind_message"] == message
    else:
        assert d["bind_message"].startswith("msgpack")
    time.sleep(0.2)
    assert len(bound.gateway.received()) == frames
    assert (50001 in bound.sessions()) == (code == 1)


def test_silent_gateway_runs_into_the_deadline_while_the_status_route_answers(bound):
    bound.gateway.push({"do": "silent"})
    result = {}

    def slow_bind():
        started = time.monotonic()
        result["answer"] = bound.bind(line(1))
        result["seconds"] = time.monotonic() - started

    t = threading.Thread(target=slow_bind)
    t.start()
    bound.gateway.wait_frames(1)
    # While the bind holds the session table, the status route and a gateway-free route answer.
    for _ in range(3):
        assert bound.post("/api/get_server_status")[0] == 200
        assert "answer" not in result
    t.join(20)
    d = result["answer"]["data"]
    assert (d["return_code"], d["bind_status"], d["bind_message"]) == (0, "auth error", "context deadline exceeded")
    assert 9 <= result["seconds"] < 14, "the deadline ends the call well before the client's 15 s"
    assert len(bound.gateway.received()) == 1, "a deadline is not retried"
    # A late answer on the same connection is dropped and the next call works.
    assert bound.bind(line(2))["data"]["return_code"] == 1


def test_binds_wait_for_each_other_not_for_the_thread(bound):
    bound.gateway.push({"do": "delay", "seconds": 1.5}, {"do": "accept"})
    answers = []
    threads = [threading.Thread(target=lambda n=n: answers.append(bound.bind(line(n, port=str(50000 + n)))))
               for n in (1, 2)]
    threads[0].start()
    bound.gateway.wait_frames(1)
    threads[1].start()
    # The second bind waits behind the first: only one request has reached the gateway.
    time.sleep(0.5)
    assert len(bound.gateway.received()) == 1
    assert bound.post("/api/get_server_status")[0] == 200
    for t in threads:
        t.join(15)
    assert sorted(a["data"]["return_code"] for a in answers) == [1, 1]
    assert len(bound.gateway.received()) == 2


def test_kill_during_binds_then_restart_restores_exactly_the_accepted(start_engine, home, ip):
    b = Bound(start_engine, home, ip)
    try:
        b.bind(line(1, port="50001"))
        b.gateway.push({"do": "refuse", "code": -2})
        b.bind(line(2, port="50002"))
        b.bind(line(3, port="50003"))
        accepted = b.sessions()
        assert sorted(accepted) == [50001, 50003]
        for round_ in range(4):
            stop = threading.Event()

            def hammer():
                n = 10
                while not stop.is_set():
                    try:
                        b.bind(line(n, port=str(50010 + n % 5)))
                    except Exception:  # the engine is killed under our feet
                        return
                    n += 1

            b.gateway.default = {"do": "refuse", "code": -3}
            t = threading.Thread(target=hammer)
            t.start()
            time.sleep(0.3 + 0.1 * round_)
            b.engine.proc.kill()
            b.engine.proc.wait()
            stop.set()
            t.join(15)
            # The file is always whole: the last complete write.
            assert b.filed() == accepted
            b.start()
            assert b.sessions() == {p: dict(s, return_code=1) for p, s in accepted.items()}
    finally:
        b.gateway.close()


def test_start_and_the_start_route_restore_the_file(start_engine, home, ip):
    folder = home / "Documents" / "ORV_Config"
    folder.mkdir(parents=True)

    def session(port, **kw):
        s = dict.fromkeys(SESSION_JSON_KEYS, "")
        s.update({k: 0 for k in ("port", "type", "flow_limit", "expired_time", "bind_type", "return_code",
                                 "auth_date", "ip_num")}, is_limit=False)
        s.update(port=port, sn=f"SN-{port}", **kw)
        return s

    def write(sessions):
        (folder / "alice.proxy").write_text(md_encode(json.dumps(sessions), FILE_KEY))

    # Sessions of another return code come back accepted; the later of two on one port wins.
    write([session(50001, return_code=-3), session(50002, city="A"), session(50002, city="B")])
    b = Bound(start_engine, home, ip)
    try:
        restored = b.sessions()
        assert sorted(restored) == [50001, 50002]
        assert restored[50001]["return_code"] == 1 and restored[50002]["city"] == "B"
        write([session(50003)])
        assert b.post("/api/start")[2] == b'{"code":0,"data":"start ..","msg":"OK"}'
        assert sorted(b.sessions()) == [50001, 50002, 50003]
        # A file that does not decode restores nothing and changes nothing.
        (folder / "alice.proxy").write_text("not a cipher text")
        b.post("/api/start")
        assert sorted(b.sessions()) == [50001, 50002, 50003]
    finally:
        b.gateway.close()


@pytest.mark.parametrize("user", ["../evil", "a/b", "..", "."])
def test_an_account_name_that_is_no_file_name_writes_no_file(start_engine, home, ip, user):
    b = Bound(start_engine, home, ip, user=user)
    try:
        assert b.bind(line(1))["data"]["return_code"] == 1
        assert sorted(b.sessions()) == [50001]
        written = [p for p in home.parent.rglob("*.proxy*")]
        assert written == [], written
        out, err = b.engine.stop()
        assert b"cannot name the user-info file" in err
    finally:
        b.gateway.close()


def test_checked_bind_carries_a_signed_change_key(bound):
    import base64
    import hashlib
    import hmac

    before = int(time.time())
    d = bound.bind(line(1, checked="1"))["data"]
    assert d["return_code"] == 1
    token = bound.gateway.received()[0].body["ChangeKey"]
    header, claims, signature = token.split(".")
    pad = lambda t: t + "=" * (-len(t) % 4)  # noqa: E731
    expected = hmac.new(b"Orv7key", f"{header}.{claims}".encode(), hashlib.sha256).digest()
    assert base64.urlsafe_b64decode(pad(signature)) == expected
    body = json.loads(base64.urlsafe_b64decode(pad(claims)))
    assert sorted(body) == ["checked", "expr_time"]
    assert before <= int(body["checked"]) <= int(body["expr_time"]) - 120 <= int(time.time())
    # The single bind's authenticated session text carries no change key.
    assert d["authsession"].endswith("-9.9.9.1-0--AUTH")


def test_secrets_never_reach_the_output(start_engine, home, ip):
    b = Bound(start_engine, home, ip, password="Pass-5ecret-77")
    try:
        b.bind(line(1, checked="1", session_id="sess-0f9e8d"))
        b.gateway.push({"do": "error", "text": "refused"})
        b.bind(line(2, session_id="sess-1a2b3c"))
        token = b.gateway.received()[0].body["ChangeKey"]
        out, err = b.engine.stop()
        assert b"refreshUserSn end" in err
        for secret in (b"Pass-5ecret-77", token.encode(), b"sess-0f9e8d", b"sess-1a2b3c", MAIN_KEY.encode(),
                       FILE_KEY.encode(), b"Orv7key"):
            assert secret not in out and secret not in err, secret
    finally:
        b.gateway.close()
