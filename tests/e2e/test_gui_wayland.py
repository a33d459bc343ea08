"""The client in a Wayland session with no X server: scripts/run, given only WAYLAND_DISPLAY, starts
the local stand-in and the client on weston; the window shows whole on the output (on weston's
headless backend too), a drag on its background has the compositor move it (a Wayland client
cannot move its own window), a click on a tab switches the page, and with no tray the close
button ends the run.

Weston 10 as Debian ships it takes pointer input only from a real seat (DRM with libinput), an
RDP client, or the X window its x11 backend draws into: the headless backend has no input device
and the test protocol that drives one is not installed. So for input weston draws into a window
of its own on Xvfb, and xdotool moves Xvfb's pointer over it; the client itself speaks Wayland
only. What the compositor holds (each window's place) comes from its scene-graph debug stream,
and the screenshots are of weston's output (weston-screenshooter's on the headless backend)."""
import os
import re
import shutil
import signal
import subprocess
import time

import pytest

from conftest import BIN_DIR, SOURCE_DIR
from gui import ARTEFACTS, Namespace, desktop_programs, end_all, find_colour, start_xvfb, wait_until
from gui import CARD, START_AD_CLOSE, tab

pytestmark = desktop_programs("weston", "weston-debug")

OUTPUT = (1920, 1080)
MARGIN = 16  # of the X screen beyond weston's window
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
# The selected tab's bar along its top edge, and the same under the start-up advertisement's
# backdrop.
TAB_BAR = "166EFF"
TAB_BAR_DIMMED = "0E459F"
TAB_BOXES = {"socks5": (CARD + 257, CARD + 12, 108, 8), "isp": (CARD + 257 + 108, CARD + 12, 85, 8)}


