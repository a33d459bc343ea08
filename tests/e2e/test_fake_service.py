"""The fake service as a program, as the Qt Test programs and the local demo use it: its one JSON
line, the settings file it writes, scripts and records through its control address."""
import http.client
import json
import ssl
import subprocess
import sys
import threading
import time
import uuid

import pytest

from conftest import SOURCE_DIR
from fakes.text_cipher import md_encode

PROGRAM = SOURCE_DIR / "tests" / "fakes" / "service.py"


class Program:
    def __init__(self, tmp_path, *args):
        self.proc = subprocess.Popen([sys.executable, str(PROGRAM), "--dir", str(tmp_path / "svc"), *args],
                                     stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        self.banner = json.loads(self.proc.stdout.readline())
        self.settings = json.loads(open(self.banner["service_json"]).read())
        self.tls = ssl.create_default_context(cafile=self.banner["ca_file"])

    def control(self, method, path, body=None):
        host, port = self.banner["control"].removeprefix("http://").split(":")
        conn = http.client.HTTPConnection(host, int(port), timeout=10)
        conn.request(method, path, json.dumps(body) if body is not None else None)
        r = conn.getresponse()
        return r.status, json.loads(r.read())

    def request(self, role, method, path, fields=None, headers=(), timeout=10):
        host, port = self.banner["hosts"][role].split(":")
        conn = http.client.HTTPSConnection(host, int(port), timeout=timeout, context=self.tls)
        conn.putrequest(method, path, skip_accept_encoding=True)
        body = b""
        if fields is not None:
            boundary = uuid.uuid4().hex
            for name, value in fields:
                body += f'--{boundary}\r\nContent-Disposition: form-data; name="{name}"\r\n\r\n{value}\r\n'.encode()
            body += f"--{boundary}--\r\n".encode()
            conn.putheader("Content-Type", f"multipart/form-data; boundary={boundary}")
        for name, value in headers:
            conn.putheader(name, value)
        conn.putheader("Content-Length", str(len(body)))
        conn.endheaders(body)
        r = conn.getresponse()
        return r.status, dict(r.getheaders()), r.read()

    def stop(self):
        if self.proc.poll() is None:
            self.proc.kill()
        self.proc.wait(10)


@pytest.fixture
def program(tmp_path):
    made = []

    def start(*args):
        made.append(Program(tmp_path, *args))
        return made[-1]

    yield start
    for p in made:
        p.stop()


def test_settings_scripts_records_and_the_cipher_helper(program):
    p = program()
    hosts, settings = p.banner["hosts"], p.settings
    assert sorted(hosts) == ["api", "echo", "resource", "shop"]
    assert len({h.split(":")[0] for h in hosts.values()}) == 4  # each role on its own address
    assert (settings["api_host"], settings["resource_host"], settings["shop_host"]) == \
        (hosts["api"], hosts["resource"], hosts["shop"])
    assert settings["ca_file"] == p.banner["ca_file"] and settings["public_ip_url"] == p.banner["public_ip_url"]
    assert settings["main_key"] == json.loads((SOURCE_DIR / "service.json").read_text())["main_key"]

    assert p.control("POST", "/push", {"role": "shop", "path": "/user/get_white_list", "replies": [
        {"status": 201, "json": {"code": 7}, "headers": {"X-Fake": "1"}}, {"body": "plain"}]}) == (200, {"ok": True})
    first = p.request("shop", "POST", "/user/get_white_list", [("b", "2"), ("a", "1")],
                      headers=[("Zeta", "z"), ("alpha", " spaced ")])
    assert (first[0], json.loads(first[2]), first[1]["X-Fake"]) == (201, {"code": 7}, "1")
    assert p.request("shop", "POST", "/user/get_white_list")[2] == b"plain"
    default = json.loads(p.request("shop", "POST", "/user/get_white_list")[2])
    assert (default["code"], default["ret_data"]) == (1, [])
    assert json.loads(p.request("api", "POST", "/api/socks/config")[2])["code"] == 0
    assert p.request("api", "POST", "/no/such/route")[0] == 404

    status, records = p.control("GET", "/records?role=shop&path=/user/get_white_list")
    assert [r["seq"] for r in records] == [1, 2, 3]
    lines = records[0]["header_lines"]
    assert lines.index("Zeta: z") < lines.index("alpha:  spaced ")  # order and case as sent
    assert [(part["name"], part["value"]) for part in records[0]["parts"]] == [("b", "2"), ("a", "1")]
    assert records[1]["parts"] is None
    assert p.control("GET", "/records?since=3")[1][0]["path"] == "/api/socks/config"
    assert p.control("POST", "/decipher", {"text": md_encode("in clear", settings["main_key"])})[1] == \
        {"plain": "in clear"}
    assert p.control("POST", "/push", {"role": "api", "path": "/x", "replies": [{"cut": "sideways"}]})[0] == 400


@pytest.mark.parametrize("role, path", [("api", "/api/bind_static_ip"), ("api", "/api/get_isp_country"),
                                        ("shop", "/pay/paypal_pay")])
def test_static_ip_price_and_shop_routes_want_the_bearer_header(program, role, path):
    p = program()
    p.control("POST", "/push", {"role": role, "path": path, "replies": [{"json": {"code": 5}}]})
    assert p.request(role, "POST", path, [("uid", "1")])[0] == 401
    assert p.request(role, "POST", path, headers=[("Authorization", "Basic ZGVtbw==")])[0] == 401
    # Before a sign-in the token is empty; the scripted answer waited for a request with the header.
    status, _, body = p.request(role, "POST", path, headers=[("Authorization", "Bearer ")])
    assert (status, json.loads(body)) == (200, {"code": 5})
    assert p.request(role, "POST", path, headers=[("Authorization", "Bearer tok")])[0] == 200
    assert len(p.control("GET", f"/records?role={role}&path={path}")[1]) == 4  # refusals recorded too
    assert p.request("shop", "POST", "/user/get_white_list")[0] == 200  # other routes want none


def test_seed_file_held_answers_and_stop(program, tmp_path):
    seed = tmp_path / "seed.json"
    seed.write_text(json.dumps({
        "account": {"token": "seeded-token"}, "public_ip": "203.0.113.77",
        "defaults": [{"role": "api", "path": "/api/limitInfo", "reply": {"json": {"code": 0, "ret_data": {"e": 1}}}}],
        "queue": [{"role": "api", "path": "/api/userflow", "replies": [{"hold": True, "json": {"code": 1}}]}]}))
    p = program("--seed", str(seed))
    assert json.loads(p.request("api", "POST", "/api/SetToken")[2])["ret_data"]["token"] == "seeded-token"
    assert p.request("echo", "GET", "/ip")[2] == b"203.0.113.77"
    assert json.loads(p.request("api", "POST", "/api/limitInfo")[2]) == {"code": 0, "ret_data": {"e": 1}}

    held = {}
    t = threading.Thread(target=lambda: held.update(answer=p.request("api", "POST", "/api/userflow")))
    t.start()
    time.sleep(0.5)
    assert "answer" not in held
    p.control("POST", "/release")
    t.join(10)
    assert json.loads(held["answer"][2]) == {"code": 1}

    assert p.control("POST", "/stop") == (200, {"ok": True})
    assert p.proc.wait(10) == 0


def test_the_engine_reads_the_same_settings_and_meets_the_fake(start_engine, tmp_path, ip):
    from engine_util import engine_options
    from fakes.service import FakeService
    service = FakeService(tmp_path / "svc", {role: ip for role in ("api", "resource", "shop", "echo")})
    try:
        start_engine(engine_options(sessionid="sid 1"), config=service.service_json)
        region = service.wait_for("api", "/get_continents_listV2")[0]
        assert region.method == "GET" and region.query["session_id"] == ["sid 1"]
    finally:
        service.stop()


def test_demo_seed_offers_its_pictures(program):
    """The demo's pictures: listed with their kinds and links, served as the images they are; a
    name the list does not hold, or whose file is missing, is not found."""
    p = program("--seed", str(SOURCE_DIR / "tests" / "fakes" / "demo_seed.json"))
    listed = json.loads(p.request("api", "POST", "/api/getfilelist", fields=[])[2])
    assert listed["code"] == 0
    kinds = sorted((e["pic_type"], e["weight"], e["pic_name"]) for e in listed["ret_data"])
    assert [k[0] for k in kinds] == [1, 1, 2, 2]
    assert all(e["pic_link"].startswith("https://www.example.com/") for e in listed["ret_data"])
    magic = {"png": b"\x89PNG\r\n\x1a\n", "jpg": b"\xff\xd8\xff"}
    for _, _, name in kinds:
        status, headers, body = p.request("api", "GET", f"/ClientSource/{name}")
        extension = name.rsplit(".", 1)[1]
        assert status == 200 and body.startswith(magic[extension]), name
        assert headers["Content-Type"] == {"png": "image/png", "jpg": "image/jpeg"}[extension]
    assert p.request("api", "GET", "/ClientSource/nothing.png")[0] == 404
    assert json.loads(p.request("api", "GET", "/ClientSource/img.json")[2]) == {"AD": [], "PIC": []}
    p.control("POST", "/seed", {"pictures": [{"pic_name": "gone.png", "pic_link": "https://a.test/", "pic_type": 2,
                                              "weight": 1}]})
    assert p.request("api", "GET", "/ClientSource/gone.png")[0] == 404
    assert p.request("api", "GET", "/ClientSource/side_speed.png")[0] == 404
