"""The client under faults while it runs, through the client harness: its engine killed again and
again while it binds, frees and turns its lists; a full disk under its list, message and
settings saves; a service that answers slowly, resets, fails, floods or nests; forged bind
reports and a flood of datagrams; a second start while the first client is busy.

Sizes are small by default (CI); ORV_STRESS_CLIENT_KILL_SECS, ORV_STRESS_CLIENT_KILL_EVERY_MS,
ORV_STRESS_CLIENT_BIG_BODY_MIB and ORV_STRESS_CLIENT_DATAGRAMS scale them up. Figures are printed
(and appended to ORV_STRESS_REPORT)."""
import json
import os
import random
import resource
import signal
import socket
import subprocess
import threading
import time
from pathlib import Path

import pytest

from conftest import BIN_DIR, loopback_for, report, rss_kib, size
from client_engine import ACCOUNT, ClientEngine, wait_until
from client_support import Harness
from engine_util import MAIN_KEY
from fakes.text_cipher import md_decode, md_encode
from fakes.web import Reply

JSON = {"Content-Type": "application/json"}
CLIENT = BIN_DIR / "Orvanet_S5_Proxy"


def engine_pid(harness: Harness):
    """The engine the client started: the harness's child process, if one runs."""
    children = Path(f"/proc/{harness.proc.pid}/task/{harness.proc.pid}/children").read_text().split()
    for pid in children:
        try:
            if "Orvanet_S5_Proxy_CP" in Path(f"/proc/{pid}/cmdline").read_bytes().decode(errors="replace"):
                return int(pid)
        except OSError:
            continue
    return None


def hwm_kib(pid: int) -> int:
    for row in Path(f"/proc/{pid}/status").read_text().splitlines():
        if row.startswith("VmHWM:"):
            return int(row.split()[1])
    raise RuntimeError("no VmHWM")


def round_trip(harness: Harness) -> float:
    """How long the GUI thread takes to answer a plain read."""
    began = time.monotonic()
    harness.get("isStart")
    return time.monotonic() - began


def config_folder(home: Path) -> Path:
    return home / "Documents" / "ORV_Config"


def lines_in_file(path: Path) -> list:
    """The entries of a list file; fails unless the file deciphers to a JSON array whole."""
    entries = json.loads(md_decode(path.read_text(), MAIN_KEY))
    assert isinstance(entries, list)
    return entries


# ---------------------------------------------------------------------------------------------
# The engine killed while the client works

def restart(rig: ClientEngine, timeout=90):
    """Starts the engine again as the pages do after it stopped, and waits for its first status
    answer; gives that answer's outcome."""
    c = rig.client
    seen = len(c.signals("sendServerStatus"))
    assert c.invoke("startProxy") is True
    return c.wait_signal("sendServerStatus", seen + 1, timeout=timeout)[seen]["args"][0]


def assert_port_table_whole(rig: ClientEngine):
    """Every port entry that names a line names one that a list holds, bound on that port."""
    for entry in rig.client.run("call", function="portTableLines", args=[]):
        assert entry["listed"], f"port {entry['port']} names a line no list holds"
        assert entry["linePort"] == entry["port"], entry
        assert entry["used"], entry


