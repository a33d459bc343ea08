"""bench/gui: the release client on a virtual desktop against the fake of the service and the real
engine. The client runs with ORV_GAP_PROBE, which makes it write each gap of 20 ms or more between
the ticks of a 1-ms timer on its GUI thread and the first frame of each Qt Quick window; the
actions are set against those gaps by the wall clock. One table; exit 0 when every target is met."""
import os
import re
import statistics
import subprocess
import sys
import tempfile
import time
from pathlib import Path

SOURCE_DIR = Path(os.environ["ORV_SOURCE_DIR"])
BIN_DIR = Path(os.environ["ORV_BIN_DIR"])
sys.path[:0] = [str(SOURCE_DIR / "tests" / "e2e"), str(SOURCE_DIR / "tests")]

from gui import Desktop, no_update, wait_until  # noqa: E402
from gui_world import START_PORT, EngineWorld, answer_today, service_line  # noqa: E402
from gui_actions import ROWS as ACTION_ROWS, STEPS, actions_run, bind_one, end_engine, engine_pid  # noqa: E402

IDLE_SECONDS = int(os.environ.get("BENCH_IDLE_SECONDS", "600"))
ROUNDS = int(os.environ.get("BENCH_ROUNDS", "3"))
# "idle" runs one client through start-up and the idle part only: no actions, no start-up rows;
# "startup" the empty window and the client's start per round: no actions, no idle.
PART = os.environ.get("BENCH_PART", "all")
# Only these actions (names of gui_actions.STEPS, comma-separated), without start-up and idle.
ACTIONS = [step for step in os.environ.get("BENCH_ACTIONS", "").split(",") if step]
STALL_MS = 50
AREA_TURN_LOG = re.compile(r"\] (\d+) timer4AreaList")
# The area turn's answers and the check of the bound line it starts are done by then.
AREA_TURN_SETTLED = 30
TICK = os.sysconf("SC_CLK_TCK")


def now_ms():
    return time.time() * 1000.0


class Gap(float):
    """A longest gap in ms; undrawn: the longest gap of the same window less the frames it drew
    (the scene graph's work, which without a graphics card is the software renderer's)."""
    undrawn = 0.0


class Probe:
    def __init__(self, path: Path):
        self.path = path

    def lines(self):
        if not self.path.exists():
            return []
        return [line.split() for line in self.path.read_text().splitlines() if line.strip()]

    def first_frame(self):
        frames = [float(line[1]) for line in self.lines() if line[0] == "frame"]
        return min(frames) if frames else None

    def first_frame_cpu(self):
        """CPU ms of the process and of its GUI thread at its first frame (None before it)."""
        cpu = [line for line in self.lines() if line[0] == "cpu"]
        return (float(cpu[0][1]), float(cpu[0][2])) if cpu else None

    def frame_gap_end(self):
        """When the gap that holds the first frame (its render) ended; the first frame if none did."""
        frame = self.first_frame()
        ends = [float(line[1]) for line in self.lines() if line[0] == "gap"
                and float(line[1]) >= frame and float(line[1]) - float(line[2]) <= frame]
        return min(ends, default=frame)

    def longest_gap(self, start, end):
        """The longest gap that overlaps [start, end] (ms since the epoch), with the longest of
        those gaps less the frames they drew."""
        gaps = [line for line in self.lines() if line[0] == "gap"
                and float(line[1]) >= start and float(line[1]) - float(line[2]) <= end]
        longest = Gap(max((float(line[2]) for line in gaps), default=0.0))
        longest.undrawn = max((float(line[2]) - float(line[3]) for line in gaps), default=0.0)
        return longest

    def rest(self, off):
        marker = Path(str(self.path) + ".off")
        if off:
            marker.touch()
        elif marker.exists():
            marker.unlink()
        time.sleep(1.5)


LOG_TIME = re.compile(r"^\[\d{8} (\d+):(\d+):(\d+)\.(\d+) ")


