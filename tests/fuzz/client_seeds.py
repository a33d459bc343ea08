#!/usr/bin/env python3
"""Writes the seed inputs of the client's fuzz targets into tests/fuzz/<target>/corpus: the fake
service's canned answers and the engine's answers as the client tests script them, list, message
and settings files as the client writes them, batch-bind reports, update signature files and
desktop entries. Run again after the route table or the fake's answers change; the fuzzer's own
finds are added by scripts/fuzz --merge.
"""
import base64
import hashlib
import json
import re
import sys
from pathlib import Path

ROOT = Path(__file__).resolve().parents[2]
sys.path.insert(0, str(ROOT / "tests"))
from fakes import service as fake  # noqa: E402
from fakes.text_cipher import md_encode  # noqa: E402

MAIN_KEY = "pyjhtsswi.cde"
# A key for these seeds alone; ClientFuzz.h holds its public half as the fuzz settings' update_key.
UPDATE_SEED = bytes(range(1, 33))
PACKAGE = b"orv fuzz package\n"


def route_texts() -> list[str]:
    """The route table's texts in row order, as routes.cpp and the address members give them."""
    client = ROOT / "client" / "controller"
    texts = dict(re.findall(r'const QString (\w+) = QStringLiteral\("([^"]*)"\)',
                            (client / "state" / "ServiceAddresses.h").read_text()))
    texts.update(re.findall(r'addresses\.(\w+) =\s*addresses\.\w+ \+ QStringLiteral\("([^"]*)"\)',
                            (client / "construction.cpp").read_text()))
    rows = re.findall(r"\{&A::(\w+),", (client / "routes.cpp").read_text())
    return [texts[row] for row in rows]


def write(target: str, name: str, data: bytes) -> None:
    folder = ROOT / "tests" / "fuzz" / target / "corpus"
    folder.mkdir(parents=True, exist_ok=True)
    (folder / name).write_bytes(data)


def reply_seeds() -> None:
    texts = route_texts()

    def row(path: str) -> int:
        # The dispatcher takes the first row whose text occurs in the address.
        return next(i for i, text in enumerate(texts) if text in path)

    def seed(name: str, path: str, tag: str, answer, plain: bool = False) -> None:
        body = answer if isinstance(answer, bytes) else json.dumps(answer).encode()
        write("reply", name, bytes([row(path) | (0x80 if plain else 0)]) + tag.encode() + b"\n" + body)

    class Canned:  # what FakeService._success reads of its service
        account = dict(fake.DEFAULT_ACCOUNT)
        public_ip = "203.0.113.9"

        @staticmethod
        def encipher(text: str) -> str:
            return md_encode(text, MAIN_KEY)

    for _role, _method, path, code, key, payload in fake.CLIENT_ROUTES:
        name = path.strip("/").replace("/", "_")
        seed(name, path, "", fake.FakeService._success(Canned, path, code, key, payload))
        seed(name + "-refused", path, "", {"code": -1, "msg": "refused"})

    line = {"ip": "203.0.113.7", "country": "US", "state": "CA", "city": "LA", "postal": "90001",
            "isp": "isp", "sn": md_encode("sn-1", MAIN_KEY), "server": md_encode("gw:2000", MAIN_KEY),
            "server_region": "us", "online": 1, "id": 1}
    seed("line-list", "/api/get_line_list", "", {"code": 0, "msg": "ok", "data": [line, dict(line, ip="203.0.113.8")]})
    seed("line-list-changeIP", "/api/get_line_list", "changeIP", {"code": 0, "msg": "ok", "data": [line]})
    seed("today-list", "/api/todayList/getInfo", "", {"code": 0, "msg": "ok", "ret_data": [dict(line, bind_port=50001)]})
    seed("get-ip-asked", "/api/socks/get_ip", "1", {"code": 0, "msg": "m", "ret_data": {"ip_nums": 5}})
    seed("bulletins", "/api/JuheMsg", "0:1700000000",
         {"code": 1, "msg": "ok", "data": [{"id": 3, "title": "t", "content": "<b>c</b>", "create_time": 1699999999}]})
    seed("area-list", "/api/get_area_list", "", {"code": 0, "msg": "ok", "data": fake.area_list(3)})

    bind = {"code": 0, "msg": "OK", "data": {"return_code": 1, "authsession": "auth-1",
                                              "bind_message": "", "sessionid": "sess-1", "ExpiredTime": 5}}
    for path in ("/api/set_port_session", "/api/change_port_session", "/api/check_port_session",
                 "/api/set_port_ISP"):
        name = path.strip("/").replace("/", "_")
        seed(name, path, "50001:1:203.0.113.7", bind)
        seed(name + "-refused", path, "50001:1:203.0.113.7",
             {"code": 0, "msg": "OK", "data": dict(bind["data"], return_code=0, bind_message="no")})
        seed(name + "-failure", path, "50001:1:203.0.113.7",
             {"code": -1, "msg": "ILLEGAL_PARAMETER2", "data": {}}, plain=True)
    for path, answer in (("/api/del_port_session", {"code": 0, "msg": "OK"}),
                         ("/api/freed_proxy_port", {"code": 0, "msg": "OK"}),
                         ("/api/reset_port", {"code": 0, "msg": "OK"}),
                         ("/api/checkProxy", {"code": 0, "msg": "OK"}),
                         ("/api/get_server_status", {"code": 0, "msg": "OK", "data": {}}),
                         ("/api/checkApiPort", {"code": 0, "msg": "OK", "data": [{"port": 50001, "status": 1}]}),
                         ("/api/check_port_status", {"code": 0, "msg": "OK", "data": "ok"}),
                         ("/ip/get_todaylist", {"code": 1, "msg": "OK", "data": [dict(line, port=50001)]})):
        seed(path.strip("/").replace("/", "_"), path, "50001", answer)
    seed("not-json", "/api/socks/login", "", b"<html>502</html>")


