"""bench/gui: the release client on a virtual desktop against the fake of the service and the real
engine. The client runs with ORV_GAP_PROBE, which makes it write each gap of 20 ms or more between
the ticks of a 1-ms timer on its GUI thread and the first frame of each Qt Quick window; the
actions are set against those gaps by the wall clock. One table; exit 0 when every target is met."""
import os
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
from gui_world import EngineWorld  # noqa: E402
from gui_actions import ROWS as ACTION_ROWS, STEPS, actions_run, bind_one  # noqa: E402

IDLE_SECONDS = int(os.environ.get("BENCH_IDLE_SECONDS", "600"))
ROUNDS = int(os.environ.get("BENCH_ROUNDS", "3"))
# Only these actions (names of gui_actions.STEPS, comma-separated), without start-up and idle.
ACTIONS = [step for step in os.environ.get("BENCH_ACTIONS", "").split(",") if step]
STALL_MS = 50
TICK = os.sysconf("SC_CLK_TCK")


def now_ms():
    return time.time() * 1000.0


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

    def longest_gap(self, start, end):
        """The longest gap that overlaps [start, end] (ms since the epoch)."""
        gaps = [float(line[2]) for line in self.lines() if line[0] == "gap"
                and float(line[1]) >= start and float(line[1]) - float(line[2]) <= end]
        return max(gaps, default=0.0)

    def rest(self, off):
        marker = Path(str(self.path) + ".off")
        if off:
            marker.touch()
        elif marker.exists():
            marker.unlink()
        time.sleep(1.5)


def cpu_seconds(pid):
    fields = Path(f"/proc/{pid}/stat").read_text().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / TICK


def rss_kib(pid):
    for line in Path(f"/proc/{pid}/status").read_text().splitlines():
        if line.startswith("VmRSS:"):
            return int(line.split()[1])
    return 0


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


def empty_window_start(desktop, root, index):
    probe = Probe(root / f"empty{index}.probe")
    started = now_ms()
    process = subprocess.Popen(["unshare", "-n", "sh", "-c", 'ip link set lo up && exec "$@"', "empty",
                                str(BIN_DIR / "gui_empty_window")], cwd=desktop.work,
                               env=dict(desktop.env, ORV_GAP_PROBE=str(probe.path)),
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        wait_until(lambda: probe.first_frame() is not None, 60, 0.02, "the empty window's first frame")
        return probe.first_frame() - started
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
            reference = empty_window_start(desktop, root, index)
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
            frame = probe.first_frame()
            rows.setdefault("start-up to first frame", []).append(probe.longest_gap(started, frame))
            rows.setdefault("sign-in, switch-on, engine start, first status, line list", []).append(
                probe.longest_gap(frame, ready))
            startup = (frame - started, reference)
            if not idle:
                return startup, None
            bind_one(world, desktop, wid, probe, {})
            probe.rest(True)
            engine = engine_pid(client.pid)
            pids = {"client": client.pid, "engine": engine}
            cpu0 = {name: cpu_seconds(pid) for name, pid in pids.items() if pid}
            t0 = time.monotonic()
            turn = min(65, IDLE_SECONDS // 2)
            time.sleep(turn)
            rss_turn = {name: rss_kib(pid) for name, pid in pids.items() if pid}
            time.sleep(IDLE_SECONDS - turn)
            elapsed = time.monotonic() - t0
            cpu = {name: 100.0 * (cpu_seconds(pid) - cpu0[name]) / elapsed for name, pid in pids.items() if pid}
            rss_end = {name: rss_kib(pid) for name, pid in pids.items() if pid}
            return startup, (cpu, rss_turn, rss_end)
    finally:
        world.close()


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
    for index in range(ROUNDS):
        if ACTIONS:
            actions_run(root, index, rows, Probe, cpu, ACTIONS)
            continue
        startup, measured = client_run(root, index, rows, idle=index == ROUNDS - 1)
        actions_run(root, index, rows, Probe, cpu)
        startups.append(startup)
        idle = measured or idle
    ok = True
    print(f"{'action':<62} {'longest GUI-thread gap (ms, median / worst)':>44} target "
          f"{'GUI-thread CPU (ms, median)':>28}")
    for name, gaps in rows.items():
        gap = statistics.median(gaps)
        met = gap <= STALL_MS
        ok &= met
        used = f"{statistics.median(cpu[name]):.0f}" if cpu.get(name) else ""
        print(f"{name:<62} {f'{gap:.0f} / {max(gaps):.0f} of {len(gaps)}':>44} {'met' if met else 'MISSED'}"
              f" {used:>28}")
    if ACTIONS:
        print(f"load: {os.getloadavg()[0]:.1f} (1-min average at the end); figures in {root}")
        return 0 if ok else 1
    for name in ACTION_ROWS:
        if name not in rows:
            ok = False
            print(f"{name:<62} {'not measured':>44} MISSED")
    client_ms = statistics.median(s[0] for s in startups)
    empty_ms = statistics.median(s[1] for s in startups)
    ratio = client_ms / empty_ms
    ok &= ratio <= 1.5
    print(f"{'start-up to first frame: client / empty window (ms)':<62} "
          f"{f'{client_ms:.0f} / {empty_ms:.0f} = {ratio:.2f}':>44} {'met' if ratio <= 1.5 else 'MISSED'} (<= 1.5)")
    cpu, rss_turn, rss_end = idle
    for name, limit in (("client", 0.5), ("engine", 0.1)):
        if name not in cpu:
            ok = False
            print(f"idle {name}: not found")
            continue
        met = cpu[name] <= limit
        growth = rss_end[name] - rss_turn[name]
        ok &= met and growth <= 0
        print(f"{f'idle {name} over {IDLE_SECONDS} s: CPU % of a core':<62} {cpu[name]:>44.3f} "
              f"{'met' if met else 'MISSED'} (<= {limit})")
        print(f"{f'idle {name}: RSS after first turn -> end (KiB)':<62} "
              f"{f'{rss_turn[name]} -> {rss_end[name]}':>44} {'met' if growth <= 0 else 'MISSED'} (no growth)")
    print(f"load: {os.getloadavg()[0]:.1f} (1-min average at the end); figures in {root}")
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
