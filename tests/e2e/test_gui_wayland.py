"""The client in a Wayland session with no X server: scripts/run, given only WAYLAND_DISPLAY, starts
the local stand-in and the client on weston; the window shows whole on the output, a drag on its
background has the compositor move it (a Wayland client cannot move its own window), a click on a
tab switches the page, and with no tray the close button ends the run.

Weston 10 as Debian ships it takes pointer input only from a real seat (DRM with libinput), an
RDP client, or the X window its x11 backend draws into: the headless backend has no input device
and the test protocol that drives one is not installed. So weston draws into a window of its own
on Xvfb, and xdotool moves Xvfb's pointer over it; the client itself speaks Wayland only. What
the compositor holds (each window's place) comes from its scene-graph debug stream, and the
screenshots are of weston's output."""
import os
import re
import signal
import subprocess
import time

import pytest

from conftest import BIN_DIR, SOURCE_DIR
from gui import ARTEFACTS, Namespace, desktop_programs, find_colour, start_xvfb, wait_until
from gui import CARD, START_AD_CLOSE, tab

pytestmark = desktop_programs("weston", "weston-debug")

OUTPUT = (1920, 1080)
WINDOW = (1408, 870)
WESTON_INI = """[core]
idle-time=0
require-input=false
[shell]
locking=false
[keyboard]
vt-switching=false
"""
VIEW = re.compile(r"View \d+ \(role xdg_toplevel, PID \d+, surface ID \d+, top-level window '([^']*)'.*\n"
                  r"\s*position: \((-?\d+), (-?\d+)\) -> \((-?\d+), (-?\d+)\)")
# A point of the window's own background: the side column under its navigation.
BACKGROUND = (150, 480)
CLOSE = (CARD + 1335 + 12, CARD + 24 + 12)
# The selected tab's bar along its top edge.
TAB_BAR = "166EFF"
TAB_BOXES = {"socks5": (CARD + 257, CARD + 12, 108, 8), "isp": (CARD + 257 + 108, CARD + 12, 85, 8)}