def line_object(ip: str, port: int, bind_time: int) -> dict:
    return {"id": 1, "server": md_encode("gw:2000", MAIN_KEY), "country": "US", "city": "LA",
            "postal": "90001", "isp": "isp", "iso": "us", "sn": md_encode("sn-" + ip, MAIN_KEY), "ip": ip,
            "state": "CA", "bindPort": port, "bindTime": bind_time, "onLine": True,
            "sessionId": "sess", "isFromOtherDevice": False, "server_region": "us",
            "plan_type_key": "key", "duration": 1, "expire_time": 4102444800, "region": "US-CA-LA",
            "remarks": "r", "bindType": "manual", "offline_time": 0, "can_replace": False,
            "isp_type": "1", "proxy_status": 1, "target_url": "example.com"}


def file_seeds() -> None:
    import time
    now = int(time.time())
    lines = [line_object("203.0.113.7", 50001, now - 60), line_object("203.0.113.8", 50002, now - 7200),
             line_object("203.0.113.7", 50003, now - 90000)]
    array = json.dumps(lines).encode()
    for kind in range(11):
        write("listfiles", f"kind{kind}", bytes([kind]) + md_encode(array, MAIN_KEY).encode())
        write("listfiles", f"kind{kind}-plain", bytes([kind]) + json.dumps({"lineInfo": lines}).encode())

    messages = json.dumps([{"content": "<b>hello</b>", "createTime": now, "id": 7, "read": False, "title": "t"},
                           {"content": "two", "createTime": now - 5, "id": 8, "read": True, "title": "u"}])
    for which in range(2):
        write("messages", f"file{which}", bytes([which]) + md_encode(messages, MAIN_KEY).encode())
        write("messages", f"file{which}-plain", bytes([which]) + json.dumps({"lineInfo": json.loads(messages)}).encode())

    settings = {"checkSwitch": 1, "defaultCheckUrl": "http://example.com", "email": "a@b.c",
                "password": "", "portNum": 100, "startPort": 50000, "uid": 7, "username": "fuzz"}
    write("settings", "settings", json.dumps(settings, separators=(",", ":")).encode())
    write("settings", "legacy-password", json.dumps(dict(settings, password="plain")).encode())
    write("settings", "range-too-high", json.dumps(dict(settings, startPort=65500, portNum=100)).encode())

    report = {"code": 0, "msg": "2 lines bound", "data": [
        {"ip": "203.0.113.7", "country": "US", "state": "CA", "city": "LA", "postal": "90001", "isp": "isp",
         "sn": md_encode("sn-1", MAIN_KEY), "server": "gw:2000", "server_region": "us", "port": 50001},
        {"ip": "203.0.113.8", "country": "DE", "state": "BY", "city": "MUC", "postal": "80331", "isp": "isp",
         "sn": md_encode("sn-2", MAIN_KEY), "server": "gw:2000", "server_region": "de", "port": 50001}]}
    write("udpreport", "report", json.dumps(report).encode())
    write("udpreport", "no-message", json.dumps(dict(report, msg="")).encode())

    from cryptography.hazmat.primitives.asymmetric.ed25519 import Ed25519PrivateKey
    from cryptography.hazmat.primitives.serialization import Encoding, PublicFormat
    key = Ed25519PrivateKey.from_private_bytes(UPDATE_SEED)
    public = base64.b64encode(key.public_key().public_bytes(Encoding.Raw, PublicFormat.Raw)).decode()
    for version, digest in ((99999, hashlib.sha256(PACKAGE).hexdigest()), (0, hashlib.sha256(PACKAGE).hexdigest()),
                            (99999, "0" * 64)):
        statement = f"version={version} sha256={digest}".encode()
        signature = base64.b64encode(key.sign(statement))
        write("updatesig", f"v{version}-{digest[:4]}", statement + b"\n" + signature + b"\n")

    write("desktop", "theme-icon", b"[Desktop Entry]\nName=Tool\nIcon[de]=other\nExec=sh %U\nIcon=sh\n"
                                   b"[Desktop Action New]\nExec=other\n")
    write("desktop", "quoted", b"[Desktop Entry]\nExec=\"/bin/My \\\"Tool\" --new %f\nIcon=/art/green.png\n")
    write("desktop", "codes", b"[Desktop Entry]\nExec=orv%%codes%i --x %F\n")
    return public


if __name__ == "__main__":
    reply_seeds()
    print("update key:", file_seeds())
