"""The local stand-in alone (scripts/standin.py): what the demo account does through the routes
the client and the engine use changes what the next answers say, for the whole run and, when
asked, for the next one; every page finds data; both proxy modes reach loopback targets only."""
import http.client
import json
import os
import signal
import socket
import ssl
import struct
import subprocess
import uuid

import msgpack
import pytest

from conftest import SOURCE_DIR
from fakes.demo_account import session_id
from fakes.text_cipher import md_decode, md_encode

STANDIN = SOURCE_DIR / "scripts" / "standin.py"
LINE_SN = "DEMO-LINE-1"
CLIENT_UUID = "0b5f3c1e-demo-client"
# The package keys of the pricing page's duration buttons.
ISP_KEYS = {"week", "biweekly", "monthly", "bimonthly", "quarterly", "halfyearly"}
DC_KEYS = {"week", "month", "season"}


class Standin:
    def __init__(self, folder, keep=False):
        env = dict(os.environ, ORV_STANDIN_KEEP="1" if keep else "")
        self.folder = folder
        self.proc = subprocess.Popen(["/usr/bin/python3", str(STANDIN), str(folder)], env=env,
                                     stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        self.banner = json.loads(self.proc.stdout.readline())
        self.settings = json.loads(open(self.banner["service_json"]).read())
        self.key = self.settings["main_key"]
        self.tls = ssl.create_default_context(cafile=self.banner["ca_file"])
        self.seq = 0

    def post(self, role, path, fields=(), lang="en"):
        """A multipart form post as the client sends it, with its bearer header and "lang" last."""
        host, port = self.settings[f"{role}_host"].split(":")
        conn = http.client.HTTPSConnection(host, int(port), timeout=10, context=self.tls)
        boundary = uuid.uuid4().hex
        body = b"".join(f'--{boundary}\r\nContent-Disposition: form-data; name="{k}"\r\n\r\n{v}\r\n'.encode()
                        for k, v in [*fields, ("lang", lang)]) + f"--{boundary}--\r\n".encode()
        conn.request("POST", path, body, {"Content-Type": f"multipart/form-data; boundary={boundary}",
                                          "Authorization": "Bearer fake-token"})
        answer = conn.getresponse()
        assert answer.status == 200, (path, answer.status)
        return json.loads(answer.read())

    def user(self):
        return md_encode("demo", self.key)

    def authenticate(self, method, argument):
        """One RPC call to the gateway's SOCKS5 authentication port, as the engine frames it."""
        self.seq += 1
        payload = msgpack.packb(argument, use_bin_type=True)
        body = b"".join(struct.pack(">I", len(p)) + p for p in (b"FeeManager", method.encode(), b"", payload))
        with socket.create_connection((self.banner["gateway"], 6100), timeout=10) as s:
            s.sendall(struct.pack(">BBBBQI", 0x08, 0, 0, 0x30, self.seq, len(body)) + body)
            head = recv_exact(s, 16)
            rest = recv_exact(s, struct.unpack(">I", head[12:])[0])
        at = 0
        for _ in range(3):
            (n,) = struct.unpack_from(">I", rest, at)
            at += 4 + n
        return msgpack.unpackb(rest[at + 4:], raw=False)

    def stop(self):
        if self.proc.poll() is None:
            self.proc.send_signal(signal.SIGTERM)
        self.proc.wait(20)


def recv_exact(sock, n):
    data = b""
    while len(data) < n:
        chunk = sock.recv(n - len(data))
        assert chunk, "closed early"
        data += chunk
    return data


def session(sn=LINE_SN):
    return {"Port": 31000, "Sn": sn, "ClientIp": "198.51.100.21", "Server": "demo-line-1", "Country": "US",
            "ServerRegion": "US", "State": "Texas", "City": "Dallas", "SessionId": session_id(sn, CLIENT_UUID),
            "IpTime": "21600", "BindType": 0, "Account": "demo", "Password": "demo-pass"}


@pytest.fixture
def standin(tmp_path):
    made = []

    def start(keep=False):
        made.append(Standin(tmp_path / "standin", keep))
        return made[-1]

    yield start
    for s in made:
        s.stop()


def ip_count(s):
    return s.post("api", "/api/socks/get_ip")["ret_data"]["ip_num"]


def test_a_bound_line_joins_the_today_list_and_is_charged_once_per_paid_period(standin):
    s = standin()
    assert ip_count(s) == 100
    assert s.post("api", "/api/todayList/getInfo", [("username", s.user()), ("type", "0")])["ret_data"] == []
    first = s.authenticate("SessionAuth", session())
    assert (first["Code"], first["IpNum"]) == (1, 99)
    today = s.post("api", "/api/todayList/getInfo", [("username", s.user()), ("type", "0")])
    assert today["code"] == 0
    (entry,) = today["ret_data"]
    assert entry["ip"] == "198.51.100.21" and entry["status"] == "Online" and entry["bind_time"] > 0
    assert entry["session_id"] == session_id(LINE_SN, CLIENT_UUID)
    assert md_decode(entry["sn"], s.key).decode() == LINE_SN
    # The engine's own pages of the same list.
    assert s.post("api", "/api/todayList/getNum", [("username", s.user()), ("bindtype", "")])["ret_data"] == 1
    page = s.post("api", "/api/todayList/getInfo", [("username", s.user()), ("bindtype", ""), ("offset", "1")])
    assert [e["ip"] for e in page["ret_data"]] == ["198.51.100.21"]
    # A bind again within the paid period, single or batch, keeps the bind time and the count.
    again = s.authenticate("SessionAuth", session())
    batch = s.authenticate("SessionBatchAuth", {"ServerRegion": "US", "IsLimit": False, "IsFlow": False,
                                                "Account": "demo", "Password": "demo-pass", "List": [session()]})
    assert (again["Code"], again["IpNum"]) == (1, 99)
    assert [b["Code"] for b in batch] == [1]
    later = s.post("api", "/api/todayList/getInfo", [("username", s.user()), ("type", "0")])["ret_data"]
    assert [e["bind_time"] for e in later] == [entry["bind_time"]]
    # A serial the account was never offered is refused and costs nothing.
    assert s.authenticate("SessionAuth", session("NOT-A-LINE"))["Code"] == -2
    assert ip_count(s) == 99
    login = s.post("api", "/api/socks/login", [("username", "demo"), ("password", "demo-pass")])
    assert login["ret_data"]["info"]["ip_nums"] == 99


def test_a_static_isp_ip_bound_leaves_the_offer_and_lowers_the_holding(standin):
    s = standin()
    uid = [("uid", "1001")]
    (offer,) = s.post("api", "/api/get_static_ip", [("username", "demo"), ("region", "US-OH"), ("limit", "50"),
                                                    ("isp_type", "isp")])["ret_data"]
    assert offer["ip"] == s.banner["static_ip"]
    assert [h["balance"] for h in s.post("api", "/api/get_static_ip_info", uid)["ret_data"]] == [2]
    bound = s.post("api", "/api/bind_static_ip", [("username", "demo"), ("uid", "1001"), ("region", "US-OH"),
                                                  ("pool_tag", offer["isp"]), ("ip", offer["ip"]),
                                                  ("daytype", "week"), ("port", "31001"), ("isp_type", "isp")])
    assert bound["code"] == 0 and bound["ret_data"]["expireTime"] > bound["ret_data"]["BindTime"] > 0
    assert s.post("api", "/api/get_static_ip", [("region", "US-OH")])["ret_data"] == []
    assert [h["balance"] for h in s.post("api", "/api/get_static_ip_info", uid)["ret_data"]] == [1]
    assert [e["ip"] for e in s.post("api", "/api/get_static_todaylist", uid)["ret_data"]] == [offer["ip"]]
    assert s.post("api", "/api/bind_static_ip", [("region", "US-OH"), ("ip", offer["ip"])])["code"] != 0
    dc = s.post("api", "/api/get_ucloud_todaylist", uid)["ret_data"]
    assert [e["ip"] for e in dc] == s.banner["dc_ips"] and all(e["status"] == 1 for e in dc)
    assert s.post("api", "/api/socks/login", [("username", "demo")])["ret_data"]["info"]["ucloud"] == 2


# (route, form, the answer's success code) in the order a user edits the list; None: refused.
FAVOURITES = [
    ("/api/favouriteList/test", {"area": "US-Dallas-Texas", "ip": "198.51.100.21"}, 1),
    ("/api/favouriteList/test", {"area": "US-Dallas-Texas", "ip": "198.51.100.21"}, 0),
    ("/api/favouriteList/test", {"area": "?", "ip": "192.0.2.99"}, None),
    ("/api/favouriteList/remark", {"ip": "198.51.100.21", "planType": "", "remarks": "fast one"}, 1),
    ("/api/favouriteList/remark", {"ip": "192.0.2.99", "planType": "", "remarks": "x"}, None),
]


def test_favourites_and_the_allow_list_hold_what_the_user_edits(standin):
    s = standin()
    for path, form, code in FAVOURITES:
        answer = s.post("api", path, list(form.items()))
        assert answer["code"] == code if code is not None else answer["code"] not in (0, 1), (path, form, answer)
        if path.endswith("/test") and code == 1:
            assert answer["msg"].split(";")[1] == form["ip"]
    (fav,) = s.post("api", "/api/todayList/getFavouriteInfo", [("username", s.user())])["ret_data"]
    assert (fav["ip"], fav["remarks"], fav["status"]) == ("198.51.100.21", "fast one", "Online")
    assert s.post("api", "/api/todayList/getFavouriteInfo", [("username", s.user()), ("plantype", "unlimit")])[
        "ret_data"] == []
    assert s.post("api", "/api/favouriteList/dislike", [("ip", "198.51.100.21")])["code"] == 1
    assert s.post("api", "/api/favouriteList/dislike", [("ip", "198.51.100.21")])["code"] != 1
    assert s.post("api", "/api/todayList/getFavouriteInfo", [("username", s.user())])["ret_data"] == []

    assert s.post("shop", "/user/save_white_ip", [("ip", "not an ip"), ("white_type", "other")])["code"] != 1
    saved = s.post("shop", "/user/save_white_ip", [("ip", "203.0.113.5"), ("white_type", "other")])
    assert saved["code"] == 1 and saved["timestamp"] > 0
    assert s.post("shop", "/user/update_white_mark", [("id", str(saved["ret_data"])), ("mark", "home: desk"),
                                                      ("white_type", "other")])["code"] == 1
    (entry,) = s.post("shop", "/user/get_white_list", [("size", "500")])["ret_data"]["list"]
    assert (entry["id"], entry["mark_ip"], entry["mark"]) == (saved["ret_data"], "203.0.113.5", "home: desk")
    assert s.post("shop", "/user/del_white_ip", [("id", str(entry["id"])), ("white_type", "other")])["code"] == 1
    assert s.post("shop", "/user/del_white_ip", [("id", str(entry["id"])), ("white_type", "other")])["code"] != 1
    assert s.post("shop", "/user/get_white_list", [("size", "500")])["ret_data"]["list"] == []


def test_every_page_finds_data(standin):
    s = standin()
    kinds = s.post("api", "/api/suggestionType")
    assert kinds["code"] == 0 and len(kinds["ret_data"]) >= 2
    first = str(kinds["ret_data"][0]["id"])
    assert s.post("api", "/api/suggestionBox", [("username", "demo"), ("email", "d@example.org"),
                                                ("suggestion_type", first), ("suggestion_info", "works")])["code"] == 1
    assert s.post("api", "/api/suggestionBox", [("suggestion_type", first), ("suggestion_info", " ")])["code"] != 1
    packages = s.post("api", "/api/get_ips_package")
    assert packages["code"] == 1
    for caption in ("Popular Plan", "Enterprise Plan", "熱門計劃", "企業計劃"):
        assert [p for p in packages["data"] if p["tag"] == caption], caption
    isp = s.post("api", "/api/get_isp_country", [("isp_type", "")])
    for table in ("data", "data2", "data3"):
        prices = isp[table]["PriceInfo"]
        assert prices and all(set(p["price"]) == ISP_KEYS for p in prices), table
        assert {p["regioncode"] for p in prices} <= {g["regioncode"] for g in isp["allGeoMap"]}
    dc = s.post("api", "/api/get_ucloud_country")["data"]
    assert all(set(p["price"]) == set(p["origion_price"]) == DC_KEYS for p in dc["PriceInfo"])
    bulletins = s.post("api", "/api/JuheMsg", [("starttime", "0"), ("endtime", "2000000000")])
    assert bulletins["code"] == 1 and len(bulletins["data"]) == 2
    assert sum("<a href=" in b["content"] for b in bulletins["data"]) == 1
    assert s.post("api", "/api/client/socks_qt_check_update", [("version", "217"), ("type", "install")])["code"] != 1


def socks_connect(host, port, version, target, credentials=None):
    """A SOCKS handshake with the given version byte, as the engine's adapters make it."""
    sock = socket.create_connection((host, port), timeout=10)
    sock.sendall(bytes([version, 1, 2 if credentials else 0]))
    ver, method = recv_exact(sock, 2)
    assert ver == version
    if method == 2:
        user, password = (c.encode() for c in credentials)
        sock.sendall(bytes([1, len(user)]) + user + bytes([len(password)]) + password)
        assert recv_exact(sock, 2)[1] == 0
    t_host, t_port = target
    sock.sendall(bytes([version, 1, 0, 3, len(t_host)]) + t_host.encode() + struct.pack(">H", t_port))
    reply = recv_exact(sock, 10)
    return sock, reply[1]


def test_gateways_speak_both_proxy_modes_and_reach_loopback_only(standin, tmp_path):
    s = standin()
    target = s.banner["target"]
    echo_host, echo_port = target.split("/")[2].split(":")
    # The demo line's gateway: the service's SOCKS variant with the composed credentials.
    sock, rep = socks_connect(s.banner["gateway"], 6000, 8, (echo_host, int(echo_port)),
                              ("demo-US-Dallas-DEMO-LINE-1-demo-line-1-x-21600", "demo-pass"))
    tls = s.tls.wrap_socket(sock, server_hostname=echo_host)
    tls.sendall(f"GET /ip HTTP/1.1\r\nHost: {echo_host}\r\nConnection: close\r\n\r\n".encode())
    answer = b""
    while chunk := tls.recv(4096):
        answer += chunk
    tls.close()
    assert rep == 0 and answer.endswith(b"198.51.100.7")
    _, refused = socks_connect(s.banner["gateway"], 6000, 8, ("192.0.2.1", 443), ("u", "p"))
    assert refused != 0
    proxies = [f"http://{s.banner['gateway']}:6000"] + [
        f"{scheme}://{ip}:2000" for ip in [s.banner["static_ip"], *s.banner["dc_ips"]] for scheme in ("socks5h", "http")]
    for proxy in proxies:
        got = subprocess.run(["curl", "-sS", "--max-time", "5", "--cacert", s.banner["ca_file"], "-x", proxy, target],
                             capture_output=True, text=True, timeout=20)
        assert got.returncode == 0 and got.stdout.strip() == "198.51.100.7", (proxy, got.stderr)
    outside = subprocess.run(["curl", "-sS", "--max-time", "5", "-x", f"http://{s.banner['static_ip']}:2000",
                              "https://192.0.2.1/"], capture_output=True, text=True, timeout=20)
    assert outside.returncode != 0 and "403" in outside.stderr


@pytest.mark.parametrize("keep", [False, True])
def test_the_run_leaves_nothing_behind_unless_asked_to_keep_it(standin, tmp_path, keep):
    s = standin(keep)
    s.authenticate("SessionAuth", session())
    s.post("shop", "/user/save_white_ip", [("ip", "203.0.113.5"), ("white_type", "other")])
    s.stop()
    assert (tmp_path / "standin").exists() == keep
    if keep:
        again = standin(keep)
        assert ip_count(again) == 99
        assert [e["mark_ip"] for e in again.post("shop", "/user/get_white_list")["ret_data"]["list"]] == ["203.0.113.5"]
        assert len(again.post("api", "/api/todayList/getInfo", [("username", again.user())])["ret_data"]) == 1
