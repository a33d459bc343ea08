"""The client starting, watching and stopping the real engine: its ports, its command line, its
death, and the port range and freeing through it, against the fake service."""
import json
import os
import socket
import threading
import signal
import subprocess
import time
from pathlib import Path

import pytest

from client_engine import PAGE, ClientEngine, curl_socks5, range_start, wait_until
from client_support import Harness, alive
from conftest import ENGINE

PASSWORD = "pw-Secret-7731"
SESSION = "SID-Secret-5521"


def listening() -> set[int]:
    out = subprocess.run(["ss", "-Hltn"], capture_output=True, text=True, check=True).stdout
    return {int(line.split()[3].rsplit(":", 1)[1]) for line in out.splitlines() if line.strip()}


def engine_pids() -> list[int]:
    """The engines of this test's network: the desktop tests beside it run engines of their own,
    with the same port numbers, in namespaces of their own."""
    pids = []
    here = os.readlink("/proc/self/ns/net")
    for proc in Path("/proc").iterdir():
        if proc.name.isdigit():
            try:
                if os.readlink(proc / "exe") == str(ENGINE) and os.readlink(proc / "ns" / "net") == here:
                    pids.append(int(proc.name))
            except OSError:
                pass
    return pids


def engine_of(api_port: int) -> int:
    """The engine process started with that API port."""
    for pid in engine_pids():
        try:
            if f"-api_port={api_port}".encode() in Path(f"/proc/{pid}/cmdline").read_bytes():
                return pid
        except OSError:
            pass
    raise AssertionError(f"no engine with API port {api_port}")


@pytest.fixture
def signed_in(home, fake_service, request):
    """The harness with an account set and a range of the test's own."""
    harness = Harness(home, fake_service.service_json)
    harness.set(user="userName", value="alice")
    harness.set(user="password", value=PASSWORD)
    harness.set(user="sessionId", value=SESSION)
    harness.set(member="startPort", value=range_start(request.node.nodeid))
    harness.set(member="portNum", value=5)
    harness.invoke("createPortInfoList")
    yield harness
    harness.invoke("stopProxy")
    harness.stop()


def hold_port_once_free(port: int, timeout: float = 15) -> socket.socket:
    """A socket bound (not listening, so connections are refused) to the loopback port as soon
    as its owner lets it go."""
    deadline = time.monotonic() + timeout
    while True:
        holder = socket.socket()
        try:
            holder.bind(("127.0.0.1", port))
            return holder
        except OSError:
            holder.close()
            if time.monotonic() > deadline:
                raise AssertionError(f"port {port} stayed taken")
            time.sleep(0.01)


def messages(client):
    return [tuple(s["args"]) for s in client.signals("proxyClientMessage")]


def started(client, count=1):
    client.wait_signal("sendServerStatus", count, timeout=40)
    return client.signals("sendServerStatus")[count - 1]["args"]


def test_life_of_an_engine_started_by_the_client(signed_in, request):
    client = signed_in
    start = range_start(request.node.nodeid)
    assert client.invoke("startProxy") is True
    api, program = client.get("apiPort"), client.get("programPort")
    assert api != program and api > 10000 and program > 10000
    assert client.get("localApiBase") == f"http://127.0.0.1:{api}"
    assert started(client)[0] is True
    assert messages(client).count((True, "Start success!")) == 1
    wait_until(lambda: {api, *range(start, start + 5)} <= listening(), what="the engine's listeners")

    # A second start while it runs changes nothing.
    assert client.invoke("startProxy") is False
    assert (client.get("apiPort"), client.get("programPort")) == (api, program)

    pid = engine_of(api)
    cmdline = Path(f"/proc/{pid}/cmdline").read_bytes()
    assert PASSWORD.encode() not in cmdline and SESSION.encode() not in cmdline
    assert b"-sessionid" not in cmdline
    assert SESSION.encode() in Path(f"/proc/{pid}/environ").read_bytes()

    client.invoke("stopProxy")
    assert client.get("isStart") is False
    wait_until(lambda: not Path(f"/proc/{pid}").exists(), what="the engine's end")
    assert all(not client.get(t)["active"] for t in
               ("timer4LocalEvent", "timer4AreaList", "timer4ServicStatue", "timer4TodayList"))

    assert client.invoke("startProxy") is True
    assert started(client, 2)[0] is True
    assert messages(client).count((True, "Start success!")) == 2
    log = client.stderr
    assert PASSWORD not in log and SESSION not in log


