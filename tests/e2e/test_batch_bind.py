"""The routes that the user's own programs call, against the real engine, a fake web interface
(HTTPS with a test CA, plain HTTP for the debug-mode host on port 8099) and a fake gateway: the
batch bind with its answers, UDP report and record upload, the today list and its session bind,
and the region refresh that moves the gateways."""
import hashlib
import json
import socket
import time
from urllib.parse import quote

import pytest

from conftest import free_port, loopback_for
from engine_util import FILE_KEY, MAIN_KEY, PLAN_KEY_KEY, call, engine_options, post_form
from fakes.rpc_gateway import FakeGateway
from fakes.text_cipher import md_decode, md_encode
from fakes.tls import TestCA
from fakes.web import Reply
from fakes.web_interface import (LINE_LIST, RECORD_UPLOAD, REGION_LIST, TODAY_COUNT, TODAY_PAGE, UNLIMIT_LIST,
                                 FakeWebInterface)

UUID = "uuid-7"
INNER_IP = "10.1.2.3"
FAILED_TAIL = "Binding failed IP has been returned, please check the balance."


def ip_info(n, region="US", **overrides):
    """One line of the line list as the service delivers it."""
    line = {"ip": f"9.8.7.{n}", "country": region, "city": "New-York", "isp": "isp", "sn": md_encode(f"SN-{n}", MAIN_KEY),
            "server": md_encode(f"srv{n}", MAIN_KEY), "postal": "10001", "continent": "NA", "state": "NY",
            "server_region": region, "port": 0}
    line.update(overrides)
    return line


def session_id(sn):
    return hashlib.md5((sn + UUID).encode()).hexdigest()


@pytest.fixture(scope="module")
def ca(tmp_path_factory):
    return TestCA(tmp_path_factory.mktemp("ca"))


class Service:
    """The engine with its fake web interface, gateway and report socket, all on the test's address."""

    def __init__(self, start_engine, home, ip, ca, debug=True, sessions=(), **config):
        self.ip, self.home = ip, home
        self.web = FakeWebInterface(ip, ca.issue(f"web-{ip}", ips=(ip,))).start()
        self.debug_web = FakeWebInterface(ip, port=8099).start()
        self.report = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
        self.report.bind(("127.0.0.1", 0))
        self.report.settimeout(10)
        self.gateway = FakeGateway([(ip, 6100), (ip, 6102)])
        self.options = engine_options(uuid=UUID, inner_ip=INNER_IP, udp_port=self.report.getsockname()[1],
                                      sessionid="s id&x=1")
        if debug:
            self.options.update(debug_ip=ip, debug_port=6000)
        if sessions:
            folder = home / "Documents" / "ORV_Config"
            folder.mkdir(parents=True, exist_ok=True)
            (folder / "alice.proxy").write_text(md_encode(json.dumps(list(sessions)), FILE_KEY))
        host = f"{ip}:{self.web.port}"
        self.config = dict(api_host=host, resource_host=host, test_web_host=ip, ca_file=str(ca.ca_file), **config)
        self.start_engine = start_engine

    def start(self, config_path):
        self.engine = self.start_engine(self.options, config=config_path)
        self.engine.wait_serving(self.ip)
        return self

    def get(self, path):
        status, ctype, body = call(self.ip, self.options["api_port"], "GET", path)
        return status, ctype, body.decode()

    def get_json(self, path):
        status, ctype, body = self.get(path)
        assert status == 200
        return json.loads(body)

    def sessions(self):
        data = json.loads(post_form(self.ip, self.options["api_port"], "/api/get_proxy_port", {})[2])["data"]
        return {s["port"]: s for s in data or []}

    def next_report(self):
        return json.loads(self.report.recv(65536))

    def close(self):
        for server in (self.web, self.debug_web):
            server.stop()
        self.gateway.close()
        self.report.close()


@pytest.fixture
def service(start_engine, home, ip, ca, service_config):
    made = []

    def make(debug=True, sessions=(), prepare=None, **config):
        """prepare(service) runs before the engine starts: for answers its first requests take."""
        s = Service(start_engine, home, ip, ca, debug, sessions, **config)
        made.append(s)
        if prepare:
            prepare(s)
        return s.start(service_config(**s.config))

    yield make
    for s in made:
        s.close()


