"""The one account of the local stand-in, as the service keeps it for a run: the lines it bound
today (joined when the authentication gateway accepts a session, charged once per paid period),
its SOCKS5 IP count, its static ISP holdings and IPs, its datacenter IPs, its favourites, its IP
allow-list and the feedback it sent. `DemoAccount.install(service, gateway)` makes the fake
service's routes and the fake gateway's answers read and change that state; `save()` and `load()`
keep it in a JSON file between two runs when asked to.

The plans and prices come from the seed file (tests/fakes/demo_seed.json) as canned answers; the
feedback categories and the bulletins are here."""
import copy
import hashlib
import ipaddress
import json
import threading
import time
from pathlib import Path

from fakes.web import Reply

PAID_PERIOD = 43200  # a line bound again within this many seconds of its charged bind costs nothing
TODAY_SPAN = 86400  # the today list holds the lines of the last day
STATIC_LIFE = 7 * 86400  # the paid period of a static ISP IP taken from the pool
DC_LIFE = 30 * 86400

# Accepted, and the account has no IP left to pay a new line with (the gateways' codes).
ACCEPTED, NO_IP_LEFT = 1, -3

FEEDBACK_TYPES = [
    {"id": 1, "suggestion_type": "連線問題", "suggestion_eng": "Connection problem"},
    {"id": 2, "suggestion_type": "計費問題", "suggestion_eng": "Billing question"},
    {"id": 3, "suggestion_type": "功能建議", "suggestion_eng": "Feature request"},
]
DC_REGIONS = ("JP-13", "SG-01")  # regions of the seed's datacenter price table

BULLETINS = [
    {"id": 7, "title": "Welcome to the local stand-in",
     "content": "<p>Everything here is served by a fake on this machine. Read more on "
                "<a href=\"https://www.orvanet.invalid/help\">the help page</a>.</p>"
                "<p><img src=\"https://www.orvanet.invalid/banner.png\" alt=\"banner\"></p>"},
    {"id": 8, "title": "Maintenance window", "content": "<p>No maintenance is planned for the stand-in.</p>"},
]


def envelope(code, msg="success", **payload) -> Reply:
    return Reply(200, dict({"code": code, "msg": msg}, **payload), {"Content-Type": "application/json"})


def form_of(record) -> dict:
    try:
        return record.form()
    except ValueError:
        return {}


def seeded(seed: dict, path: str):
    """The canned answer of a path in a seed file's defaults."""
    return next(d["reply"]["json"] for d in seed["defaults"] if d["path"] == path)


