"""The real client on a virtual desktop: Xvfb (at 100 % or, with -dpi 192 on a 3840x2160 screen,
200 %), Mesa's software GL, xcompmgr (without a compositor the window's shadow and transparency
are lost), a private D-Bus daemon with the fake desktop services (tests/fakes/desktop.py), a
temporary HOME and the client in a network namespace of its own with loopback only, so that it
sees 127.0.0.1 as the machine's address. Input goes through xdotool at the page coordinates
times the scale; screenshots are kept as artefacts."""
import json
import os
import shutil
import subprocess
import time
from pathlib import Path

from conftest import BIN_DIR, SOURCE_DIR

CLIENT = BIN_DIR / "Orvanet_S5_Proxy"
ARTEFACTS = BIN_DIR.parent / "gui-artefacts"


def wait_until(check, timeout=30.0, step=0.1, what="condition"):
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        value = check()
        if value:
            return value
        time.sleep(step)
    raise TimeoutError(f"timed out waiting for {what}")


class Desktop:
    """One virtual desktop with its bus; start() the client on it, stop() everything."""

    def __init__(self, root: Path, scale: int = 1, language: str = "en_US.UTF-8", watcher: bool = True):
        self.root = root
        self.scale = scale
        self.language = language
        self.watcher = watcher
        self.processes = []
        self.clients = []
        self.home = root / "home"
        self.work = root / "work"
        for folder in (self.home / "Documents", self.work, root / "run"):
            folder.mkdir(parents=True, exist_ok=True)
        os.chmod(root / "run", 0o700)
        self.events = root / "desktop.log"

    # ---- the desktop ----
    def __enter__(self):
        size = "3840x2160x24" if self.scale == 2 else "1920x1080x24"
        read, write = os.pipe()
        xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write), "-screen", "0", size,
                                 "-dpi", str(96 * self.scale), "-nolisten", "tcp", "+extension", "GLX"],
                                pass_fds=[write], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write)
        self.processes.append(xvfb)
        with os.fdopen(read) as pipe:
            self.display = ":" + pipe.readline().strip()
        bus = f"unix:path={self.root / 'run' / 'bus'}"
        self.processes.append(subprocess.Popen(
            ["dbus-daemon", "--session", "--nofork", "--nopidfile", f"--address={bus}"],
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL))
        self.env = {
            "PATH": os.environ.get("PATH", "/usr/bin:/bin"),
            "HOME": str(self.home),
            "XDG_RUNTIME_DIR": str(self.root / "run"),
            "XDG_CONFIG_HOME": str(self.home / ".config"),
            "DISPLAY": self.display,
            "DBUS_SESSION_BUS_ADDRESS": bus,
            "LANG": self.language,
            "LC_ALL": self.language,
            "LIBGL_ALWAYS_SOFTWARE": "1",
            "QT_QPA_PLATFORM": "xcb",
            "ASAN_OPTIONS": "detect_leaks=0",
            "ORV_SERVICE_CONFIG": str(SOURCE_DIR / "service.json"),
        }
        wait_until(lambda: (self.root / "run" / "bus").exists(), 10, what="the session bus")
        self.processes.append(subprocess.Popen(["xcompmgr"], env=self.env, stdout=subprocess.DEVNULL,
                                               stderr=subprocess.DEVNULL))
        services = ["/usr/bin/python3", str(SOURCE_DIR / "tests" / "fakes" / "desktop.py"), str(self.events)]
        if not self.watcher:
            services.append("--no-watcher")
        self.processes.append(subprocess.Popen(services, env=self.env))
        wait_until(lambda: any(e["event"] == "ready" for e in self.read_events()), 10, what="desktop services")
        return self

    def __exit__(self, *exc):
        for client in self.clients:
            if client.poll() is None:
                client.kill()
                client.wait()
        for process in reversed(self.processes):
            process.terminate()
            try:
                process.wait(5)
            except subprocess.TimeoutExpired:
                process.kill()
                process.wait()

    def read_events(self):
        if not self.events.exists():
            return []
        return [json.loads(line) for line in self.events.read_text(encoding="utf-8").splitlines() if line]

    # ---- the client ----
    def skip_first_run(self):
        """Settings of a client that has run before: no first-run guide over the window."""
        ini = self.home / ".config" / "Orvanet" / "Orvanet_S5_Proxy" / "settings.ini"
        ini.parent.mkdir(parents=True, exist_ok=True)
        ini.write_text("[General]\nFirstRun=false\nFirstRun_s5=false\nFirstRun_isp=false\nFirstRun_dc=false\n")

    def start_client(self, *arguments, netns=None, env=None):
        """The client as a user starts it, in a network namespace that has only loopback: its own,
        or that of the process netns (where a fake of the service listens)."""
        if netns is None:
            command = ["unshare", "-n", "sh", "-c", 'ip link set lo up && exec "$@"', "client",
                       str(CLIENT), *arguments]
        else:
            command = ["nsenter", "-t", str(netns), "-n", "--", str(CLIENT), *arguments]
        log = open(self.root / f"client{len(self.clients)}.log", "wb")
        client = subprocess.Popen(command, cwd=self.work, env=dict(self.env, **(env or {})), stdout=log,
                                  stderr=subprocess.STDOUT)
        self.clients.append(client)
        return client

    def client_log(self, index=0):
        return (self.root / f"client{index}.log").read_text(errors="replace")

    def xdotool(self, *arguments):
        return subprocess.run(["xdotool", *arguments], env=self.env, capture_output=True, text=True,
                              timeout=20).stdout

    def main_window(self, timeout=60.0):
        """The id of the visible main window (the splash has another size)."""
        def find():
            for wid in self.xdotool("search", "--onlyvisible", "--class", "Orvanet_S5_Proxy").split():
                if self.geometry(wid)[2:] == (1408 * self.scale, 870 * self.scale):
                    return wid
            return None
        return wait_until(find, timeout, 0.3, "the main window")

    def window_visible(self, wid):
        return wid in self.xdotool("search", "--onlyvisible", "--class", "Orvanet_S5_Proxy").split()

    def window_state(self, wid):
        return subprocess.run(["xprop", "-id", wid, "WM_STATE", "_NET_WM_STATE"], env=self.env,
                              capture_output=True, text=True, timeout=10).stdout

    def geometry(self, wid):
        values = {}
        for line in self.xdotool("getwindowgeometry", "--shell", wid).splitlines():
            key, _, value = line.partition("=")
            values[key] = int(value) if value.lstrip("-").isdigit() else value
        return (values.get("X", 0), values.get("Y", 0), values.get("WIDTH", 0), values.get("HEIGHT", 0))

    def click(self, wid, x, y):
        """A left click at page coordinates of the window (before scaling)."""
        self.xdotool("mousemove", "--window", wid, str(int(x * self.scale)), str(int(y * self.scale)),
                     "click", "1")

    def screenshot(self, wid, name):
        ARTEFACTS.mkdir(parents=True, exist_ok=True)
        target = ARTEFACTS / f"{name}.png"
        # The window's own pixels: the compositor draws the screen on its overlay, not on the root.
        subprocess.run(["import", "-window", wid, str(target)], env=self.env, check=True, timeout=30)
        return target


def image_size(path: Path):
    out = subprocess.run(["identify", "-format", "%w %h", str(path)], capture_output=True, text=True,
                         check=True).stdout.split()
    return int(out[0]), int(out[1])


def have_tools():
    return all(shutil.which(tool) for tool in ("Xvfb", "xdotool", "xcompmgr", "import", "dbus-daemon",
                                               "unshare", "xprop", "nsenter"))