def wait_for(predicate, timeout=10.0):
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        if predicate():
            return True
        time.sleep(0.02)
    return False


def test_mixed_batch_answers_reports_and_records(service):
    s = service()
    lines = [ip_info(1, "US"), ip_info(2, "SG"), ip_info(3, "US", city="San-Jose-x", state="")]
    s.web.push(LINE_LIST, s.web.line_list(lines), s.web.line_list(lines))
    s.gateway.push({"do": "accept", "codes": {"SN-2": -3}})

    status, ctype, text = s.get("/ip/numerous_bind?num=3&port=46000&country=US&state=NY&city=random&isp=random")
    assert (status, ctype) == (200, "text/plain; charset=utf-8")
    # SG is sent first; the refused line keeps its row and leaves the table.
    assert text == (f"{INNER_IP}:46000   success   9.8.7.1   US-NY-NewYork\r\n"
                    f"{INNER_IP}:46001   no S5 ip to use   9.8.7.2   SG-NY-NewYork\r\n"
                    f"{INNER_IP}:46002   success   9.8.7.3   US--SanJosex\r\n")

    form = s.web.calls(LINE_LIST)[0].form()
    assert {k: form[k] for k in ("country", "state", "city", "isp", "postal", "startip", "endip", "num")} == {
        "country": "US", "state": "NY", "city": "", "isp": "", "postal": "", "startip": "", "endip": "", "num": "3"}
    assert md_decode(form["user"], MAIN_KEY) == b"alice" and md_decode(form["pwd"], MAIN_KEY) == b"pw"
    assert "plantype" not in form

    frames = s.gateway.received("SessionBatchAuth")
    assert [f.body["ServerRegion"] for f in frames] == ["SG", "US"]
    assert [x["SessionId"] for x in frames[1].body["List"]] == [session_id("SN-1"), session_id("SN-3")]
    assert frames[1].body["List"][0]["BindType"] == 1 and frames[1].body["List"][0]["City"] == "NewYork"

    report = s.next_report()
    assert list(report) == ["code", "msg", "data"]
    assert report["msg"] == "The API extracted 3 IPs, 2 IPs successfully, and 1 IPs failed." + FAILED_TAIL
    assert report["data"] == [dict(lines[0], port=46000), dict(lines[2], port=46002)]
    assert list(report["data"][0]) == list(lines[0])

    assert sorted(s.sessions()) == [46000, 46002]
    assert wait_for(lambda: s.web.calls(RECORD_UPLOAD))
    record = s.web.calls(RECORD_UPLOAD)[0].form()
    assert abs(int(record.pop("bind_time")) - time.time()) < 60
    assert record == {"country_info": "US-NY-random", "num": "3", "username": "alice", "bind_num": "3",
                      "start_port": "46000"}

    # The JSON form: rows with their keys in order, empty ones left out, in a plain-text body.
    s.gateway.push({"do": "accept", "codes": {"SN-2": -3}})
    status, ctype, text = s.get("/ip/numerous_bind?num=3&port=46000&t=json")
    assert ctype == "text/plain; charset=utf-8"
    rows = json.loads(text)
    assert [list(r) for r in rows] == [["local_ip", "port", "enable", "proxy_ip", "country", "state", "city"]] * 2 + [
        ["local_ip", "port", "enable", "proxy_ip", "country", "city"]]
    assert [r["enable"] for r in rows] == ["success", "no S5 ip to use", "success"]
    assert s.next_report()["data"][1]["port"] == 46002
    assert s.web.calls(REGION_LIST) == []  # debug mode never refreshes the regions
    out, err = s.engine.stop()
    assert not any(line[k].encode() in out + err for line in lines for k in ("sn", "server"))