def test_the_engine_killed_again_and_again_while_the_client_binds_frees_and_turns(make_fake_service, home,
                                                                                   request):
    duration = size("client_kill_secs", 12)
    every = size("client_kill_every_ms", 2500) / 1000
    rig = ClientEngine(make_fake_service, home, request.node.nodeid, port_num=5)
    rng = random.Random(26)
    kills = restarts = binds = frees = turns = failures_signalled = 0
    try:
        rig.start()
        c = rig.client
        c.set(user="ipNums", value=1 << 30)  # every charged bind takes one
        end = time.monotonic() + duration
        next_kill = time.monotonic() + every * rng.uniform(0.5, 1.0)
        line = 0
        while time.monotonic() < end:
            if time.monotonic() >= next_kill:
                pid = engine_pid(c)
                if pid:
                    os.kill(pid, signal.SIGKILL)
                    kills += 1
                next_kill = time.monotonic() + every * rng.uniform(0.5, 1.5)
            if not c.get("isStart"):
                # The client saw its engine end: its ports are all free until the restart.
                wait_until(lambda: not c.get("isStart") and engine_pid(c) is None, 20, what="the engine gone")
                assert_port_table_whole(rig)
                assert rig.client_ports() == []
                assert restart(rig) is True
                restarts += 1
                wait_until(lambda: rig.engine_ports() is not None, 30, what="the engine's port route")
                assert_port_table_whole(rig)
                for suffix in ("_todayList.json", "_favouriteList.json"):
                    path = config_folder(home) / f"{ACCOUNT}{suffix}"
                    if path.exists():
                        lines_in_file(path)
                continue
            step = rng.random()
            if step < 0.5:
                line += 1
                rig.add_line(line)
                port = rng.choice(rig.range)
                outcome = rig.outcome("setPortSessionStatus", "setPortSession", f"sess-{line}", f"9.9.9.{line}",
                                      port, md_encode(f"srv{line}", MAIN_KEY), md_encode(f"SN-{line}", MAIN_KEY),
                                      0, "US-Dallas-Texas", "US", True, True, timeout=40)
                binds += 1
                failures_signalled += outcome[0] is False
            elif step < 0.75:
                used = rig.client_ports()
                if used:
                    c.invoke("freeOneProxyPort", rng.choice(used))
                    frees += 1
            else:
                c.run("call", function="doTodayListTurn", args=[])
                c.run("call", function="doLocalEvent", args=[])
                turns += 1
            assert_port_table_whole(rig)
            c.wait(100)
        assert c.proc.poll() is None, c.stderr[-3000:]
        assert kills > 0 and restarts > 0
        # A last calm run: the tables agree once the client has re-bound its today lines.
        if c.get("isStart"):
            c.invoke("setAllTodayPortSession", timeout=90)
            assert set(rig.client_ports()) <= set(rig.engine_ports())
        assert_port_table_whole(rig)
    finally:
        report("client_engine_kills", seconds=duration, kills=kills, restarts=restarts, binds=binds,
               bind_failures_signalled=failures_signalled, frees=frees, list_turns=turns)
        rig.close()


# ---------------------------------------------------------------------------------------------
# A full disk

