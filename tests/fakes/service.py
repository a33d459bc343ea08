"""A scriptable fake of the service's web interface for the client and the engine alike: one HTTPS
server per role (api, resource, shop and the public-IP echo), each on its own loopback address,
certified by a CA made for the run, and the service.json both programs read.

Every request is recorded (role, method, target, header lines and multipart parts as received).
Each (role, path) answers its queued replies first, then its default: a success answer in the
route's envelope for every route the client and the engine call, 404 for any other path. The
static-IP, price and shop routes answer 401 to a request without an "Authorization: Bearer" header.

In pytest (the e2e conftest's fixtures `fake_service` and `make_fake_service(**options)` give each
test its own addresses):

    service = FakeService(tmp_path, addresses)        # addresses: role -> 127.x.y.z
    service.push("api", "/api/socks/login", Reply(500), Reply(delay=12, body={...}))
    service.set_default("shop", "/user/get_white_list", Reply(body={...}))
    service.push("api", "/api/socks/login", lambda record: Reply(body=...))  # answered from the request
    service.records("api", "/api/errorupload")[0].field("username")
    service.decipher(record.field("ip"))
    service.stop()

As a program (for the Qt Test programs and the local demo), `python3 tests/fakes/service.py
[--dir D] [--name N] [--seed FILE] [--control HOST:PORT]` prints one JSON line
{"service_json", "control", "ca_file", "public_ip_url", "hosts"} and serves until stopped; the
plain-HTTP control address takes scripts and gives records (see Control below).

A reply, in scripts and seed files, is a JSON object with any of: "status" (200), "json" (a value
sent as JSON) or "body" (text), "headers" (object), "delay" (seconds), "cut" ("close" or
"reset"), "hold" (true: answered after a release), "body_b64" (a binary body), "steps" (body
offsets the sending pauses at), "no_length" (no Content-Length; the body ends with the connection). A seed file is
{"account": {...}, "public_ip": "...", "defaults": [{"role", "path", "reply"}...],
 "queue": [{"role", "path", "replies": [...]}...], "pictures": [picture...]}.

Advertisement pictures: `service.offer_pictures([...])` (or a seed's "pictures") lists records
{"pic_name", "pic_link", "pic_type", "weight"} in the picture-list answer ("/api/getfilelist")
and serves each picture's file at "/ClientSource/<pic_name>" on the api host; a record's "file"
names the file (relative to this folder; default "pictures/<pic_name>"). A picture whose file is
missing answers 404, as a failed download. The demo's pictures in pictures/ are our own artwork,
rendered from the SVG beside each at twice its size (the client's orv_svgrender, and ImageMagick's
convert for the JPEG ones).
"""
import argparse
import base64
import copy
import hashlib
import json
import os
import signal
import sys
import tempfile
import threading
import time
from collections import deque
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer
from pathlib import Path
from typing import Callable
from urllib.parse import parse_qs, unquote, urlsplit

if __package__ in (None, ""):
    sys.path.insert(0, str(Path(__file__).resolve().parents[1]))  # makes "fakes" importable

from fakes import web_interface as engine_web
from fakes.text_cipher import md_decode, md_encode
from fakes.tls import TestCA
from fakes.web import Reply, Request, WebServer

SOURCE_DIR = Path(__file__).resolve().parents[2]
ROLES = ("api", "resource", "shop", "echo")
CLOSED = "127.0.0.1:1"  # nothing listens on port 1
ECHO_PATH = "/ip"
FAKES_DIR = Path(__file__).resolve().parent
PICTURE_PREFIX = "/ClientSource/"
PICTURE_TYPES = {".png": "image/png", ".jpg": "image/jpeg", ".jpeg": "image/jpeg"}