def test_an_engine_that_dies_clears_the_client(signed_in):
    client = signed_in
    assert client.invoke("startProxy") is True
    assert started(client)[0] is True
    os.kill(engine_of(client.get("apiPort")), signal.SIGKILL)
    client.wait_signal("proxyClientMessage", 2)
    # A killed process reports its signal as its code.
    assert messages(client)[-1] == (False, "Engine stopped:9")
    assert client.get("isStart") is False
    assert all(not client.get(t)["active"] for t in
               ("timer4LocalEvent", "timer4AreaList", "timer4ServicStatue", "timer4TodayList"))


def test_an_engine_refusing_its_settings_never_reports_success(signed_in):
    client = signed_in
    client.set(user="userName", value="")
    assert client.invoke("startProxy") is True  # the process existed
    client.wait_signal("proxyClientMessage", 1, timeout=30)
    assert messages(client) == [(False, "Engine stopped:1")]
    assert client.get("isStart") is False
    client.wait(500)
    assert (True, "Start success!") not in messages(client)
    assert "Parameter error" in client.stderr


def test_range_grows_and_shrinks_and_a_held_port_is_unusable(signed_in, request):
    client = signed_in
    start = range_start(request.node.nodeid)
    assert client.invoke("startProxy") is True
    assert started(client)[0] is True
    wait_until(lambda: set(range(start, start + 5)) <= listening(), what="the first range")
    assert client.invoke("setPortNumStr", str(start), "0") == "port num:0 too small,please input >0\n"
    assert client.get("portNum") == 5

    held = start + 7  # outside the range yet: another program takes it first
    nc = subprocess.Popen(["nc", "-l", "127.0.0.1", str(held)])
    try:
        wait_until(lambda: held in listening(), what="nc to listen")
        report = client.invoke("setPortNumStr", str(start), "10")
        # The engine's own listeners on the range do not count; nc's does.
        assert f"Port {held} can not be used \n" in report
        assert f"Port {start} can be used \n" in report
        assert report.endswith("\n9 port can be used \n1 port occupied")
        wait_until(lambda: set(range(start, start + 7)) <= listening(), what="the grown range")
        table = {e["qPort"]: e["qUsable"] for e in client.invoke("getPortInfoList")}
        assert len(table) == 10 and table[held] is False and table[start] is True
    finally:
        nc.kill()
        nc.wait()
    wait_until(lambda: held not in listening(), what="nc to end")
    client.run("call", function="doLocalEvent", args=[])
    # The minute's look for other programs' ports runs off the GUI thread; its marks follow.
    wait_until(lambda: {e["qPort"]: e["qUsable"] for e in client.invoke("getPortInfoList")}[held] is True,
               10, "the freed port marked usable")

    client.invoke("setPortNumStr", str(start), "3")
    assert [e["qPort"] for e in client.invoke("getPortInfoList")] == [start, start + 1, start + 2]
    assert set(range(start, start + 3)) <= listening()