def test_a_full_disk_keeps_every_file_and_tells_the_user(home, fake_service):
    # SIGXFSZ stays ignored in the client (Python would restore it), so a write past the limit
    # fails with EFBIG instead of killing the process.
    client = Harness(home, fake_service.service_json, restore_signals=False)
    try:
        client.set(user="userName", value=ACCOUNT)
        client.set("startPort", 40000)
        client.set("portNum", 5)
        client.invoke("createPortInfoList")
        client.invoke("checkSwitchChange", False)  # the settings file, and the folder for all
        for n in (1, 2, 3):
            client.run("call", function="addLine", args=["today", {
                "ip": f"9.9.8.{n}", "sn": md_encode(f"SN-{n}", MAIN_KEY), "server": md_encode(f"srv{n}", MAIN_KEY),
                "country": "US", "city": "Dallas", "bindTime": int(time.time())}])
        bulletin = {"id": 7, "createTime": 1700000000, "title": "Maintenance window", "content": "Sunday"}
        fake_service.push("api", "/api/JuheMsg", Reply(body={"code": 1, "msg": "", "data": [bulletin]}))
        client.invoke("getPublishMsgApiReq")
        assert client.wait_signal("publishMsgStatus")[0]["args"] == [True, ""]
        assert client.invoke("saveTodayList") is True
        folder = config_folder(home)
        files = {name: folder / name for name in (f"{ACCOUNT}_todayList.json", f"{ACCOUNT}_publshInfo.json",
                                                  "proxy.json")}
        before = {name: path.read_bytes() for name, path in files.items()}
        assert all(before.values())
        listing = sorted(p.name for p in folder.iterdir())

        # Saves queued by the answers above land, and are logged, before the disk fills.
        client.wait(500)
        # The disk is full: no file may grow past a few bytes.
        hard = resource.prlimit(client.proc.pid, resource.RLIMIT_FSIZE)[1]
        resource.prlimit(client.proc.pid, resource.RLIMIT_FSIZE, (16, hard))
        client.drain()
        seen = len(client.signals("saveFileFailed"))
        logged = len(client.stderr)
        client.run("call", function="addLine", args=["today", {"ip": "9.9.8.4", "country": "US"}])
        assert client.invoke("saveTodayList") is False
        client.invoke("setPublishReadedAll")
        client.invoke("checkSwitchChange", True)
        failed = [s["args"][0] for s in client.signals("saveFileFailed")[seen:]]
        assert [f.split(":")[0] for f in failed] == list(files), failed
        assert all("File too large" in f or "short write" in f for f in failed), failed
        client.wait(300)
        assert "save succ" not in client.stderr[logged:] and "save config succ" not in client.stderr[logged:]
        for name, path in files.items():
            assert path.read_bytes() == before[name], name
        # No half-written temporary file is left beside them.
        assert sorted(p.name for p in folder.iterdir()) == listing

        # Room again: the same saves go through and change the files.
        resource.prlimit(client.proc.pid, resource.RLIMIT_FSIZE, (hard, hard))
        assert client.invoke("saveTodayList") is True
        client.invoke("setPublishReadedAll")
        client.invoke("checkSwitchChange", True)
        assert all(path.read_bytes() != before[name] for name, path in files.items())
        assert len(lines_in_file(files[f"{ACCOUNT}_todayList.json"])) == 4
        report("client_full_disk", saves_refused=len(failed))
    finally:
        client.stop()


# ---------------------------------------------------------------------------------------------
# A service that misbehaves

def big_body(mib: int, length: bool) -> Reply:
    body = b'{"code":1,"ret_data":"' + b"x" * (mib << 20) + b'"}'
    return Reply(200, body, JSON, no_length=not length)


FAULTS = [
    ("slow", lambda mib: Reply(200, {"code": 1, "ret_data": []}, JSON, delay=8)),
    ("reset", lambda mib: Reply(cut="reset")),
    ("reset late", lambda mib: Reply(cut="reset", delay=1)),
    ("500", lambda mib: Reply(500, "<html><body>Internal Server Error</body></html>", {"Content-Type": "text/html"})),
    ("big", lambda mib: big_body(mib, True)),
    ("big unannounced", lambda mib: big_body(mib, False)),
    ("nested", lambda mib: Reply(200, "[" * 200000 + "]" * 200000, JSON)),
    ("nested objects", lambda mib: Reply(200, '{"a":' * 5000 + "1" + "}" * 5000, JSON)),
]

# (route's role, path, the sender's base member, the failure signal and its args)
ROUTES = [
    ("shop", "/user/get_white_list", "shopDomain", "getWhiteIPListStatus",
     [False, "get WhiteIPList timeout,Please try again."]),
    ("resource", "/api/get_area_list", "webDomain4Line", "getAreaListTimeout", []),
]