# The routes the client calls on the service, with the envelope of their success answer:
# (role, method, path, success code or None where nothing reads it, payload key, payload).
LIST, OBJECT = [], {}
CLIENT_ROUTES = [
    ("api", "POST", "/api/client/socks_qt_check_update", 1, "ret_data", OBJECT),
    ("api", "POST", "/api/socks/config", 0, "ret_data", OBJECT),
    ("api", "POST", "/api/socks/login", 0, "ret_data", None),  # made from the account
    ("api", "POST", "/api/socks/logout", 1, None, None),
    ("api", "POST", "/api/socks/get_ip", 0, "ret_data", OBJECT),
    ("api", "POST", "/api/limitInfo", 0, "ret_data", OBJECT),
    ("api", "POST", "/api/userflow", 1, "data", OBJECT),
    ("resource", "POST", "/api/get_line_list", 0, "data", LIST),
    ("resource", "POST", "/unlimit/get_unlimit_list", 0, "data", LIST),
    ("resource", "POST", "/api/get_area_list", 0, "data", LIST),
    ("api", "POST", "/api/check/ip/test", 0, "ret_data", None),  # the public IP
    ("api", "POST", "/api/todayList/getInfo", 0, "ret_data", LIST),
    ("api", "GET", "/ClientSource/img.json", None, None, None),  # its own form
    ("api", "POST", "/api/getfilelist", 0, "ret_data", OBJECT),
    ("api", "POST", "/api/get_static_todaylist", 0, "ret_data", LIST),
    ("api", "POST", "/api/get_ucloud_todaylist", 0, "ret_data", LIST),
    ("api", "POST", "/api/get_static_region", 0, "ret_data", LIST),
    ("api", "POST", "/api/get_static_ip_info", 0, "ret_data", LIST),
    ("api", "POST", "/api/get_static_ip", 0, "ret_data", LIST),
    ("api", "POST", "/api/bind_static_ip", 0, "ret_data", OBJECT),
    ("api", "POST", "/api/static_ip_renew", 1, "ret_data", OBJECT),
    ("resource", "POST", "/api/sn_is_exist", 0, None, None),
    ("api", "POST", "/api/favouriteList/test", 1, None, None),
    ("api", "POST", "/api/favouriteList/remark", 1, None, None),
    ("api", "POST", "/api/todayList/getFavouriteInfo", 0, "ret_data", LIST),
    ("api", "POST", "/api/errorupload", None, None, None),
    ("api", "POST", "/api/client_log_upload", None, None, None),
    ("api", "POST", "/api/tarn_wick_exception", None, None, None),
    ("api", "POST", "/api/favouriteList/dislike", 1, None, None),
    ("api", "POST", "/refreshIPStatus", 1, "data", LIST),
    ("api", "POST", "/api/SetToken", 1, "ret_data", None),  # the account's token
    ("shop", "POST", "/user/get_white_list", 1, "ret_data", LIST),
    ("shop", "POST", "/user/del_white_ip", 1, None, None),
    ("shop", "POST", "/user/save_white_ip", 1, "ret_data", OBJECT),
    ("shop", "POST", "/user/update_white_mark", 1, None, None),
    ("api", "POST", "/api/JuheMsg", 1, "data", LIST),
    ("api", "POST", "/api/get_ips_package", 1, "data", LIST),
    ("api", "POST", "/api/get_unlimit_package", 1, "data", LIST),
    ("api", "POST", "/api/get_static_house_country", 1, "data", LIST),
    ("shop", "POST", "/static_house/get_num_price_by_country", None, None, None),
    ("api", "POST", "/api/get_ucloud_country", 1, "data", LIST),
    ("api", "POST", "/api/get_isp_country", 1, "data", LIST),
    ("shop", "POST", "/user/add_order", 1, "ret_data", {"order": "1"}),
    ("shop", "POST", "/pay/paypal_pay", 1, "ret_data", {"link": "https://www.orvanet.invalid/payment"}),
    ("shop", "POST", "/get_order_pay_status", 1, None, None),
    ("shop", "POST", "/getCouponCodeInfo", 1, None, None),
    ("api", "POST", "/api/suggestionType", 0, "ret_data", LIST),
    ("api", "POST", "/api/suggestionBox", 1, None, None),
]

# The static-IP, price and shop routes answer only a request that carries the account's bearer
# header ("Authorization: Bearer <token>"; the token may still be empty before a sign-in).
BEARER_ROUTES = {
    ("api", "/api/get_static_todaylist"), ("api", "/api/get_ucloud_todaylist"),
    ("api", "/api/get_static_region"), ("api", "/api/get_static_ip_info"), ("api", "/api/get_static_ip"),
    ("api", "/api/bind_static_ip"), ("api", "/api/static_ip_renew"),
    ("api", "/api/get_ips_package"), ("api", "/api/get_unlimit_package"),
    ("api", "/api/get_static_house_country"), ("shop", "/static_house/get_num_price_by_country"),
    ("api", "/api/get_ucloud_country"), ("api", "/api/get_isp_country"),
    ("shop", "/user/add_order"), ("shop", "/pay/paypal_pay"), ("shop", "/get_order_pay_status"),
    ("shop", "/getCouponCodeInfo"),
}