def log_ms(line):
    """The time of day of a client log line, in ms."""
    hours, minutes, seconds, ms = LOG_TIME.match(line).groups()
    return ((int(hours) * 60 + int(minutes)) * 60 + int(seconds)) * 1000 + int(ms)


def picture_list_wait(log):
    """How long the start-up waited for the picture list's answer (ms): its blocking request until
    the answer, from the client's log. The fake answers at once; what is left is the round trip."""
    lines = log.splitlines()
    asked = next((line for line in lines if "syncHttpPost req:" in line and "/api/getfilelist" in line), None)
    answered = next((line for line in lines if "resp:" in line and "/api/getfilelist" in line), None)
    if asked is None or answered is None:
        raise RuntimeError("the client's log has no picture list request and answer")
    return (log_ms(answered) - log_ms(asked)) % (24 * 3600 * 1000)


def cpu_seconds(pid):
    fields = Path(f"/proc/{pid}/stat").read_text().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / TICK


def rss_kib(pid, field="VmRSS"):
    for line in Path(f"/proc/{pid}/status").read_text().splitlines():
        if line.startswith(field + ":"):
            return int(line.split()[1])
    return 0


def empty_window_start(desktop, root, index):
    probe = Probe(root / f"empty{index}.probe")
    started = now_ms()
    process = subprocess.Popen(["unshare", "-n", "sh", "-c", 'ip link set lo up && exec "$@"', "empty",
                                str(BIN_DIR / "gui_empty_window")], cwd=desktop.work,
                               env=dict(desktop.env, ORV_GAP_PROBE=str(probe.path)),
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        wait_until(lambda: probe.first_frame_cpu() is not None, 60, 0.02, "the empty window's first frame")
        return probe.first_frame() - started, probe.first_frame_cpu(), probe.longest_gap(started, probe.first_frame())
    finally:
        process.kill()
        process.wait()


def client_run(root, index, rows, idle):
    """One client from start through sign-in and the engine's start; with idle, the idle phase."""
    world = EngineWorld(root / f"world{index}")
    no_update(world.service)  # no update dialog over the window
    world.offer_lines(1)  # the line the idle client binds
    try:
        with Desktop(root / f"desktop{index}") as desktop:
            reference, reference_cpu, empty_gap = empty_window_start(desktop, root, index)
            # The user signed in with this client before: its settings file holds the password
            # as this client keeps it, not in the plain form of an older version, which the
            # first start after an update stores again at once.
            earlier, _ = world.start_signed_in(desktop)
            earlier.terminate()
            earlier.wait(60)
            probe = Probe(root / f"client{index}.probe")
            desktop.env["ORV_GAP_PROBE"] = str(probe.path)
            started = now_ms()
            client, wid = world.start_signed_in(desktop, stored=True)
            ready = now_ms()
            engine = engine_pid(client.pid)
            frame = probe.first_frame()
            rows.setdefault("start-up to first frame", []).append(probe.longest_gap(started, frame))
            # The first frame's render belongs to the start-up: this row begins when it has ended.
            rows.setdefault("sign-in, switch-on, engine start, first status, line list", []).append(
                probe.longest_gap(probe.frame_gap_end() + 0.5, ready))
            # The picture list's own wait is not the client's start-up work.
            waited = picture_list_wait(desktop.client_log(len(desktop.clients) - 1))
            startup = (frame - started - waited, reference, probe.first_frame_cpu(), reference_cpu, waited,
                       empty_gap)
            try:
                if not idle:
                    return startup, None
                return startup, idle_part(world, desktop, wid, probe, root, {"client": client.pid, "engine": engine})
            finally:
                end_engine(engine)
    finally:
        world.close()


def idle_part(world, desktop, wid, probe, root, pids):
    """The idle client binds one line, then idles with the probe at rest."""
    bind_one(world, desktop, wid, probe, {})
    # The service lists the bound line in the today list from now on, as it does for a line a
    # user bound: the client keeps it through the idle turns.
    answer_today(world.service, [service_line(1, port=START_PORT, bind_time=int(time.time()),
                                              bind_type=0, status="Online")])
    probe.rest(True)
    pids = {name: pid for name, pid in pids.items() if pid}
    print(f"idle from {time.strftime('%H:%M:%S')}: " + ", ".join(
        f"{name} {pid}" for name, pid in pids.items()), file=sys.stderr, flush=True)
    log = len(desktop.clients) - 1

    def first_area_turn():
        found = AREA_TURN_LOG.search(desktop.client_log(log))
        return float(found.group(1)) if found else None

    return idle_run(root, pids, first_area_turn)


def idle_run(root, pids, first_area_turn):
    """CPU over the idle time, and VmRSS once a minute from the first turn on, each sample with
    the process's memory map beside it (root/<name>-smaps-<second>.txt) to tell which mapping grew;
    and which sample is the first after every timer's first turn (the area timer's comes 300 s
    after the engine's start)."""
    cpu0 = {name: cpu_seconds(pid) for name, pid in pids.items()}
    t0 = time.monotonic()
    rss = {name: [] for name in pids}
    anon = {name: [] for name in pids}  # of it, private memory: the rest is mapped files
    moments = list(range(min(65, IDLE_SECONDS // 2), IDLE_SECONDS, 60)) + [IDLE_SECONDS]
    taken = []
    for moment in moments:
        time.sleep(max(0.0, t0 + moment - time.monotonic()))
        taken.append(time.time())
        for name, pid in pids.items():
            rss[name].append(rss_kib(pid))
            anon[name].append(rss_kib(pid, "RssAnon"))
            (root / f"{name}-smaps-{moment}.txt").write_bytes(Path(f"/proc/{pid}/smaps").read_bytes())
    elapsed = time.monotonic() - t0
    cpu = {name: 100.0 * (cpu_seconds(pid) - cpu0[name]) / elapsed for name, pid in pids.items()}
    area = first_area_turn()
    settled = next((i for i, at in enumerate(taken) if area is not None and at >= area + AREA_TURN_SETTLED), None)
    return cpu, moments, rss, anon, settled


def main():
    root = Path(tempfile.mkdtemp(prefix="orv-bench-gui-"))
    rows = {}
    cpu = {}
    startups = []
    idle = None
    unknown = set(ACTIONS) - set(STEPS)
    if unknown:
        print(f"BENCH_ACTIONS: no such action {', '.join(sorted(unknown))} (actions: {', '.join(STEPS)})")
        return 2
    if ACTIONS:
        for index in range(ROUNDS):
            actions_run(root, index, rows, Probe, cpu, ACTIONS)
        ok = action_rows(rows, cpu)
        print(f"load: {os.getloadavg()[0]:.1f} (1-min average at the end); figures in {root}")
        return 0 if ok else 1
    if PART == "startup":
        for index in range(ROUNDS):
            startups.append(client_run(root, index, rows, idle=False)[0])
        ok = startup_rows(rows, cpu, startups, actions=False)
        print(f"load: {os.getloadavg()[0]:.1f} (1-min average at the end); figures in {root}")
        return 0 if ok else 1
    only_idle = PART == "idle"
    for index in range(1 if only_idle else ROUNDS):
        startup, measured = client_run(root, index, rows, idle=only_idle or index == ROUNDS - 1)
        if not only_idle:
            actions_run(root, index, rows, Probe, cpu)
        startups.append(startup)
        idle = measured or idle
    ok = True if only_idle else startup_rows(rows, cpu, startups)
    ok &= idle_rows(*idle)
    print(f"load: {os.getloadavg()[0]:.1f} (1-min average at the end); figures in {root}")
    return 0 if ok else 1


def action_rows(rows, cpu):
    """The gap rows (and each action's GUI-thread CPU time); whether every one met its target."""
    ok = True
    print(f"{'action':<62} {'longest GUI-thread gap (ms, median / worst)':>44} target "
          f"{'GUI-thread CPU (ms, median)':>28} {'less drawing (median)':>22}")
    for name, gaps in rows.items():
        gap = statistics.median(gaps)
        met = gap <= STALL_MS
        ok &= met
        used = f"{statistics.median(cpu[name]):.0f}" if cpu.get(name) else ""
        undrawn = statistics.median(getattr(g, "undrawn", g) for g in gaps)
        print(f"{name:<62} {f'{gap:.0f} / {max(gaps):.0f} of {len(gaps)}':>44} {'met' if met else 'MISSED'}"
              f" {used:>28} {undrawn:>22.0f}")
    return ok


def startup_rows(rows, cpu, startups, actions=True):
    ok = action_rows(rows, cpu)
    for name in ACTION_ROWS if actions else ():
        if name not in rows:
            ok = False
            print(f"{name:<62} {'not measured':>44} MISSED")
    client_ms = statistics.median(s[0] for s in startups)
    empty_ms = statistics.median(s[1] for s in startups)
    ratio = client_ms / empty_ms
    ok &= ratio <= 1.5
    print(f"{'  the empty window to its first frame: longest gap (ms)':<62} "
          f"{statistics.median(s[5] for s in startups):>44.0f}")
    print(f"{'start-up to first frame: client / empty window (ms)':<62} "
          f"{f'{client_ms:.0f} / {empty_ms:.0f} = {ratio:.2f}':>44} {'met' if ratio <= 1.5 else 'MISSED'} (<= 1.5)")
    print(f"{'  the client without the picture list wait, which was (ms)':<62} "
          f"{statistics.median(s[4] for s in startups):>44.0f}")
    # The work to the first frame, less noisy than the wall clock on a shared machine.
    for what, at in (("process", 0), ("GUI thread", 1)):
        client_cpu = statistics.median(s[2][at] for s in startups)
        empty_cpu = statistics.median(s[3][at] for s in startups)
        print(f"{f'start-up CPU to first frame, {what}: client / empty (ms)':<62} "
              f"{f'{client_cpu:.0f} / {empty_cpu:.0f} = {client_cpu / empty_cpu:.2f}':>44}")
    return ok


def growth(samples):
    return " ".join(f"{later - earlier:+d}" for earlier, later in zip(samples, samples[1:]))


def idle_rows(cpu, moments, rss, anon, settled):
    ok = True
    for name, limit in (("client", 0.5), ("engine", 0.1)):
        if name not in cpu:
            print(f"idle {name}: not found")
            ok = False
            continue
        met = cpu[name] <= limit
        ok &= met
        print(f"{f'idle {name} over {IDLE_SECONDS} s: CPU % of a core':<62} {cpu[name]:>44.3f} "
              f"{'met' if met else 'MISSED'} (<= {limit})")
        print(f"{f'idle {name}: RSS after the first minute turn -> end (KiB)':<62} "
              f"{f'{rss[name][0]} -> {rss[name][-1]}':>44} "
              f"{'flat' if rss[name][-1] <= rss[name][0] else 'grew'} (with the first area turn)")
        # The target: from the first sample after every timer's first turn, so that what the first
        # area turn does for the first time (the area boxes filled, the bound line's check run) is
        # not counted as growth.
        if settled is None or settled == len(moments) - 1:
            ok = False
            print(f"{f'idle {name}: RSS after every first turn -> end (KiB)':<62} {'not measured':>44} MISSED "
                  f"(idle too short for a sample after the first area turn)")
        else:
            grew = rss[name][-1] - rss[name][settled]
            ok &= grew <= 0
            print(f"{f'idle {name}: RSS from {moments[settled]} s (every first turn) -> end (KiB)':<62} "
                  f"{f'{rss[name][settled]} -> {rss[name][-1]}':>44} {'met' if grew <= 0 else 'MISSED'} (no growth)")
        print(f"  {name} RSS growth per sample (KiB, at {moments[1:]} s): {growth(rss[name])}")
        print(f"  {name} of it RssAnon (private; the rest is mapped files): {growth(anon[name])}")
    return ok

if __name__ == "__main__":
    sys.exit(main())
