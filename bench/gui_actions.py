"""bench/gui's actions after start-up: each driven as a user (or the client's own timers) makes it,
on the client's window, against the fake of the service and the real engine, its longest GUI-thread
gap read from the probe. The list turns run with a today list of TODAY_LINES lines while the line
list holds SERVICE_LINES lines; the area turn's two answers come late (AREA_DELAY, BULLETIN_DELAY),
so that the area list's, the bulletins' and a list turn at the same minute are each handled in a
window of their own."""
import dataclasses
import os
import re
import signal
import subprocess
import time
from pathlib import Path

from gui import Desktop, in_area, no_update, right_click, settle, tab, wait_until
from gui_world import EngineWorld, json_reply, service_line
from test_gui_ports_journeys import engine_ports

SERVICE_LINES = 50_000
TODAY_LINES = 20_000
BULLETINS = 300
AREA_DELAY = 3.0
BULLETIN_DELAY = 6.0
# The list and area timers' intervals (the area turn comes with every fifth list turn).
LIST_TURN = 60.0
AREA_TURN = 300.0

SEARCH = in_area(1096 - 50, 46 + 18)
FORWARD_LIST = in_area(920 + 79, 567 + 20 + 18)
# The port-forward list's card (860 x 560, centred in the window), its Free All and its close.
FORWARD_CARD = ((1408 - 860) // 2, (870 - 560) // 2)
FREE_ALL = (FORWARD_CARD[0] + 860 - 60 - 212 + 50, FORWARD_CARD[1] + 14 + 15)
FORWARD_CLOSE = (FORWARD_CARD[0] + 860 - 30, FORWARD_CARD[1] + 30)
# The header's language box and the entries of its popup (40 high, under the box).
LANGUAGE_BOX = (5 + 1040 + 43, 5 + 33 + 8)
LANGUAGE_ENTRY = lambda index: (LANGUAGE_BOX[0], 5 + 33 + 16 + 40 * index + 20)  # noqa: E731

TICK = os.sysconf("SC_CLK_TCK")
# The actions a run does, in this order (BENCH_ACTIONS: names of STEPS, comma-separated; each
# needs what the whole run does before it: a bind a search, a free-all a bind).
STEPS = ("search", "turn", "bind", "free-all", "bind", "language", "language-back", "area")
# With BENCH_PERF=<folder>, each action's GUI thread is recorded by perf into a file of its own.
PERF_DIR = os.environ.get("BENCH_PERF")
PERF_START = 2.0  # seconds given to perf before the action

TURN_LOG = re.compile(r"\] (\d+) timer4TodayList")

ROWS = ("line list search (50,000 SOCKS5 lines)", "list turn (20,000 today, 50,000 SOCKS5 lines)", "bind",
        "free-all", "area turn", "bulletin turn", "language switch")


def address(n, first):
    return f"{first}.{n >> 16 & 255}.{n >> 8 & 255}.{n & 255}"


def service_lines(count, first, **fields):
    return [service_line(n, ip=address(n, first), **fields) for n in range(1, count + 1)]


class Actions:
    """The actions on one client's window; each adds its longest gap to rows[name]."""

    def __init__(self, world, desktop, wid, probe, rows, pid=None, cpu=None):
        self.world, self.desktop, self.wid, self.probe, self.rows = world, desktop, wid, probe, rows
        # The client's GUI thread (its main thread) and the CPU time it spends in each action.
        self.pid, self.cpu = pid, cpu if cpu is not None else {}
        self.started = None
        self.perf = None
        self.idle_rate = 0.0
        self.service = world.service
        self.first_turn = None
        self.bulletin_round = 0
        self.shots = 0
        # The log of the client these actions drive: the desktop's latest (an earlier client of
        # the same desktop, ended, has its own).
        self.log = len(desktop.clients) - 1

    # ---- what the fake answers from now on ----
    def offer(self):
        self.service.set_default("resource", "/api/get_line_list", json_reply(
            {"code": 0, "msg": "", "data": service_lines(SERVICE_LINES, 9)}))
        now = int(time.time())
        today = json_reply({"code": 0, "msg": "success", "ret_data": service_lines(
            TODAY_LINES, 10, bind_time=now, bind_type=0, status="Online")})
        self.service.set_default("api", "/api/todayList/getInfo", lambda record: self.service.default_reply(
            "api", record) if record.field("offset") is not None else today)
        self.service.set_default("resource", "/api/get_area_list", lambda record: dataclasses.replace(
            self.service.default_reply("resource", record), delay=AREA_DELAY))
        self.service.set_default("api", "/api/JuheMsg", self.bulletins)

    def bulletins(self, record):
        """New bulletins at every turn, as HTML the way the service sends them."""
        self.bulletin_round += 1
        first = self.bulletin_round * BULLETINS
        data = [{"id": first + n, "createTime": "2026-12-17 08:00:00", "title": f"Bulletin {first + n}",
                 "content": f"<p>Notice <b>{first + n}</b>: <a href=\"https://www.orvanet.invalid/{n}\">more</a>"
                            + " text" * 80 + "</p>"} for n in range(BULLETINS)]
        return json_reply({"code": 1, "msg": "", "data": data}, delay=BULLETIN_DELAY)

    # ---- measuring ----
    def shot(self, name):
        self.shots += 1
        self.desktop.screenshot(self.wid, f"bench-gui-{self.shots:02d}-{name}")

    def bound(self):
        """How many ports the engine holds a line on (None while it does not answer)."""
        ports = engine_ports(self.world, self.desktop)
        return None if ports is None else len(ports)

    def gui_cpu_s(self):
        fields = Path(f"/proc/{self.pid}/task/{self.pid}/stat").read_text().rsplit(")", 1)[1].split()
        return (int(fields[11]) + int(fields[12])) / TICK

    def idle(self, seconds=5.0):
        """The GUI thread's CPU rate at rest (the probe's own timer mostly), taken off each action's."""
        if self.pid is not None:
            self.quiet(time.time(), least=0, calm=3)
            before = self.gui_cpu_s()
            time.sleep(seconds)
            self.idle_rate = (self.gui_cpu_s() - before) / seconds

    def begin(self, name, perf_first=True):
        """Marks an action's start for its GUI-thread CPU time (and perf's record); the time. With
        perf_first (an action the bench starts itself), perf is given time to start before it."""
        if self.pid is not None:
            if PERF_DIR:
                out = Path(PERF_DIR) / f"{self.shots + 1:02d}-{name.split(' ')[0]}.data"
                self.perf = subprocess.Popen(["perf", "record", "-q", "-F", "999", "--call-graph", "dwarf,8192",
                                              "-e", "cpu-clock", "-e", "sched:sched_switch", "-t", str(self.pid),
                                              "-o", str(out)], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
                # On a loaded machine perf takes about a second to open its events: a short action
                # begun at once (a bind, a free-all) was over before the record started.
                if perf_first:
                    time.sleep(PERF_START)
            self.started = (self.gui_cpu_s(), time.time())
        return time.time()

    def record(self, name, start, end):
        self.rows.setdefault(name, []).append(self.probe.longest_gap(start * 1000, end * 1000))
        if self.started is not None:
            cpu, at = self.started
            self.cpu.setdefault(name, []).append(
                1000 * (self.gui_cpu_s() - cpu - self.idle_rate * (time.time() - at)))
            self.started = None
        if self.perf is not None:
            self.perf.send_signal(signal.SIGINT)
            self.perf.wait(60)
            self.perf = None

    def quiet(self, since, least=2.0, calm=1.5, most=30.0):
        """Waits until least seconds have passed since `since` and the probe has written no gap for
        calm seconds (at most `most`); the time it ends."""
        end = since + most
        while time.time() < end:
            now = time.time()
            last = max((float(g[1]) / 1000 for g in self.probe.lines() if g[0] == "gap"), default=0)
            if now >= since + least and now - last >= calm:
                return now
            time.sleep(0.2)
        return time.time()

    def latest(self):
        return max((r.seq for r in self.service.records()), default=0)

    def request(self, role, path, since, timeout=60, today=False):
        def found():
            got = [r for r in self.service.records(role, path, since=since)
                   if not today or r.field("offset") is None]
            return got[0] if got else None
        return wait_until(found, timeout, 0.05, f"the request {path}")

    # ---- the actions ----
    def search_lines(self):
        since = self.latest()
        start = self.begin(ROWS[0])
        self.desktop.click(self.wid, *SEARCH)
        answer = self.request("resource", "/api/get_line_list", since)
        self.record(ROWS[0], start, self.quiet(answer.at, least=3))
        self.shot("lines")

    def list_turn(self, limit=None):
        """The next list turn: from its today request until handled, or until limit (Unix s)."""
        since = self.latest()
        turn = self.request("api", "/api/todayList/getInfo", since, timeout=LIST_TURN + 30, today=True)
        self.begin(ROWS[1], perf_first=False)
        end = self.quiet(turn.at, least=3) if limit is None else wait_past(limit)
        self.record(ROWS[1], turn.at - 0.3, end)

    def next_turn(self):
        """When the next list turn comes (Unix s), from the first one the client logged."""
        if self.first_turn is None:
            found = wait_until(lambda: TURN_LOG.search(self.desktop.client_log(self.log)), LIST_TURN + 30, 0.5,
                               "the first list turn")
            self.first_turn = float(found.group(1))
        passed = int((time.time() - self.first_turn) // LIST_TURN) + 1
        return self.first_turn + passed * LIST_TURN

    def clear_of_turns(self, need=15.0):
        """The list turn first when it would come within need seconds."""
        while self.next_turn() - time.time() < need:
            self.list_turn()

    def bind(self):
        self.clear_of_turns()
        self.desktop.click(self.wid, *tab("socks5"))
        settle(1)
        x, y = in_area(300, 148 + 44 + 20)
        right_click(self.desktop, self.wid, x, y)
        settle(1)
        start = self.begin(ROWS[2])
        self.desktop.click(self.wid, x + 60, y + 28)  # "Connect An Unused port"
        wait_until(lambda: self.bound() == 1, 60, 0.2, "the bound port")
        self.record(ROWS[2], start, self.quiet(time.time()))
        self.shot("bound")

    def free_all(self):
        self.clear_of_turns()
        self.desktop.click(self.wid, *tab("socks5"))
        settle(1)
        self.desktop.click(self.wid, *FORWARD_LIST)
        settle(1.5)
        start = self.begin(ROWS[3])
        self.desktop.click(self.wid, *FREE_ALL)
        wait_until(lambda: self.bound() == 0, 60, 0.2, "the freed port")
        self.record(ROWS[3], start, self.quiet(time.time()))
        self.shot("freed")
        self.desktop.click(self.wid, *FORWARD_CLOSE)
        settle(1)

    def language(self, index):
        self.clear_of_turns()
        self.desktop.click(self.wid, *LANGUAGE_BOX)
        settle(1)
        start = self.begin(ROWS[6])
        self.desktop.click(self.wid, *LANGUAGE_ENTRY(index))
        self.record(ROWS[6], start, self.quiet(start, least=2))
        self.shot(f"language{index}")

    def area_turn(self):
        """The first area turn (AREA_TURN after the engine's start, with a list turn), its
        bulletins and the list turn that comes with it, each in its own window."""
        due = self.next_turn() and self.first_turn - LIST_TURN + AREA_TURN
        while self.next_turn() < due - 5:
            self.list_turn()
        since = self.latest()
        area = self.request("resource", "/api/get_area_list", since, timeout=due - time.time() + 60)
        # A list turn of the same minute, until the area list's answer.
        turns = [r for r in self.service.records("api", "/api/todayList/getInfo", since=since)
                 if r.field("offset") is None]
        answered = wait_past(area.at + AREA_DELAY - 0.1)
        if turns:
            self.record(ROWS[1], turns[0].at - 0.3, answered)
        self.record(ROWS[4], area.at + AREA_DELAY - 0.1, wait_past(area.at + BULLETIN_DELAY - 0.1))
        self.record(ROWS[5], area.at + BULLETIN_DELAY - 0.1, self.quiet(area.at + BULLETIN_DELAY, least=2))
        self.shot("area-turn")

    def all(self, steps=STEPS):
        """Every action once, twice where it has a way back (ends with one line bound), or the
        steps named."""
        self.offer()
        self.idle()
        run = {"search": self.search_lines, "turn": self.list_turn, "bind": self.bind, "free-all": self.free_all,
               "language": lambda: self.language(1), "language-back": lambda: self.language(0),
               "area": self.area_turn}
        for step in steps:
            run[step]()


def bind_one(world, desktop, wid, probe, rows):
    """One line of the line list bound (the line list must have one), as the idle case has it."""
    Actions(world, desktop, wid, probe, rows).bind()


def actions_run(root, index, rows, probe_of, cpu=None, steps=STEPS):
    """A client of its own, signed in and switched on, through every action (or the steps named);
    probe_of(path) reads the gap file at path; cpu takes each action's GUI-thread CPU ms."""
    world = EngineWorld(root / f"actions-world{index}")
    no_update(world.service)  # no update dialog over the window the actions click on
    try:
        with Desktop(root / f"actions-desktop{index}") as desktop:
            probe = probe_of(root / f"actions{index}.probe")
            desktop.env["ORV_GAP_PROBE"] = str(probe.path)
            client, wid = world.start_signed_in(desktop)
            engine = engine_pid(client.pid)
            try:
                Actions(world, desktop, wid, probe, rows, client.pid, cpu).all(steps)
            finally:
                end_engine(engine)
    finally:
        world.close()


def engine_pid(client_pid):
    """The engine the client started: its child running the engine's program."""
    for entry in Path("/proc").iterdir():
        if not entry.name.isdigit():
            continue
        try:
            parent = int((entry / "stat").read_text().rsplit(")", 1)[1].split()[1])
            command = (entry / "cmdline").read_bytes().decode(errors="replace")
        except OSError:
            continue
        if parent == client_pid and "Orvanet_S5_Proxy_CP" in command:
            return int(entry.name)
    return None


def end_engine(pid):
    """The engine outlives a client the desktop kills (it cannot stop it then): ended here, so
    that a run leaves none behind."""
    if pid is None:
        return
    for sig, wait in ((signal.SIGTERM, 5.0), (signal.SIGKILL, 5.0)):
        try:
            os.kill(pid, sig)
        except ProcessLookupError:
            return
        end = time.time() + wait
        while time.time() < end and Path(f"/proc/{pid}").exists():
            time.sleep(0.1)


def wait_past(moment):
    delay = moment - time.time()
    if delay > 0:
        time.sleep(delay)
    return max(moment, time.time())