def has_bearer(request) -> bool:
    scheme, _, _ = (request.header("Authorization") or "").strip().partition(" ")
    return scheme == "Bearer"


# The engine's own calls (the same paths on resource are the client's line lists, above).
ENGINE_ROUTES = [
    ("api", "GET", engine_web.REGION_LIST),
    ("api", "POST", engine_web.RECORD_UPLOAD),
    ("api", "POST", engine_web.TODAY_COUNT),
]

# The area list's canned answer: a few countries with states and cities, then plain numbered
# ones, 120 in all, so that a client takes it (it refuses fewer than 100 countries).
AREA_SAMPLES = [
    ("US", "United States", [("CA", "California", [("LA", "Los Angeles"), ("SJ", "San Jose")]),
                             ("TX", "Texas", [("AUS", "Austin")])]),
    ("DE", "Germany", [("BY", "Bayern", [("MUC", "München")]), ("BE", "Berlin", [])]),
    ("JP", "Japan", [("13", "Tokyo", [("SHJ", "Shinjuku")])]),
    ("BR", "Brazil", [("SP", "São Paulo", [("SAO", "São Paulo")])]),
]


def area_list(count: int = 120) -> list:
    """The data of an area-list answer with count countries."""
    countries = [{"code": code, "name": name,
                  "state_list": [{"code": s_code, "name": s_name,
                                  "city_list": [{"code": c_code, "name": c_name} for c_code, c_name in cities]}
                                 for s_code, s_name, cities in states]}
                 for code, name, states in AREA_SAMPLES]
    for i in range(len(countries), count):
        countries.append({"code": f"Z{i:03d}", "name": f"Country {i:03d}",
                          "state_list": [{"code": "S1", "name": "State One",
                                          "city_list": [{"code": "C1", "name": "City One"}]}]})
    return countries[:count]


DEFAULT_ACCOUNT = {
    "username": "demo", "password": "demo-pass", "uid": 1001, "email": "demo@orvanet.invalid",
    "session_id": "fake-session-id", "token": "fake-token", "server": "", "expire_time": 0,
    "ip_nums": 100, "isp": 0, "ucloud": 0,
}


def loopback_for(name: str) -> str:
    """A 127.x.y.z address of a name's own."""
    h = hashlib.sha1(name.encode()).digest()
    return f"127.{1 + h[0] % 250}.{h[1]}.{1 + h[2] % 250}"


def reply_from_json(spec: dict) -> Reply:
    """A reply from its script form (see the module's text)."""
    known = {"status", "json", "body", "body_b64", "headers", "delay", "cut", "hold", "steps", "no_length"}
    if unknown := set(spec) - known:
        raise ValueError(f"unknown reply keys {sorted(unknown)}")
    if spec.get("cut", "") not in ("", "close", "reset"):
        raise ValueError(f"cut is close or reset, not {spec['cut']!r}")
    body = spec["json"] if "json" in spec else spec.get("body", "")
    if "body_b64" in spec:
        body = base64.b64decode(spec["body_b64"])
    if "json" in spec and not isinstance(body, (dict, list)):
        body = json.dumps(body)
    return Reply(int(spec.get("status", 200)), body, dict(spec.get("headers", {})), spec.get("cut", ""),
                 float(spec.get("delay", 0)), bool(spec.get("hold", False)), list(spec.get("steps", [])),
                 bool(spec.get("no_length", False)))


def record_to_json(record: "Record") -> dict:
    out = {"seq": record.seq, "at": record.at, "role": record.role, "method": record.method,
           "target": record.target, "path": record.path, "header_lines": record.header_lines,
           "body": record.body.decode("utf-8", "replace"), "body_b64": base64.b64encode(record.body).decode()}
    try:
        out["parts"] = [{"header_lines": p.header_lines, "name": p.name, "filename": p.filename,
                         "value": p.text, "value_b64": base64.b64encode(p.value).decode()} for p in record.parts()]
    except ValueError:
        out["parts"] = None
    return out