class DemoAccount:
    def __init__(self, service, seed: dict, lines: list[dict], isp_ips: list[str], dc_ips: list[str],
                 state_file: Path | None = None):
        """`seed`: the seed file's content (the static ISP holdings start from its answer);
        `lines`: the line list's entries (sn and server enciphered as delivered);
        `isp_ips`: the static ISP IPs on offer; `dc_ips`: the datacenter IPs the account holds."""
        self.service = service
        self.lines = {service.decipher(line["sn"]): line for line in lines}
        self.state_file = state_file
        self._lock = threading.Lock()
        now = int(time.time())
        self.state = {
            "ip_nums": int(service.account["ip_nums"]),
            "today": [],  # the lines bound today, as the today list answers them
            "charged": {},  # deciphered sn -> time of the charged bind
            "isp_offer": [{"ip": ip, "isp_type": "isp", "sn": service.encipher(f"DEMO-STATIC-{n + 1}"),
                           "isp": "demo-pool", "CountryCode": "US", "City": "Dayton"} for n, ip in enumerate(isp_ips)],
            "isp_holdings": copy.deepcopy(seeded(seed, "/api/get_static_ip_info")["ret_data"]),
            "isp_today": [],
            "dc_today": [{"ip": ip, "region": DC_REGIONS[n % len(DC_REGIONS)], "status": 1, "isp": "demo-dc",
                          "sn": service.encipher(f"DEMO-DC-{n + 1}"), "bind_time": now - 86400,
                          "expire_time": now - 86400 + DC_LIFE} for n, ip in enumerate(dc_ips)],
            "favourites": {},  # plan type -> ip -> entry
            "allow_list": [],
            "next_allow_id": 1,
            "feedback": [],
        }
        if state_file and state_file.exists():
            self.state.update(json.loads(state_file.read_text()))

    # ---- keeping the state ----
    def save(self) -> None:
        if self.state_file:
            with self._lock:
                text = json.dumps(self.state, ensure_ascii=False, indent=1)
            self.state_file.write_text(text)

    def snapshot(self) -> dict:
        with self._lock:
            return copy.deepcopy(self.state)

    # ---- wiring ----
    def install(self, service, gateway) -> None:
        routes = {
            ("api", "/api/socks/login"): self.sign_in,
            ("api", "/api/socks/get_ip"): lambda r: envelope(0, ret_data={"ip_num": self.ip_nums()}),
            ("api", "/api/todayList/getInfo"): self.today_answer,
            ("api", "/api/todayList/getNum"): lambda r: envelope(1, "", ret_data=len(self.today())),
            ("api", "/api/todayList/getFavouriteInfo"): self.favourite_list,
            ("api", "/api/favouriteList/test"): self.favourite_add,
            ("api", "/api/favouriteList/remark"): self.favourite_remark,
            ("api", "/api/favouriteList/dislike"): self.favourite_remove,
            ("shop", "/user/get_white_list"): self.allow_list,
            ("shop", "/user/save_white_ip"): self.allow_add,
            ("shop", "/user/del_white_ip"): self.allow_remove,
            ("shop", "/user/update_white_mark"): self.allow_remark,
            ("api", "/api/suggestionType"): lambda r: envelope(0, ret_data=copy.deepcopy(FEEDBACK_TYPES)),
            ("api", "/api/suggestionBox"): self.feedback,
            ("api", "/api/JuheMsg"): self.bulletins,
            ("api", "/api/get_static_ip"): lambda r: envelope(0, ret_data=self._copy("isp_offer")),
            ("api", "/api/get_static_ip_info"): lambda r: envelope(0, ret_data=self._copy("isp_holdings")),
            ("api", "/api/bind_static_ip"): self.bind_static,
            ("api", "/api/get_static_todaylist"): lambda r: envelope(0, ret_data=self._copy("isp_today")),
            ("api", "/api/get_ucloud_todaylist"): lambda r: envelope(0, ret_data=self._copy("dc_today")),
        }
        for (role, path), answer in routes.items():
            service.set_default(role, path, answer)
        gateway.default = self.authenticate

    def _copy(self, key):
        with self._lock:
            return copy.deepcopy(self.state[key])

    # ---- the account's figures ----
    def ip_nums(self) -> int:
        with self._lock:
            return self.state["ip_nums"]

    def sign_in(self, record) -> Reply:
        # The fake's own answer, with the figures of the run.
        a = self.service.account
        with self._lock:
            a["ip_nums"] = self.state["ip_nums"]
            a["isp"] = sum(h["balance"] for h in self.state["isp_holdings"]) + len(self.state["isp_today"])
            a["ucloud"] = len(self.state["dc_today"])
        return Reply(200, self.service._success("/api/socks/login", 0, "ret_data", None),
                     {"Content-Type": "application/json"})

    # ---- lines bound today ----
    def today(self) -> list[dict]:
        cutoff = int(time.time()) - TODAY_SPAN
        with self._lock:
            self.state["today"] = [e for e in self.state["today"] if e["bind_time"] > cutoff]
            return copy.deepcopy(self.state["today"])

    def today_answer(self, record) -> Reply:
        form = form_of(record)
        entries = self.today()
        if "offset" in form:  # the engine's pages of 500
            page = int(form["offset"]) if form["offset"].isdigit() else 0
            return envelope(1, "", ret_data=entries[(page - 1) * 500:page * 500] if page > 0 else [])
        return envelope(0, ret_data=entries)

    def authenticate(self, frame) -> dict:
        """The gateway's answer to a session authentication: a line of the line list is accepted,
        charged unless it was charged within the paid period, and joins the today list."""
        body = frame.body if frame.method in ("SessionAuth", "SessionBatchAuth") else {}
        sessions = body.get("List", []) if frame.method == "SessionBatchAuth" else [body]
        codes = {}
        for session in sessions:
            codes[session.get("Sn", "")] = self._bind(session, 1 if frame.method == "SessionBatchAuth" else 0)
        code = next(iter(codes.values()), 0)
        return {"do": "accept", "code": code, "codes": codes, "ip_num": self.ip_nums()}

    def _bind(self, session: dict, bind_type: int) -> int:
        sn = session.get("Sn", "")
        line = self.lines.get(sn)
        if line is None:
            return -2  # not one of the account's lines
        now = int(time.time())
        with self._lock:
            charged_at = self.state["charged"].get(sn, 0)
            if now - charged_at >= PAID_PERIOD:
                if self.state["ip_nums"] < 1:
                    return NO_IP_LEFT
                self.state["ip_nums"] -= 1
                self.state["charged"][sn] = charged_at = now
            entry = {"username": self.service.account["username"], "bind_time": charged_at,
                     "sn": line["sn"], "server": line["server"], "session_id": session.get("SessionId", ""),
                     "ip": line["ip"], "country": line.get("country", ""), "state": line.get("state", ""),
                     "city": line.get("city", ""), "postal": line.get("postal", ""), "isp": line.get("isp", ""),
                     "iso": line.get("country", ""), "status": "Online", "server_region": line.get("server_region", ""),
                     "offline_time": 0, "bind_type": bind_type, "is_unlimit": False}
            self.state["today"] = [e for e in self.state["today"] if e["ip"] != line["ip"]] + [entry]
        return ACCEPTED

    # ---- favourites ----
    def favourite_list(self, record) -> Reply:
        plan = form_of(record).get("plantype", "")
        today = {e["ip"]: e for e in self.today()}
        with self._lock:
            favourites = list(self.state["favourites"].get(plan, {}).values())
        answer = []
        for fav in favourites:
            entry = dict(fav)
            bound = today.get(fav["ip"])
            entry["bind_time"] = bound["bind_time"] if bound else 0
            entry["session_id"] = bound["session_id"] if bound else fav["session_id"]
            answer.append(entry)
        return envelope(0, ret_data=answer)

    def favourite_add(self, record) -> Reply:
        form = form_of(record)
        plan, ip = form.get("plantype", ""), form.get("ip", "")
        line = next((l for l in self.lines.values() if l["ip"] == ip), None)
        if line is None:
            return envelope(-1, "ip not found")
        with self._lock:
            held = self.state["favourites"].setdefault(plan, {})
            if ip in held:
                return envelope(0, "exist")
            held[ip] = {"sn": form.get("sn") or line["sn"], "server": form.get("server") or line["server"],
                        "session_id": form.get("session_id", ""), "ip": ip, "country": line.get("country", ""),
                        "state": line.get("state", ""), "city": line.get("city", ""), "postal": line.get("postal", ""),
                        "isp": line.get("isp", ""), "iso": line.get("country", ""), "status": "Online",
                        "server_region": line.get("server_region", ""), "remarks": ""}
        return envelope(1, f"success;{ip}")

    def favourite_remark(self, record) -> Reply:
        form = form_of(record)
        with self._lock:
            fav = self.state["favourites"].get(form.get("planType", ""), {}).get(form.get("ip", ""))
            if fav is None:
                return envelope(-1, "not in favourites")
            fav["remarks"] = form.get("remarks", "")
        return envelope(1)

    def favourite_remove(self, record) -> Reply:
        form = form_of(record)
        with self._lock:
            if self.state["favourites"].get(form.get("plantype", ""), {}).pop(form.get("ip", ""), None) is None:
                return envelope(-1, "not in favourites")
        return envelope(1)

    # ---- the IP allow-list ----
    def allow_list(self, record) -> Reply:
        return envelope(1, ret_data={"list": self._copy("allow_list")})

    def allow_add(self, record) -> Reply:
        ip = form_of(record).get("ip", "").strip()
        try:
            ipaddress.IPv4Address(ip)
        except ValueError:
            return envelope(0, "invalid ip")
        now = int(time.time())
        with self._lock:
            entry = next((e for e in self.state["allow_list"] if e["mark_ip"] == ip), None)
            if entry is None:
                entry = {"id": self.state["next_allow_id"], "mark_ip": ip, "created_at": now, "mark": ""}
                self.state["next_allow_id"] += 1
                self.state["allow_list"].append(entry)
            return Reply(200, {"code": 1, "msg": "success", "ret_data": entry["id"], "timestamp": now})

    def _edit_allow_entry(self, record, change) -> Reply:
        """Applies change(form, entry) to the entry the form's id names; an unknown id is refused."""
        form = form_of(record)
        with self._lock:
            entry = next((e for e in self.state["allow_list"] if str(e["id"]) == form.get("id", "")), None)
            if entry is None:
                return envelope(0, "no such entry")
            change(form, entry)
        return envelope(1)

    def allow_remove(self, record) -> Reply:
        return self._edit_allow_entry(record, lambda form, entry: self.state["allow_list"].remove(entry))

    def allow_remark(self, record) -> Reply:
        return self._edit_allow_entry(record, lambda form, entry: entry.update(mark=form.get("mark", "")))

    # ---- feedback and bulletins ----
    def feedback(self, record) -> Reply:
        form = form_of(record)
        known = {str(t["id"]) for t in FEEDBACK_TYPES}
        if form.get("suggestion_type") not in known or not form.get("suggestion_info", "").strip():
            return envelope(0, "please choose a category and write your feedback")
        with self._lock:
            self.state["feedback"].append({"type": int(form["suggestion_type"]), "text": form["suggestion_info"],
                                           "email": form.get("email", ""), "at": int(time.time())})
        return envelope(1)

    def bulletins(self, record) -> Reply:
        day = 86400
        start = int(time.time()) // day * day
        return envelope(1, data=[dict(b, createTime=start - n * day) for n, b in enumerate(BULLETINS)])

    # ---- static ISP IPs ----
    def bind_static(self, record) -> Reply:
        form = form_of(record)
        now = int(time.time())
        with self._lock:
            offer = self.state["isp_offer"]
            taken = next((o for o in offer if o["ip"] == form.get("ip")), None) or (offer[0] if offer else None)
            region = form.get("region", "")
            holding = next((h for h in self.state["isp_holdings"] if h["balance"] > 0
                            and region in ("", h["region"])), None)
            if taken is None or holding is None:
                return envelope(-1, "no static IP left to bind")
            offer.remove(taken)
            holding["balance"] -= 1
            self.state["isp_today"].append({"ip": taken["ip"], "region": holding["region"], "status": 1,
                                            "isp_type": taken["isp_type"], "sn": taken["sn"], "isp": taken["isp"],
                                            "bind_time": now, "expire_time": now + STATIC_LIFE})
        return envelope(0, ret_data={"BindTime": now, "expireTime": now + STATIC_LIFE})


def session_id(sn: str, uuid: str) -> str:
    """A line's session id on one installation, as the client and the engine form it."""
    return hashlib.md5((sn + uuid).encode()).hexdigest()