class Weston:
    """weston on a virtual X screen, with a runtime folder of its own for its socket."""

    def __init__(self, root):
        self.root = root
        self.runtime = root / "run"
        self.runtime.mkdir(parents=True)
        os.chmod(self.runtime, 0o700)
        self.socket = "wayland-orv"
        self.processes = []

    def __enter__(self):
        xvfb, self.x_display = start_xvfb(["-screen", "0", f"{OUTPUT[0]}x{OUTPUT[1]}x24", "-nolisten", "tcp"])
        self.processes.append(xvfb)
        ini = self.root / "weston.ini"
        ini.write_text(WESTON_INI)
        # --debug opens the scene-graph stream; pixman draws without a graphics card.
        self.processes.append(subprocess.Popen(
            ["weston", "--backend=x11-backend.so", "--use-pixman", "--debug", f"--config={ini}",
             f"--socket={self.socket}", f"--width={OUTPUT[0]}", f"--height={OUTPUT[1]}"],
            env=self.env(DISPLAY=self.x_display), stdout=subprocess.DEVNULL,
            stderr=open(self.root / "weston.log", "wb")))
        wait_until(lambda: (self.runtime / self.socket).exists(), 30, what="weston's socket")
        wait_until(lambda: "Output 0" in self.scene_graph(), 30, what="weston's output")
        return self

    def __exit__(self, *exc):
        for process in reversed(self.processes):
            process.terminate()
            try:
                process.wait(5)
            except subprocess.TimeoutExpired:
                process.kill()
                process.wait()

    def env(self, **more):
        return dict({"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "XDG_RUNTIME_DIR": str(self.runtime),
                     "WAYLAND_DISPLAY": self.socket}, **more)

    def scene_graph(self):
        got = subprocess.run(["weston-debug", "scene-graph"], env=self.env(), capture_output=True, text=True,
                             timeout=20)
        return got.stdout

    def windows(self):
        """The top-level windows as the compositor places them: [(title, x, y, width, height)]."""
        return [(m.group(1), int(m.group(2)), int(m.group(3)), int(m.group(4)) - int(m.group(2)),
                 int(m.group(5)) - int(m.group(3))) for m in VIEW.finditer(self.scene_graph())]

    def main_window(self, timeout=120.0):
        def find():
            return next(((x, y) for _, x, y, w, h in self.windows() if (w, h) == WINDOW), None)
        return wait_until(find, timeout, 0.5, "the main window on weston")

    def pointer(self, *steps):
        subprocess.run(["xdotool", *steps], env={"DISPLAY": self.x_display, "PATH": os.environ["PATH"]},
                       check=True, timeout=30)

    def click(self, at, x, y):
        """A left click at page coordinates of the window placed at at."""
        self.pointer("mousemove", str(at[0] + x), str(at[1] + y), "sleep", "0.3", "mousedown", "1", "sleep", "0.1",
                     "mouseup", "1")

    def drag(self, at, start, by, steps=8):
        x, y = at[0] + start[0], at[1] + start[1]
        moves = []
        for step in range(1, steps + 1):
            moves += ["mousemove", str(x + by[0] * step // steps), str(y + by[1] * step // steps), "sleep", "0.1"]
        self.pointer("mousemove", str(x), str(y), "sleep", "0.3", "mousedown", "1", "sleep", "0.2", *moves,
                     "sleep", "0.3", "mouseup", "1")

    def screenshot(self, name):
        ARTEFACTS.mkdir(parents=True, exist_ok=True)
        target = ARTEFACTS / f"{name}.png"
        subprocess.run(["import", "-window", "root", str(target)], env={"DISPLAY": self.x_display,
                                                                        "PATH": os.environ["PATH"]},
                       check=True, timeout=30)
        return target


def selected_tabs(shot, at):
    return {name for name, (x, y, w, h) in TAB_BOXES.items()
            if find_colour(shot, (at[0] + x, at[1] + y, w, h), TAB_BAR, tolerance=24)}


def test_run_on_wayland_alone_shows_moves_and_switches(tmp_path):
    # A folder of programs of its own, so that the run's demo HOME is this test's.
    bin_dir = tmp_path / "bin"
    bin_dir.mkdir()
    for name in ("Orvanet_S5_Proxy", "Orvanet_S5_Proxy_CP"):
        (bin_dir / name).symlink_to(BIN_DIR / name)
    ini = tmp_path / "demo" / "home" / ".config" / "Orvanet" / "Orvanet_S5_Proxy" / "settings.ini"
    ini.parent.mkdir(parents=True)
    ini.write_text("[General]\nFirstRun=false\nFirstRun_s5=false\nFirstRun_isp=false\nFirstRun_dc=false\n")
    namespace = Namespace()
    try:
        with Weston(tmp_path / "session") as weston:
            log_path = tmp_path / "run.log"
            # No DISPLAY, no QT_QPA_PLATFORM: what a Wayland session without X hands the user.
            env = weston.env(HOME=str(tmp_path / "user"), LANG="en_US.UTF-8", LC_ALL="en_US.UTF-8",
                             LIBGL_ALWAYS_SOFTWARE="1", ASAN_OPTIONS="detect_leaks=0", ORV_RUN_BIN=str(bin_dir),
                             ORV_SERVICE_CONFIG=str(SOURCE_DIR / "service.json"))
            run = subprocess.Popen(
                ["nsenter", "-t", str(namespace.holder.pid), "-n", "--", "bash", str(SOURCE_DIR / "scripts" / "run")],
                env=env, stdout=open(log_path, "wb"), stderr=subprocess.STDOUT, cwd=tmp_path,
                start_new_session=True)
            log = lambda: log_path.read_text(errors="replace")  # noqa: E731
            try:
                at = weston.main_window()
                wait_until(lambda: "Controller::readAreaList" in log(), 90, what="the start-up sequence")
                time.sleep(3)
                assert "main window placed by the compositor" in log()
                # Whole on the output, below the shell's panel.
                assert 0 <= at[0] and at[0] + WINDOW[0] <= OUTPUT[0] and 0 < at[1] and at[1] + WINDOW[1] <= OUTPUT[1], at
                weston.screenshot("wayland-start")
                # The demo's start-up advertisement covers the window until it is closed.
                weston.click(at, *START_AD_CLOSE)
                time.sleep(1.5)
                shot = weston.screenshot("wayland-shown")
                assert selected_tabs(shot, at) == {"socks5"}

                # Towards the side with room, so that the window stays whole on the output.
                by = (150 if at[0] + WINDOW[0] + 150 <= OUTPUT[0] else -150, 60 if at[1] + WINDOW[1] + 60 <= OUTPUT[1] else -60)
                weston.drag(at, BACKGROUND, by)
                moved = (at[0] + by[0], at[1] + by[1])
                wait_until(lambda: weston.main_window(5) == moved, 10, 0.5,
                           f"the window moved from {at} to {moved}, at {weston.windows()}")
                time.sleep(1)
                weston.screenshot("wayland-dragged")

                weston.click(moved, *tab("isp"))
                time.sleep(1.5)
                shot = weston.screenshot("wayland-isp-tab")
                assert selected_tabs(shot, moved) == {"isp"}

                # No tray in this session: the close button ends the client, and the run with it.
                weston.click(moved, *CLOSE)
                assert run.wait(60) == 0, log()
            finally:
                if run.poll() is None:
                    os.killpg(run.pid, signal.SIGTERM)
                    run.wait(30)
    finally:
        namespace.stop()