class Record(Request):
    """One request as the fake saw it."""

    seq: int = 0
    role: str = ""
    at: float = 0.0  # when it was answered, in Unix seconds

    @classmethod
    def of(cls, request: Request, role: str, seq: int) -> "Record":
        record = cls(request.method, request.target, request.headers, request.body, request.server_name,
                     request.header_lines)
        record.role, record.seq, record.at = role, seq, time.time()
        return record

    def field(self, name: str) -> str | None:
        """The first form part of that name, as text; None when there is none."""
        return next((p.text for p in self.parts() if p.name == name), None)

    @property
    def field_names(self) -> list[str]:
        return [p.name for p in self.parts()]


class FakeService:
    def __init__(self, directory: Path, addresses: dict[str, str] | None = None, name: str = "",
                 untrusted: tuple[str, ...] = (), account: dict | None = None, public_ip: str = "198.51.100.7",
                 **service_overrides):
        """`addresses` gives each role its loopback address (else derived from `name`); the roles
        in `untrusted` get a certificate of another CA than the one in ca_file."""
        self.directory = Path(directory)
        self.directory.mkdir(parents=True, exist_ok=True)
        self.addresses = dict(addresses or {role: loopback_for(f"{name}|{role}") for role in ROLES})
        self.ca = TestCA(self.directory / "ca")
        self.other_ca = TestCA(self.directory / "other-ca", "Orvanet Other CA") if untrusted else None
        self.account = dict(DEFAULT_ACCOUNT, **(account or {}))
        self.public_ip = public_ip
        self.today: list[dict] = []  # the engine's today-list pages
        self.pictures: list[dict] = []  # the advertisement pictures, see offer_pictures
        base = json.loads((SOURCE_DIR / "service.json").read_text())
        self.main_key = service_overrides.get("main_key", base["main_key"])
        self._lock = threading.Lock()
        self._queued: dict[tuple[str, str], deque[Reply]] = {}
        self._defaults: dict[tuple[str, str], Reply] = {}
        self._records: list[Record] = []
        self._seq = 0
        self.servers: dict[str, WebServer] = {}
        for role, ip in self.addresses.items():
            ca = self.other_ca if role in untrusted else self.ca
            server = WebServer(ip, ca.issue(f"{role}-{ip}", ips=(ip,)))
            server.fallback = self._answerer(role)
            self.servers[role] = server
        self.hosts = {role: f"{s.host}:{s.port}" for role, s in self.servers.items()}
        self.public_ip_url = self.servers["echo"].url(ECHO_PATH)
        base.update(api_host=self.hosts["api"], resource_host=self.hosts["resource"], shop_host=self.hosts["shop"],
                    ca_file=str(self.ca.ca_file), public_ip_url=self.public_ip_url,
                    test_web_host=self.addresses["api"], network_test=CLOSED, check_url=f"http://{CLOSED}/")
        base.update(service_overrides)
        self.settings = base
        self.service_json = self.directory / "service.json"
        self.service_json.write_text(json.dumps(base, indent=2))
        for server in self.servers.values():
            server.start()

    # ---- scripts ----
    def push(self, role: str, path: str, *replies: Reply | Callable[[Record], Reply]) -> None:
        """Replies answered once each, in order, before the default; a callable makes its reply
        from the request's record."""
        with self._lock:
            self._queued.setdefault((role, path), deque()).extend(replies)

    def set_default(self, role: str, path: str, reply: Reply | Callable[[Record], Reply]) -> None:
        with self._lock:
            self._defaults[(role, path)] = reply

    def offer_pictures(self, pictures: list[dict]) -> None:
        """The advertisement pictures the picture list names and the api host serves (see the
        module's text)."""
        with self._lock:
            self.pictures = [dict(p) for p in pictures]

    def release(self) -> None:
        """Sends every held reply."""
        for server in self.servers.values():
            server.release()

    def seed(self, seed: dict) -> None:
        """Canned answers from a seed file's content (see the module's text)."""
        self.account.update(seed.get("account", {}))
        self.public_ip = seed.get("public_ip", self.public_ip)
        for entry in seed.get("defaults", []):
            self.set_default(entry["role"], entry["path"], reply_from_json(entry["reply"]))
        for entry in seed.get("queue", []):
            self.push(entry["role"], entry["path"], *map(reply_from_json, entry["replies"]))
        if "pictures" in seed:
            self.offer_pictures(seed["pictures"])

    def clear(self) -> None:
        """Forgets the records, the queued replies and the scripted defaults."""
        with self._lock:
            self._records.clear()
            self._queued.clear()
            self._defaults.clear()

    # ---- records ----
    def records(self, role: str | None = None, path: str | None = None, since: int = 0) -> list[Record]:
        with self._lock:
            return [r for r in self._records
                    if (role is None or r.role == role) and (path is None or r.path == path) and r.seq > since]

    def wait_for(self, role: str, path: str, count: int = 1, timeout: float = 20.0) -> list[Record]:
        end = time.monotonic() + timeout
        while len(found := self.records(role, path)) < count:
            if time.monotonic() > end:
                raise TimeoutError(f"{count} request(s) to {role} {path} awaited, {len(found)} came")
            time.sleep(0.02)
        return found

    def decipher(self, text: str) -> str:
        """A value enciphered with the shared text cipher under the main key, in clear."""
        return md_decode(text, self.main_key).decode()

    def encipher(self, text: str) -> str:
        return md_encode(text, self.main_key)

    def url(self, role: str, path: str) -> str:
        return f"https://{self.hosts[role]}{path}"

    def tls_failures(self, role: str) -> list[str]:
        return list(self.servers[role]._httpd.tls_failures)

    def stop(self) -> None:
        for server in self.servers.values():
            server.stop()

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.stop()

    # ---- answers ----
    def _answerer(self, role: str):
        def answer(request: Request) -> Reply:
            with self._lock:
                self._seq += 1
                record = Record.of(request, role, self._seq)
                self._records.append(record)
                if (role, request.path) in BEARER_ROUTES and not has_bearer(request):
                    return Reply(401, {"code": 401, "msg": "Unauthorized"})
                queue = self._queued.get((role, request.path))
                scripted = queue.popleft() if queue else self._defaults.get((role, request.path))
            if callable(scripted):
                return scripted(record)
            return scripted or self.default_reply(role, request)
        return answer

    def default_reply(self, role: str, request: Request) -> Reply:
        path = request.path
        if role == "echo":
            return Reply(200, self.public_ip, {"Content-Type": "text/plain"}) if path == ECHO_PATH else Reply(404)
        if role == "api" and path == engine_web.TODAY_PAGE and "offset" in _form_or_empty(request):
            return engine_web.today_page(self.today, request)
        if role == "api" and path == engine_web.TODAY_COUNT:
            return engine_web.today_count(self.today)
        for r_role, method, r_path in ENGINE_ROUTES:
            if (r_role, method, r_path) == (role, request.method, path):
                return copy.deepcopy(engine_web.engine_defaults()[path])
        for r_role, method, r_path, code, key, payload in CLIENT_ROUTES:
            if (r_role, method, r_path) == (role, request.method, path):
                return Reply(200, self._success(path, code, key, payload), {"Content-Type": "application/json"})
        if role == "api" and request.method == "GET" and path.startswith(PICTURE_PREFIX):
            return self._picture(unquote(path[len(PICTURE_PREFIX):]))
        return Reply(404, "not found")

    def _success(self, path: str, code, key, payload):
        a = self.account
        if path == "/api/socks/login":
            info = {k: a[k] for k in ("uid", "username", "email", "ip_nums", "isp", "ucloud")}
            info["pwd"] = self.encipher(a["password"])
            return {"code": 0, "msg": "success", "timestamp": int(time.time()),
                    "ret_data": {"session_id": a["session_id"], "expire_time": a["expire_time"],
                                 "server": a["server"], "token": a["token"], "info": info}}
        if path == "/api/SetToken":
            return {"code": 1, "msg": "success", "ret_data": {"token": a["token"]}}
        if path == "/api/check/ip/test":
            return {"code": 0, "msg": "success", "ret_data": {"ip": self.public_ip}}
        if path == "/ClientSource/img.json":
            return {"AD": [], "PIC": []}
        if path == "/api/getfilelist" and self.pictures:
            return {"code": 0, "msg": "success",
                    "ret_data": [{k: p[k] for k in ("pic_name", "pic_link", "pic_type", "weight") if k in p}
                                 for p in self.pictures]}
        if path == "/api/get_area_list":
            return {"code": 0, "msg": "success", "data": area_list()}
        answer = {"code": 0 if code is None else code, "msg": "success"}
        if key:
            answer[key] = copy.deepcopy(payload)
        return answer


    def _picture(self, name: str) -> Reply:
        picture = next((p for p in self.pictures if p.get("pic_name") == name), None)
        if picture is None:
            return Reply(404, "not found")
        file = FAKES_DIR / picture.get("file", f"pictures/{name}")
        if not file.is_file():
            return Reply(404, "not found")
        content_type = PICTURE_TYPES.get(file.suffix.lower(), "application/octet-stream")
        return Reply(200, file.read_bytes(), {"Content-Type": content_type})


