"""Shared pieces of the stress suite: the end-to-end fixtures, an engine rig whose output goes to
files (a long run must never stall on a full pipe), the engine's descriptor and memory figures
from /proc, and the sizes, which CI keeps small and a person scales up through the environment."""
import importlib.util
import json
import os
import subprocess
import sys
import time
from pathlib import Path

import pytest

_E2E = Path(__file__).resolve().parents[1] / "e2e"
sys.path.insert(0, str(_E2E))
_spec = importlib.util.spec_from_file_location("e2e_conftest", _E2E / "conftest.py")
_e2e = importlib.util.module_from_spec(_spec)
sys.modules["e2e_conftest"] = _e2e
_spec.loader.exec_module(_e2e)

# The fixtures and helpers of the end-to-end suite, under their own names.
ENGINE = _e2e.ENGINE
free_port = _e2e.free_port
wait_for_port = _e2e.wait_for_port
write_service_config = _e2e.write_service_config
ip = _e2e.ip
home = _e2e.home
make_fake_service = _e2e.make_fake_service
fake_service = _e2e.fake_service
# What the client's end-to-end helpers import from the conftest they find.
BIN_DIR = _e2e.BIN_DIR
SOURCE_DIR = _e2e.SOURCE_DIR
loopback_for = _e2e.loopback_for

from engine_util import (  # noqa: E402  (needs the path above)
    FILE_KEY, JSON_TYPE, MAIN_KEY, bind_form as _bind_form, call, engine_options, post_form)
from fakes.rpc_gateway import FakeGateway  # noqa: E402
from fakes.text_cipher import md_decode, md_encode  # noqa: E402
from strict_skips import pytest_runtest_makereport  # noqa: E402,F401  (a hook: skips that fail)


def size(name: str, ci: int) -> int:
    """A size of the suite: the CI value unless ORV_STRESS_<NAME> asks for another."""
    return int(os.environ.get(f"ORV_STRESS_{name.upper()}", ci))


def by_hand() -> bool:
    """ORV_STRESS_STRICT=1 turns the loose CI bounds into the strict ones."""
    return os.environ.get("ORV_STRESS_STRICT", "") == "1"


def report(name: str, **figures):
    """Figures a run measured, on the test's output and in ORV_STRESS_REPORT when that is set."""
    text = json.dumps({"test": name, **figures})
    print(text)
    if path := os.environ.get("ORV_STRESS_REPORT"):
        with open(path, "a") as f:
            f.write(text + "\n")


def descriptors(pid: int) -> int:
    return len(os.listdir(f"/proc/{pid}/fd"))


def descriptor_kinds(pid: int) -> list:
    """What the descriptors are, for a failure's message: a TCP socket by its ends and state."""
    tcp = {}
    for row in Path(f"/proc/{pid}/net/tcp").read_text().splitlines()[1:]:
        cells = row.split()
        local, remote, state, inode = cells[1], cells[2], cells[3], cells[9]
        ports = [int(end.split(":")[1], 16) for end in (local, remote)]
        tcp[inode] = f"tcp {ports[0]}->{ports[1]} state {state}"
    kinds = []
    for fd in os.listdir(f"/proc/{pid}/fd"):
        try:
            target = os.readlink(f"/proc/{pid}/fd/{fd}")
        except OSError:
            continue
        inode = target[len("socket:["):-1] if target.startswith("socket:[") else None
        kinds.append(tcp.get(inode, target) if inode else target)
    return sorted(kinds)


def rss_kib(pid: int) -> int:
    for row in Path(f"/proc/{pid}/status").read_text().splitlines():
        if row.startswith("VmRSS:"):
            return int(row.split()[1])
    raise RuntimeError("no VmRSS")


def settle(read, target, slack=0, timeout=10.0):
    """Polls read() until it is within slack of target (or below) and gives the last value."""
    end = time.monotonic() + timeout
    value = read()
    while value > target + slack and time.monotonic() < end:
        time.sleep(0.1)
        value = read()
    return value


def bind_form(sn: str, port: int, client_ip: str = "9.9.9.9", **overrides) -> dict:
    """The single bind's form of line sn, as the client sends it."""
    return _bind_form(sn, f"srv-{sn}", client_ip, port, f"sess-{sn}", **overrides)