def test_a_misbehaving_service_ends_every_request_in_its_bound_with_memory_bounded(home, fake_service):
    mib = size("client_big_body_mib", 50)
    bound_ms = 3000
    client = Harness(home, fake_service.service_json,
                     extra_env={"ASAN_OPTIONS": "detect_leaks=0:quarantine_size_mb=8"})
    figures = {}
    try:
        client.set("formTimeoutMs", bound_ms)
        client.wait(200)
        start_hwm = hwm_kib(client.proc.pid)
        for role, path, base, signal_name, args in ROUTES:
            for name, fault in FAULTS:
                # Every request of the case meets the fault: the network layer sends a request
                # again once when its kept-alive connection was reset under it.
                fake_service.set_default(role, path, fault(mib))
                client.drain()
                seen = len(client.signals(signal_name))
                began = time.monotonic()
                assert client.send("httpRequestFormdate", path, base=base, guard=False) is True
                # Its failure signal, within the bound and some room for a loaded machine.
                got = client.wait_signal(signal_name, seen + 1, timeout=bound_ms / 1000 + 20)[seen]["args"]
                took = time.monotonic() - began
                assert got == args, (name, got)
                assert took < bound_ms / 1000 + 15, (name, took)
                # The GUI thread answers at once afterwards.
                assert round_trip(client) < 2.0, name
                figures[f"{path} {name}"] = round(took, 2)
                client.set("waitSetPortChan", 0)  # sent past the invokable, which counts it
                fake_service.clear()
        # The public-IP echo is a blocking GET: a flood ends it empty-handed, within its own wait.
        fake_service.push("echo", "/ip", big_body(mib, False))
        began = time.monotonic()
        assert client.send("getPublicIPv4By3RdApi", fake_service.url("echo", "/ip")) == ""
        figures["public ip big"] = round(time.monotonic() - began, 2)
        grown_mib = (hwm_kib(client.proc.pid) - start_hwm) / 1024
        figures["peak growth MiB"] = round(grown_mib, 1)
        # The network layer holds a reply about three times over until it is cut off at 16 MiB,
        # and what the sanitizer's allocator keeps of that varies from run to run (55 to 72 MiB
        # here); a body of 50 MiB or more held whole and copied for the log comes to 100 or more.
        assert grown_mib < 96, figures
        assert client.proc.poll() is None
        assert "xxxxxxxxxx" * 100 not in client.stderr
    finally:
        report("client_service_faults", body_mib=mib, faults=len(FAULTS) * len(ROUTES) + 1, **figures)
        client.stop()


# ---------------------------------------------------------------------------------------------
# Forged bind reports

def report_datagram(msg: str, ip: str = "9.7.7.7") -> bytes:
    line = {"ip": ip, "country": "US", "city": "Dallas", "state": "TX", "server_region": "US", "port": 0,
            "sn": md_encode(f"SN-{ip}", MAIN_KEY), "server": md_encode("srv", MAIN_KEY)}
    return json.dumps({"code": 0, "msg": msg, "data": [line]}).encode()