def test_a_leftover_engine_is_ended_by_the_next_client(home, fake_service, request):
    client = Harness(home, fake_service.service_json)
    client.set(user="userName", value="alice")
    client.set(user="password", value=PASSWORD)
    client.set(member="startPort", value=range_start(request.node.nodeid))
    client.set(member="portNum", value=3)
    assert client.invoke("startProxy") is True
    assert started(client)[0] is True
    pid = engine_of(client.get("apiPort"))
    client.proc.kill()  # no stop: the engine lives on
    client.proc.wait(10)
    time.sleep(2)
    assert alive(pid)

    env = dict(os.environ, HOME=str(home), ORV_SERVICE_CONFIG=str(fake_service.service_json),
               QT_QPA_PLATFORM="offscreen", XDG_RUNTIME_DIR=str(home / "run"),
               XDG_CONFIG_HOME=str(home / ".config"), XDG_CACHE_HOME=str(home / ".cache"),
               XDG_DATA_HOME=str(home / ".local/share"), ASAN_OPTIONS="detect_leaks=0")
    program = subprocess.Popen([str(ENGINE.parent / "Orvanet_S5_Proxy")], env=env, cwd=str(home),
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        wait_until(lambda: not alive(pid), timeout=40, what="the leftover engine's end")
    finally:
        program.terminate()
        try:
            program.wait(30)
        except subprocess.TimeoutExpired:
            program.kill()
            program.wait(10)


def test_freeing_through_the_running_engine(signed_in, request):
    client = signed_in
    start = range_start(request.node.nodeid)
    assert client.invoke("startProxy") is True
    assert started(client)[0] is True
    client.invoke("freeOneProxyPort", 0)  # nothing is sent for port 0
    client.invoke("freeOneProxyPort", start)
    client.wait_signal("freeOnePortStatus", timeout=20)
    client.invoke("freeProxyPort")
    client.wait_signal("freePortStatus", timeout=20)
    client.wait(500)
    assert [s["args"] for s in client.signals("freeOnePortStatus")] == [[True, "", start]]
    assert [s["args"] for s in client.signals("freePortStatus")] == [[True, ""]]
    assert all(not e["qUsed"] for e in client.invoke("getPortInfoList"))
    # The range stays open for the next bind.
    assert set(range(start, start + 5)) <= listening()


@pytest.fixture
def rig(make_fake_service, home, request):
    """The engine started by the client, with the gateways and a site behind them."""
    r = ClientEngine(make_fake_service, home, request.node.nodeid)
    yield r
    r.close()


def bound_pair(rig):
    """Lines 1 and 2 of the line list bound on the first two ports, curl reaching the site."""
    rig.start()
    first, second = rig.range[:2]
    for n, port in ((1, first), (2, second)):
        rig.add_line(n)
        assert rig.bind(n, port) == [True, "Bind Success!"]
    assert rig.tables_equal() == [first, second]
    assert curl_socks5(first, rig.site.url()).stdout == PAGE
    return first, second


def refused_through(port, url):
    """What a program gets through a port without a line: the engine's refusal text."""
    got = curl_socks5(port, url, "-i")
    return got.stdout.startswith(b"HTTP/1.1 401 Unauthorized") and \
        got.stdout.endswith(b"errorMsg: No IP selected for this port")


def port_sessions(rig):
    return json.loads(rig.engine_post("/api/checkApiPort")[2])["data"]


def today_ports(rig):
    return {l["qIp"]: l["qBindPort"] for l in rig.client.invoke("getTodayProxyServerInfo")}


def test_freeing_one_port_then_all_after_real_binds(rig):
    first, second = bound_pair(rig)
    c = rig.client
    assert [s["port"] for s in port_sessions(rig)] == [first, second]

    c.invoke("freeOneProxyPort", first)
    assert c.wait_signal("freeOnePortStatus", timeout=20)[0]["args"] == [True, "", first]
    assert [s["port"] for s in port_sessions(rig)] == [second]
    assert refused_through(first, rig.site.url())
    assert curl_socks5(second, rig.site.url()).stdout == PAGE
    assert rig.tables_equal() == [second]
    assert today_ports(rig) == {"9.9.9.1": 0, "9.9.9.2": second}
    assert {l["ip"]: l["bindPort"] for l in rig.list_file("_todayList.json")} == {"9.9.9.1": 0, "9.9.9.2": second}

    c.invoke("freeProxyPort")
    assert c.wait_signal("freePortStatus", timeout=20)[0]["args"] == [True, ""]
    assert port_sessions(rig) == []
    assert refused_through(second, rig.site.url())
    assert rig.tables_equal() == []
    assert today_ports(rig) == {"9.9.9.1": 0, "9.9.9.2": 0}
    table = c.invoke("getPortInfoList")
    assert all(e["qLineInfo"] is None and e["qPlanType"] == "" for e in table)
    view = c.invoke("makePortForwordList")
    assert sorted(e["qPort"] for e in view) == rig.range and not any(e["qUsed"] for e in view)
    assert {l["ip"]: l["bindPort"] for l in rig.list_file("_todayList.json")} == {"9.9.9.1": 0, "9.9.9.2": 0}


def probe_signals(client):
    return [s["args"] for s in client.signals("sendServerStatus")]


class StatusRoute:
    """The engine's status route as a test plays it: closed until opened, then answering (or,
    silent, holding every request)."""

    def __init__(self, host, silent=False):
        self.silent = silent
        self.sock = socket.socket()
        self.sock.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        self.sock.bind((host, 0))
        self.host, self.port = self.sock.getsockname()
        self.requests = 0
        self._held = []

    def open(self):
        self.sock.listen()
        threading.Thread(target=self._run, daemon=True).start()

    def _run(self):
        while True:
            try:
                conn, _ = self.sock.accept()
            except OSError:
                return
            self.requests += 1
            if self.silent:
                self._held.append(conn)
                continue
            conn.recv(65536)
            body = b'{"code":0,"msg":"OK","data":"gw.test:6000"}'
            conn.sendall(b"HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=utf-8\r\nContent-Length: %d\r\n"
                         b"Connection: close\r\n\r\n%s" % (len(body), body))
            conn.close()

    def close(self):
        self.sock.close()
        for c in self._held:
            c.close()


def test_the_start_up_probe_waits_for_a_status_route_that_opens_late(rig):
    c = rig.client
    # Before the first probe (3 s after the start), the probe is pointed at a route still closed.
    route = StatusRoute(rig.ip)
    try:
        assert c.invoke("startProxy") is True
        c.set("localApiBase", f"http://{route.host}:{route.port}")
        c.wait(7000)  # two probes refused
        assert probe_signals(c) == []
        assert "engine status not answered yet" in c.stderr
        route.open()
        c.wait_signal("sendServerStatus", timeout=20)
        c.wait(4000)
        assert probe_signals(c) == [[True, "gw.test:6000"]]
        assert [tuple(s["args"]) for s in c.signals("proxyClientMessage")].count((True, "Start success!")) == 1
        assert c.get("timer4ServicStatue")["active"] is False
        assert c.get("proxyServerAddress") == "gw.test:6000"
    finally:
        route.close()


def test_a_silent_status_route_ends_the_probe_after_the_grace_period(rig):
    c = rig.client
    route = StatusRoute(rig.ip, silent=True)
    route.open()
    try:
        c.set("formTimeoutMs", 2000)
        assert c.invoke("startProxy") is True
        c.set("localApiBase", f"http://{route.host}:{route.port}")
        [status] = c.wait_signal("sendServerStatus", timeout=45)
        assert status["args"] == [False, ""]
        assert route.requests >= 2, \
            f"the probe asked again while the grace period ran; client log tail:\n{c.stderr[-6000:]}"
        assert c.get("timer4ServicStatue")["active"] is False
        assert (True, "Start success!") not in [tuple(s["args"]) for s in c.signals("proxyClientMessage")]
        # The engine itself lives on: only the probe gave up.
        assert c.get("isStart") is True
    finally:
        route.close()


def test_stopping_through_the_other_variant_ends_the_engine_by_its_pid_file(rig):
    rig.start()
    pid = engine_of(rig.client.get("apiPort"))
    rig.client.invoke("stopProxyV2")
    # A sanitizer build on a busy machine can take a while to end.
    wait_until(lambda: not alive(pid), 60, what="the engine's end")
    assert rig.client.get("isStart") is False
    assert all(not rig.client.get(t)["active"] for t in
               ("timer4LocalEvent", "timer4AreaList", "timer4ServicStatue", "timer4TodayList"))


def test_the_detached_start_gives_its_engine_no_password_and_the_probe_ends_with_it(signed_in):
    client = signed_in
    assert client.invoke("startProxyV2") is True
    api = client.get("apiPort")
    assert [s["args"] for s in client.signals("sendLocalPort")] == [[str(api)]]
    assert client.get("localApiBase") == f"http://127.0.0.1:{api}"
    # Every client takes the lowest free port for its engine: once this engine is gone, hold its
    # port so that an engine of a test running beside this one cannot answer this probe.
    holder = hold_port_once_free(api)
    # The engine reads an empty password from the null device, refuses its settings and ends;
    # the probe sees it gone well before its grace period is over.
    [status] = client.wait_signal("sendServerStatus", timeout=15)
    holder.close()
    assert status["args"] == [False, ""]
    assert (True, "Start success!") not in messages(client)
    assert client.get("isStart") is True
    client.invoke("stopProxyV2")
    assert client.get("isStart") is False
    assert not client.get("timer4ServicStatue")["active"]