def _form_or_empty(request: Request) -> dict:
    try:
        return request.form()
    except ValueError:
        return {}


# ---- the program: a control interface on plain HTTP ----
#
# Control (plain HTTP, JSON bodies):
#   GET  /config                      the printed line again
#   POST /push     {"role", "path", "replies": [reply...]}
#   POST /default  {"role", "path", "reply"}
#   POST /seed     a seed file's content
#   POST /release  held replies go out
#   POST /clear    records, queues and scripted defaults forgotten
#   GET  /records?role=R&path=P&since=N   [record...] with seq, at, role, method, target, path,
#                                         header_lines, body, body_b64, parts (or null)
#   POST /decipher {"text"} -> {"plain"}
#   POST /stop     ends the program

def _control_handler(service: FakeService, banner: dict, stopped: threading.Event):
    class Handler(BaseHTTPRequestHandler):
        protocol_version = "HTTP/1.1"

        def log_message(self, *args):
            pass

        def _send(self, status: int, obj) -> None:
            data = json.dumps(obj, ensure_ascii=False).encode()
            self.send_response(status)
            self.send_header("Content-Type", "application/json")
            self.send_header("Content-Length", str(len(data)))
            self.end_headers()
            self.wfile.write(data)

        def do_GET(self):
            url = urlsplit(self.path)
            query = {k: v[0] for k, v in parse_qs(url.query).items()}
            if url.path == "/config":
                return self._send(200, banner)
            if url.path == "/records":
                found = service.records(query.get("role"), query.get("path"), int(query.get("since", 0)))
                return self._send(200, [record_to_json(r) for r in found])
            self._send(404, {"error": "no such control route"})

        def do_POST(self):
            length = int(self.headers.get("Content-Length") or 0)
            try:
                arg = json.loads(self.rfile.read(length) or b"{}")
                path = urlsplit(self.path).path
                if path == "/push":
                    service.push(arg["role"], arg["path"], *map(reply_from_json, arg["replies"]))
                elif path == "/default":
                    service.set_default(arg["role"], arg["path"], reply_from_json(arg["reply"]))
                elif path == "/seed":
                    service.seed(arg)
                elif path == "/release":
                    service.release()
                elif path == "/clear":
                    service.clear()
                elif path == "/decipher":
                    return self._send(200, {"plain": service.decipher(arg["text"])})
                elif path == "/stop":
                    stopped.set()
                else:
                    return self._send(404, {"error": "no such control route"})
            except (KeyError, ValueError, TypeError) as e:
                return self._send(400, {"error": str(e)})
            self._send(200, {"ok": True})

    return Handler