def test_forged_bind_reports_and_a_flood_are_refused_while_the_engines_own_get_through(
        make_fake_service, home, request):
    count = size("client_datagrams", 10000)
    rig = ClientEngine(make_fake_service, home, request.node.nodeid)
    try:
        rig.start()
        c = rig.client
        target = ("127.0.0.1", c.get("udpReportPort"))
        other_host = loopback_for(f"{request.node.nodeid}|forger")
        forged = 0
        # From another port of 127.0.0.1, and from another loopback address of this test.
        for host in ("127.0.0.1", other_host):
            with socket.socket(socket.AF_INET, socket.SOCK_DGRAM) as s:
                s.bind((host, 0))
                s.sendto(report_datagram(f"forged from {host}", "9.7.7.1"), target)
                forged += 1
        # A flood from one port, while the GUI thread is asked to answer.
        latencies = []
        stop = threading.Event()

        def probe():
            while not stop.is_set():
                latencies.append(round_trip(c))

        prober = threading.Thread(target=probe)
        prober.start()
        with socket.socket(socket.AF_INET, socket.SOCK_DGRAM) as s:
            s.bind(("127.0.0.1", 0))
            s.setsockopt(socket.SOL_SOCKET, socket.SO_SNDBUF, 1 << 20)
            for n in range(count):
                s.sendto(report_datagram("flood", f"9.6.{(n >> 8) & 255}.{n & 255}"), target)
                forged += 1
        time.sleep(1)
        stop.set()
        prober.join(30)
        c.wait(500)

        # The engine's own report of a batch bind still gets through.
        start = rig.range[0]
        lines = [{"ip": "9.8.7.1", "country": "US", "city": "Dallas", "isp": "isp", "postal": "75001",
                  "continent": "NA", "state": "TX", "server_region": "US", "port": 0,
                  "sn": md_encode("SN-1", MAIN_KEY), "server": md_encode("srv1", MAIN_KEY)}]
        rig.service.push("resource", "/api/get_line_list",
                         Reply(200, {"code": 0, "msg": "", "data": lines}, JSON))
        got = subprocess.run(["curl", "-sS", "--max-time", "30",
                              f"http://127.0.0.1:{c.get('apiPort')}/ip/numerous_bind?num=1&port={start}"],
                             capture_output=True, timeout=40)
        assert got.stdout.count(b"success") == 1, got.stdout + got.stderr
        [notice] = c.wait_signal("s5ApiBindMsgStatus", timeout=20)
        assert notice["args"][1].startswith("The API extracted 1 IPs")

        today = [l["qIp"] for l in c.invoke("getTodayProxyServerInfo")]
        assert today == ["9.8.7.1"], today[:10]
        assert len(c.signals("s5ApiBindMsgStatus")) == 1
        assert c.proc.poll() is None
        worst = max(latencies)
        report("client_forged_reports", datagrams=forged, probes=len(latencies), worst_round_trip_s=round(worst, 3))
        assert worst < 3.0
    finally:
        rig.close()


# ---------------------------------------------------------------------------------------------
# A second start

@pytest.mark.skipif(not CLIENT.exists(), reason=f"missing program: {CLIENT.name} (ORV_BUILD_CLIENT=ON builds it)")
def test_a_second_start_while_the_first_client_is_busy_only_raises_its_window(home, fake_service):
    env = dict(os.environ, HOME=str(home), ORV_SERVICE_CONFIG=str(fake_service.service_json),
               QT_QPA_PLATFORM="offscreen", QT_QUICK_BACKEND="software", XDG_CONFIG_HOME=str(home / ".config"),
               # The instances meet on a local socket in the runtime folder: one of this test's own,
               # apart from the clients of the tests running beside it.
               XDG_RUNTIME_DIR=str(home / "run"), ASAN_OPTIONS="detect_leaks=0", DBUS_SESSION_BUS_ADDRESS="")
    (home / "run").mkdir(mode=0o700)
    first_log = open(home / "first.log", "wb")
    first = subprocess.Popen([str(CLIENT), "--debug"], cwd=home, env=env, stdout=first_log,
                             stderr=subprocess.STDOUT)
    try:
        wait_until(lambda: b"app.setActivationWindow finish" in (home / "first.log").read_bytes(), 120,
                   what="the first client's window")
        # Busy as it can be: the first client's threads are stopped while the second starts.
        first.send_signal(signal.SIGSTOP)
        began = time.monotonic()
        second = subprocess.run([str(CLIENT), "--debug"], cwd=home, env=env, capture_output=True, timeout=60)
        took = time.monotonic() - began
        first.send_signal(signal.SIGCONT)
        assert second.returncode == 0, second.stderr[-2000:]
        # It handed its message over and left: no window, no engine, no service request of its own.
        assert b"app.setActivationWindow" not in second.stderr + second.stdout
        assert b"proxy args" not in second.stderr + second.stdout
        wait_until(lambda: b"raise window on message of a second instance" in (home / "first.log").read_bytes(), 30,
                   what="the first client to raise its window")
        assert first.poll() is None
        report("client_second_start", seconds=round(took, 2))
    finally:
        if first.poll() is None:
            first.send_signal(signal.SIGCONT)
            first.terminate()
            try:
                first.wait(30)
            except subprocess.TimeoutExpired:
                first.kill()
                first.wait(10)
        first_log.close()