class Rig:
    """One engine in debug mode whose every gateway is the fake on the test's own address; the
    engine can be killed and started again on the same home folder and ports."""

    def __init__(self, ip: str, home: Path, tmp: Path, gateway_default=None, env: dict | None = None,
                 files: int | None = None, **options):
        self.ip, self.home, self.tmp, self.files = ip, home, tmp, files
        self.gateway = FakeGateway([(ip, 6100), (ip, 6104)], default=gateway_default)
        # A range of one port of its own, so parallel engines do not contend for the same ports
        # and the engine's descriptors are steady once that port listens.
        options.setdefault("proxy_port_start", free_port("0.0.0.0"))
        options.setdefault("proxy_port_num", 1)
        self.options = engine_options(debug_ip=ip, debug_port=6000, **options)
        self.config = write_service_config(tmp / "service.json")
        self.env = dict(os.environ, HOME=str(home), ORV_SERVICE_CONFIG=str(self.config), **(env or {}))
        self.proc = None
        self.starts = 0

    @property
    def api_port(self) -> int:
        return int(self.options["api_port"])

    def start(self):
        self.starts += 1
        args = [str(ENGINE)] + [f"-{k}={v}" for k, v in self.options.items()]
        with open(self.tmp / f"engine-{self.starts}.out", "wb") as out, \
                open(self.tmp / f"engine-{self.starts}.err", "wb") as err:
            self.proc = subprocess.Popen(args, stdin=subprocess.PIPE, stdout=out, stderr=err, env=self.env,
                                         preexec_fn=self._limits)
        self.proc.stdin.write(b"pw\n")
        self.proc.stdin.close()
        wait_for_port(self.ip, self.api_port)
        wait_for_port(self.ip, int(self.options["proxy_port_start"]))
        return self

    def _limits(self):
        """Lets the engine hold `files` descriptors where the caller may raise its hard limit."""
        if self.files:
            import resource
            try:
                resource.setrlimit(resource.RLIMIT_NOFILE, (self.files, self.files))
            except (ValueError, OSError):
                pass

    def kill(self):
        if self.proc and self.proc.poll() is None:
            self.proc.kill()
        if self.proc:
            self.proc.wait(20)

    def alive(self) -> bool:
        return self.proc is not None and self.proc.poll() is None

    def stderr(self) -> bytes:
        return (self.tmp / f"engine-{self.starts}.err").read_bytes()

    def close(self):
        self.kill()
        self.gateway.close()

    def post(self, path: str, fields: dict | None = None):
        return post_form(self.ip, self.api_port, path, fields or {})

    def answer(self, path: str, fields: dict) -> dict:
        """The JSON answer of a route, deciphered when it is enciphered."""
        status, ctype, body = self.post(path, fields)
        assert (status, ctype) == (200, JSON_TYPE), (path, status, ctype, body[:200])
        return json.loads(body if body.startswith(b"{") else md_decode(body, MAIN_KEY))

    def file_sessions(self, sessions: list):
        """Writes the user-info file before a start, as an earlier run of the engine would have."""
        self.file().parent.mkdir(parents=True, exist_ok=True)
        self.file().write_text(md_encode(json.dumps(sessions), FILE_KEY))

    def sessions(self) -> dict:
        data = json.loads(self.post("/api/get_proxy_port")[2])["data"]
        return {s["port"]: s for s in data or []}

    def file(self) -> Path:
        return self.home / "Documents" / "ORV_Config" / f"{self.options['user']}.proxy"

    def filed(self) -> dict:
        """The sessions of the user-info file by port; fails when the file does not parse."""
        if not self.file().exists():
            return {}
        array = json.loads(md_decode(self.file().read_text(), FILE_KEY))
        assert isinstance(array, list)
        return {s["port"]: s for s in array}


def static_session(port: int, address: str) -> dict:
    """A static-IP session as the user-info file holds it: relayed to port 2000 of address."""
    return {"port": port, "sn": "", "client_ip": address, "server": address, "country": "", "server_region": "",
            "state": "", "city": "", "session_id": "", "ip_time": "30", "type": 0, "flow_limit": 0,
            "expired_time": 0, "bind_type": 2, "plan_type_key": "", "unlimit_server": "", "bind_status": "",
            "bind_message": "", "return_session": "", "return_code": 1, "auth_date": 0, "is_limit": False,
            "ip_num": 0, "change_key": ""}


@pytest.fixture
def rig(ip, home, tmp_path):
    """rig(sessions=[...], **Rig options): an engine started on a home folder whose user-info
    file holds the given sessions."""
    made = []

    def make(sessions=None, **kw):
        r = Rig(ip, home, tmp_path, **kw)
        made.append(r)
        if sessions is not None:
            r.file_sessions(sessions)
        return r.start()

    yield make
    for r in made:
        r.close()


class Upstream:
    """The SOCKS5 echo upstream (socks_upstream.py) in a process of its own on host:2000."""

    def __init__(self, host: str, mode: str = "echo"):
        self.host, self.mode = host, mode
        self.proc = None
        self.start()

    def start(self):
        script = Path(__file__).with_name("socks_upstream.py")
        self.proc = subprocess.Popen([sys.executable, str(script), self.host, "2000", self.mode],
                                     stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        assert self.proc.stdout.readline() == b"ready\n"
        return self

    def kill(self):
        if self.proc.poll() is None:
            self.proc.kill()
        self.proc.wait(10)
        self.proc.stdout.close()


@pytest.fixture
def upstream():
    made = []

    def make(host, mode="echo"):
        u = Upstream(host, mode)
        made.append(u)
        return u

    yield make
    for u in made:
        u.kill()