def main(argv=None) -> int:
    parser = argparse.ArgumentParser(description="A local fake of the service's web interface.")
    parser.add_argument("--dir", help="where service.json and the CA go (default: a new temporary folder)")
    parser.add_argument("--name", default="", help="the roles' loopback addresses are derived from it")
    parser.add_argument("--seed", help="a seed file of canned answers")
    parser.add_argument("--control", default="127.0.0.1:0", help="HOST:PORT of the control interface")
    args = parser.parse_args(argv)
    directory = Path(args.dir) if args.dir else Path(tempfile.mkdtemp(prefix="orv-fake-service-"))
    service = FakeService(directory, name=args.name or f"{directory}|{os.getpid()}")
    if args.seed:
        service.seed(json.loads(Path(args.seed).read_text()))
    host, _, port = args.control.rpartition(":")
    stopped = threading.Event()
    banner = {"service_json": str(service.service_json), "ca_file": str(service.ca.ca_file),
              "public_ip_url": service.public_ip_url, "hosts": service.hosts}
    control = ThreadingHTTPServer((host, int(port)), _control_handler(service, banner, stopped))
    control.daemon_threads = True
    banner["control"] = f"http://{host}:{control.server_address[1]}"
    threading.Thread(target=control.serve_forever, args=(0.05,), daemon=True).start()
    signal.signal(signal.SIGTERM, lambda *_: stopped.set())
    print(json.dumps(banner), flush=True)
    try:
        while not stopped.wait(0.2):
            pass
    except KeyboardInterrupt:
        pass
    control.shutdown()
    service.stop()
    return 0


if __name__ == "__main__":
    sys.exit(main())