def test_all_refused_batch_reports_null_and_other_regions_are_not_sent(service):
    s = service()
    s.web.push(LINE_LIST, s.web.line_list([ip_info(1, "FR"), ip_info(2, "DE")]))
    s.gateway.push({"do": "refuse", "code": -4})
    status, _, text = s.get("/ip/numerous_bind?num=2")
    assert text == (f"{INNER_IP}:45000      9.8.7.1   FR-NY-NewYork\r\n"
                    f"{INNER_IP}:45001   auth-password error   9.8.7.2   DE-NY-NewYork\r\n")
    assert [f.body["ServerRegion"] for f in s.gateway.received()] == ["DE"]
    report = s.next_report()
    assert report == {"code": 0, "msg": "The API extracted 2 IPs, 0 IPs successfully, and 2 IPs failed." + FAILED_TAIL,
                      "data": None}
    assert s.sessions() == {}


def test_unlimited_batch_asks_the_unlimited_list_and_marks_its_sessions(service):
    s = service()
    s.web.push(UNLIMIT_LIST, s.web.line_list([ip_info(1, "US")]))
    s.get("/ip/numerous_bind?plantype=unlimit&unlimit_server=" + quote(md_encode(s.ip, MAIN_KEY)))
    assert s.web.calls(UNLIMIT_LIST)[0].form()["plantype"] == "unlimit" and s.web.calls(LINE_LIST) == []
    (frame,) = s.gateway.received("SessionBatchAuth")
    assert frame.body["ServerRegion"] == "" and frame.body["IsLimit"] is True
    assert frame.address == (s.ip, 6102)  # the unlimited server the batch names
    sent = frame.body["List"][0]
    assert md_decode(sent["PlanTypeKey"], PLAN_KEY_KEY) == b"9.8.7.1" and sent["UnlimitServer"] == s.ip
    assert s.sessions()[45000]["is_limit"] is True


STATIC = {"port": 50005, "sn": "", "client_ip": "5.5.5.5", "bind_type": 2, "return_code": 1, "bind_status": "success"}

LINE_LIST_FAILURES = [
    # (the service's answer, the route's text)
    (Reply(200, '{"code":-1,"msg":"No usable IP was obtained"}'), "No usable IP was obtained"),
    (Reply(500, "<html>No usable IP was obtained</html>"), "No usable IP was obtained"),
    (Reply(200, '{"code":-1,"msg":"balance too low"}'), "balance too low"),
    (Reply(200, '{"code":3,"msg":"x","data":[]}'), ""),
    (Reply(200, '{"code":0,"msg":"","data":[]}'), ""),
    (Reply(200, ""), "unexpected end of JSON input"),
    (Reply(200, "garbage"), "invalid JSON in the answer"),
    (Reply(200, '{"code":"0"}'), "the answer's code is no integer"),
]


def test_failed_line_lists_and_bad_ports_bind_nothing(service):
    s = service(sessions=[STATIC])
    for reply, text in LINE_LIST_FAILURES:
        s.web.push(LINE_LIST, reply)
        assert s.get("/ip/numerous_bind") == (200, "text/plain; charset=utf-8", text), reply
    # Ports are never wrapped past 65535 nor bound at 0; the bad port is refused before the service is asked.
    asked = len(s.web.calls(LINE_LIST))
    for port in ("abc", "0", "70000", "-5"):
        assert s.get(f"/ip/numerous_bind?port={port}")[2] == "invalid port"
    assert len(s.web.calls(LINE_LIST)) == asked
    s.web.push(LINE_LIST, s.web.line_list([ip_info(1), ip_info(2)]))
    assert s.get("/ip/numerous_bind?port=65535&num=2")[2] == "invalid port"
    # A line without a serial is skipped; the static IP (no serial either) keeps its port.
    s.web.push(LINE_LIST, s.web.line_list([ip_info(1, sn=md_encode("", MAIN_KEY)), ip_info(2)]))
    text = s.get("/ip/numerous_bind?port=46000&num=2")[2]
    assert text == f"{INNER_IP}:46001   success   9.8.7.2   US-NY-NewYork\r\n"
    assert s.next_report()["msg"] == "The API extracted 2 IPs, 1 IPs successfully, and 1 IPs failed." + FAILED_TAIL
    assert sorted(s.sessions()) == [46001, 50005]
    assert len(s.gateway.received()) == 1
    assert s.get("/ip/get_todaylist")[0] == 200  # still serving