class Weston:
    """weston with a runtime folder of its own for its socket: on its headless backend, or on a
    virtual X screen, whose pointer is then weston's."""

    def __init__(self, root, backend):
        self.root = root
        self.backend = backend
        self.runtime = root / "run"
        self.runtime.mkdir(parents=True)
        os.chmod(self.runtime, 0o700)
        self.socket = "wayland-orv"
        self.processes = []

    def __enter__(self):
        env = self.env()
        if self.backend == "x11":
            # A margin beside weston's window, for the pointer to leave it (see point()).
            xvfb, self.x_display = start_xvfb(["-screen", "0", f"{OUTPUT[0] + MARGIN}x{OUTPUT[1] + MARGIN}x24",
                                               "-nolisten", "tcp"])
            self.processes.append(xvfb)
            env["DISPLAY"] = self.x_display
        ini = self.root / "weston.ini"
        ini.write_text(WESTON_INI)
        # --debug opens the scene-graph stream and the screenshooter; pixman draws without a
        # graphics card (the headless backend's default renderer draws nothing).
        self.processes.append(subprocess.Popen(
            ["weston", f"--backend={self.backend}-backend.so", "--use-pixman", "--debug", f"--config={ini}",
             f"--socket={self.socket}", f"--width={OUTPUT[0]}", f"--height={OUTPUT[1]}"],
            env=env, stdout=subprocess.DEVNULL, stderr=open(self.root / "weston.log", "wb")))
        wait_until(lambda: (self.runtime / self.socket).exists(), 30, what="weston's socket")
        wait_until(lambda: "Output 0" in self.scene_graph(), 30, what="weston's output")
        return self

    def __exit__(self, *exc):
        end_all(self.processes)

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

    def point(self, x, y):
        """The pointer to (x, y), arriving from outside weston's window: weston follows the pointer
        only once it has entered its window, and Xvfb's pointer starts inside it (weston's window
        fills the output), so without a way in every press landed where weston's pointer started,
        on the panel's terminal launcher. Then a motion inside, before the press."""
        outside = [str(OUTPUT[0] + MARGIN // 2), str(OUTPUT[1] + MARGIN // 2)]
        return ["mousemove", *outside, "sleep", "0.2", "mousemove", str(x + 1), str(y + 1), "sleep", "0.2",
                "mousemove", str(x), str(y), "sleep", "0.3"]

    def click(self, at, x, y):
        """A left click at page coordinates of the window placed at at."""
        self.pointer(*self.point(at[0] + x, at[1] + y), "mousedown", "1", "sleep", "0.1", "mouseup", "1")

    def drag(self, at, start, by, steps=8):
        x, y = at[0] + start[0], at[1] + start[1]
        moves = []
        for step in range(1, steps + 1):
            moves += ["mousemove", str(x + by[0] * step // steps), str(y + by[1] * step // steps), "sleep", "0.1"]
        self.pointer(*self.point(x, y), "mousedown", "1", "sleep", "0.2", *moves, "sleep", "0.3", "mouseup", "1")

    def screenshot(self, name):
        ARTEFACTS.mkdir(parents=True, exist_ok=True)
        target = ARTEFACTS / f"{name}.png"
        if self.backend == "x11":
            subprocess.run(["import", "-window", "root", str(target)], env={"DISPLAY": self.x_display,
                                                                            "PATH": os.environ["PATH"]},
                           check=True, timeout=30)
            return target
        # The screenshooter names its file by the time, in the folder it runs in.
        folder = self.root / "shots"
        shutil.rmtree(folder, ignore_errors=True)
        folder.mkdir()
        subprocess.run(["weston-screenshooter"], env=self.env(), cwd=folder, check=True, timeout=30)
        (shot,) = folder.glob("*.png")
        shutil.move(shot, target)
        return target


def selected_tabs(shot, at, colour=TAB_BAR):
    return {name for name, (x, y, w, h) in TAB_BOXES.items()
            if find_colour(shot, (at[0] + x, at[1] + y, w, h), colour, tolerance=24)}


class Run:
    """scripts/run on the session as a Wayland session without X hands it to the user: no
    DISPLAY, no QT_QPA_PLATFORM. In a network namespace of its own, with a folder of programs of its
    own, so that the run's demo HOME is the test's."""

    def __init__(self, root, weston):
        bin_dir = root / "bin"
        bin_dir.mkdir()
        for name in ("Orvanet_S5_Proxy", "Orvanet_S5_Proxy_CP"):
            (bin_dir / name).symlink_to(BIN_DIR / name)
        ini = root / "demo" / "home" / ".config" / "Orvanet" / "Orvanet_S5_Proxy" / "settings.ini"
        ini.parent.mkdir(parents=True)
        ini.write_text("[General]\nFirstRun=false\nFirstRun_s5=false\nFirstRun_isp=false\nFirstRun_dc=false\n")
        self.log_path = root / "run.log"
        self.namespace = Namespace()
        env = weston.env(HOME=str(root / "user"), LANG="en_US.UTF-8", LC_ALL="en_US.UTF-8",
                         LIBGL_ALWAYS_SOFTWARE="1", ASAN_OPTIONS="detect_leaks=0", ORV_RUN_BIN=str(bin_dir),
                         ORV_SERVICE_CONFIG=str(SOURCE_DIR / "service.json"))
        self.process = subprocess.Popen(
            ["nsenter", "-t", str(self.namespace.holder.pid), "-n", "--", "bash", str(SOURCE_DIR / "scripts" / "run")],
            env=env, stdout=open(self.log_path, "wb"), stderr=subprocess.STDOUT, cwd=root, start_new_session=True)

    def log(self):
        return self.log_path.read_text(errors="replace")

    def started(self, weston):
        """The window's place once the start-up sequence has run."""
        at = weston.main_window()
        wait_until(lambda: "Controller::readAreaList" in self.log(), 90, what="the start-up sequence")
        time.sleep(3)
        assert "main window placed by the compositor" in self.log()
        # Whole on the output, below the shell's panel.
        assert 0 <= at[0] and at[0] + WINDOW[0] <= OUTPUT[0] and 0 < at[1] and at[1] + WINDOW[1] <= OUTPUT[1], at
        return at

    def stop(self):
        if self.process.poll() is None:
            os.killpg(self.process.pid, signal.SIGTERM)
            self.process.wait(30)
        self.namespace.stop()


def test_on_the_headless_backend_the_window_shows(tmp_path):
    with Weston(tmp_path / "session", "headless") as weston:
        run = Run(tmp_path, weston)
        try:
            at = run.started(weston)
            shot = weston.screenshot("wayland-headless")
            # Drawn, the demo's advertisement over it: the first tab is the selected one.
            assert selected_tabs(shot, at, TAB_BAR_DIMMED) == {"socks5"}
        finally:
            run.stop()


def test_run_on_wayland_alone_shows_moves_and_switches(tmp_path):
    with Weston(tmp_path / "session", "x11") as weston:
        run = Run(tmp_path, weston)
        try:
            at = run.started(weston)
            assert selected_tabs(weston.screenshot("wayland-start"), at, TAB_BAR_DIMMED) == {"socks5"}
            # The demo's start-up advertisement covers the window until it is closed.
            weston.click(at, *START_AD_CLOSE)
            time.sleep(1.5)
            shot = weston.screenshot("wayland-shown")
            assert selected_tabs(shot, at) == {"socks5"}

            # Towards the side with room, so that the window stays whole on the output.
            by = (150 if at[0] + WINDOW[0] + 150 <= OUTPUT[0] else -150,
                  60 if at[1] + WINDOW[1] + 60 <= OUTPUT[1] else -60)
            weston.drag(at, BACKGROUND, by)
            moved = (at[0] + by[0], at[1] + by[1])
            wait_until(lambda: weston.main_window(5) == moved, 10, 0.5,
                       f"the window moved from {at} to {moved}, at {weston.windows()}")
            time.sleep(1)
            weston.screenshot("wayland-dragged")

            # The first click after the move reaches the tab.
            weston.click(moved, *tab("isp"))
            time.sleep(1.5)
            shot = weston.screenshot("wayland-isp-tab")
            assert selected_tabs(shot, moved) == {"isp"}

            # No tray in this session: the close button ends the client, and the run with it.
            weston.click(moved, *CLOSE)
            assert run.process.wait(60) == 0, run.log()
        finally:
            run.stop()