def today_entry(n, bind_time, **overrides):
    entry = {"username": "alice", "bind_time": bind_time, "server": md_encode(f"srv{n}", MAIN_KEY),
             "sn": md_encode(f"SN-{n}", MAIN_KEY), "ip": f"7.7.{n // 256}.{n % 256}", "country": "US", "state": "CA",
             "city": "Los-Angeles", "session_id": f"sid{n}", "bind_type": 1, "server_region": "US",
             "status": "Online" if n % 2 else "Offline", "is_unlimit": True, "postal": "90001"}
    entry.update(overrides)
    return entry


def test_today_list_pages_expiry_ports_and_session_bind(service):
    bound_ip = "7.7.0.5"
    s = service(sessions=[{"port": 50007, "sn": "SN-x", "client_ip": bound_ip, "return_code": 1}])
    assert s.get_json("/ip/set_todaylist_session?ip=7.7.0.1") == {
        "code": -1, "data": "", "msg": "Please get the TodayList information"}

    now = int(time.time())
    s.debug_web.today = [today_entry(n, now - 43100) for n in range(501)]
    s.debug_web.today[0]["bind_time"] = now - 43200
    answer = s.get_json("/ip/get_todaylist?isUser=client&bindtype=1")
    assert answer["code"] == 1 and answer["msg"] == "" and len(answer["data"]) == 501
    first, second = answer["data"][0], answer["data"][1]
    assert list(first) == ["IsExpired", "IsOnline", "IsUnlimit", "state", "city", "country", "bind_time", "session_id",
                           "sn", "server", "server_region", "postal", "bindType", "Ip"]
    assert (first["IsExpired"], second["IsExpired"]) == (True, False)
    assert (first["IsOnline"], second["IsOnline"], first["IsUnlimit"]) == (False, True, False)
    assert answer["data"][5]["BindPort"] == 50007 and list(answer["data"][5])[-2:] == ["BindPort", "Ip"]
    assert answer["data"][500]["Ip"] == "7.7.1.244"

    count, *pages = s.debug_web.requests
    assert count.path == TODAY_COUNT and [p.form()["offset"] for p in pages] == ["1", "2"]
    form = count.form()
    assert md_decode(form["username"], MAIN_KEY) == b"alice" and form["bindtype"] == "1" and "plantype" not in form
    assert s.web.calls(TODAY_COUNT) == []  # debug mode: only the plain-HTTP test host

    brief = s.get_json("/ip/get_todaylist")
    assert list(brief["data"][0]) == ["IsExpired", "IsOnline", "IsUnlimit", "Ip"]

    # The entry was filed as a SOCKS5 line, whatever the service said of it.
    assert s.get_json("/ip/set_todaylist_session?ip=7.7.0.3&plantype=unlimit")["msg"] == \
        "S5Unlimited API can not use SOCKS5 IP"
    assert s.get_json("/ip/set_todaylist_session?ip=7.7.0.3&port=x")["msg"] == "invalid port"
    status, ctype, text = s.get("/ip/set_todaylist_session?ip=7.7.0.3&port=47000")
    assert (ctype, text) == ("text/plain; charset=utf-8", f"{INNER_IP}:47000   success   7.7.0.3   US-CA-LosAngeles\r\n")
    (frame,) = s.gateway.received("SessionAuth")
    assert frame.body["SessionId"] == session_id("SN-3") and frame.body["BindType"] == 1
    assert s.sessions()[47000]["sn"] == "SN-3"
    text = s.get("/ip/set_todaylist_session?ip=7.7.0.3&port=47001&t=json")[2]
    assert json.loads(text) == [{"local_ip": INNER_IP, "port": 47001, "enable": "success", "proxy_ip": "7.7.0.3",
                                 "country": "US", "state": "CA", "city": "LosAngeles"}]
    assert 47000 not in s.sessions()  # one port per line

    # Failures of the count; a page that does not decode adds nothing but the table still answers.
    s.debug_web.push(TODAY_COUNT, Reply(200, "oops"))
    assert s.get_json("/ip/get_todaylist") == {"code": -1, "data": "", "msg": "oops"}
    s.debug_web.push(TODAY_COUNT, Reply(200, '{"code":1,"ret_data":0}'))
    assert s.get_json("/ip/get_todaylist") == {"code": -2, "data": "", "msg": '{"code":1,"ret_data":0}'}
    s.debug_web.push(TODAY_COUNT, Reply(200, '{"code":1,"ret_data":3}'))
    s.debug_web.push(TODAY_PAGE, Reply(200, "not json"))
    assert s.get_json("/ip/get_todaylist?plantype=unlimit") == {"code": 1, "data": [], "msg": ""}


def test_today_list_with_nothing_ever_listed(service):
    s = service()
    s.debug_web.push(TODAY_COUNT, Reply(200, '{"code":1,"ret_data":2}'))
    assert s.get_json("/ip/get_todaylist") == {"code": 0, "data": "", "msg": "no todaylist data"}
    s.debug_web.today = [today_entry(1, 0)]
    assert s.get_json("/ip/get_todaylist?plantype=unlimit")["data"][0]["IsUnlimit"] is True
    assert s.get_json("/ip/set_todaylist_session?ip=7.7.0.1")["msg"] == "SOCKS5 API can not use S5Unlimited IP"
    s.get("/ip/set_todaylist_session?ip=7.7.0.1&plantype=unlimit&port=47005&unlimit_server=" +
          quote(md_encode("u.example", MAIN_KEY)))
    sent = s.gateway.received("SessionAuth")[0].body
    assert md_decode(sent["PlanTypeKey"], PLAN_KEY_KEY) == b"US_Los-Angeles" and sent["UnlimitServer"] == "u.example"


def test_region_refresh_moves_the_gateway_of_the_next_authentication(service, request):
    new_us = loopback_for(request.node.nodeid + "/new-us")
    with FakeGateway([(new_us, 6100)]) as moved:
        old_us = loopback_for(request.node.nodeid + "/old-us")
        # The refresh asks as soon as the engine starts: its answers are queued before.
        answers = (Reply(200, '{"code":0,"data":[]}'), Reply(200, "garbage"),
                   Reply(200, json.dumps({"code": 1, "Data": [
                       {"id": 1, "ip": new_us, "port": "6000", "continents": "US"},
                       {"id": 2, "ip": "127.0.0.10", "port": "x", "continents": "DE"},
                       {"id": 3, "ip": "", "port": 6000, "continents": "SG"},
                       {"id": 4, "ip": "127.0.0.11", "port": 6000, "continents": "HK"}]})))
        s = service(debug=False, gateway_us=old_us, region_retry_ms=200, region_refresh_ms=1500,
                    prepare=lambda fresh: fresh.web.push(REGION_LIST, *answers))
        assert wait_for(lambda: len(s.web.calls(REGION_LIST)) >= 3)
        gets = s.web.calls(REGION_LIST)
        assert gets[0].target == "/get_continents_listV2?session_id=" + quote("s id&x=1", safe="")
        assert gets[0].headers["user-agent"] == "Quernvale"

        # One success ends a pass (the next attempt would come 0.2 s later); the next pass follows the pause.
        time.sleep(0.6)
        assert len(s.web.calls(REGION_LIST)) == 3
        assert wait_for(lambda: len(s.web.calls(REGION_LIST)) >= 4, timeout=5)
        s.web.push(LINE_LIST, s.web.line_list([ip_info(1, "US")]))
        assert "success" in s.get("/ip/numerous_bind")[2]
        assert len(moved.received("SessionBatchAuth")) == 1
        out, err = s.engine.stop()
        assert b"s id" not in err and quote("s id&x=1", safe="").encode() not in err + out  # a credential
        auth_lines = [l for l in out.decode().splitlines() if l.startswith("Auth=")]
        assert f"NAProxyServer:{new_us}:6000" in auth_lines[-1]
        assert "127.0.0.10" not in out.decode() and "127.0.0.11" not in out.decode()
