"""The real client on a virtual desktop: Xvfb (at 100 % or, with -dpi 192 on a 3840x2160 screen,
200 %), Mesa's software GL, xcompmgr (without a compositor the window's shadow and transparency
are lost), a private D-Bus daemon with the fake desktop services (tests/fakes/desktop.py), a
temporary HOME and the client in a network namespace of its own with loopback only, so that it
sees 127.0.0.1 as the machine's address; with service=True the fake of the service serves in a
namespace of that kind and the clients start there. Input goes through xdotool at the page
coordinates times the scale; screenshots are kept as artefacts."""
import base64
import ctypes
import json
import os
import re
import shutil
import signal
import socket
import subprocess
import threading
import time
from pathlib import Path

import pytest

from conftest import BIN_DIR, SOURCE_DIR
from fakes.service import FakeService
from fakes.web import Reply
from strict_skips import need_programs

CLIENT = BIN_DIR / "Orvanet_S5_Proxy"
ARTEFACTS = BIN_DIR.parent / "gui-artefacts"


CLONE_NEWNET = 0x40000000


class Namespace:
    """A network namespace with loopback up, held by a sleeping process; outgoing connections
    leave alone the ports that tests/own-network keeps for the engines' ranges."""

    def __init__(self):
        reserved = Path("/proc/sys/net/ipv4/ip_local_reserved_ports").read_text().strip()
        self.holder = subprocess.Popen(
            ["unshare", "-n", "sh", "-c", 'ip link set lo up && echo "$0" > /proc/sys/net/ipv4/ip_local_reserved_ports'
             " && echo up && exec sleep 3600", reserved], stdout=subprocess.PIPE, text=True)
        assert self.holder.stdout.readline().strip() == "up"

    def run(self, make):
        """make() called on a thread inside the namespace: the sockets it opens belong there."""
        result = {}

        def inside():
            libc = ctypes.CDLL(None, use_errno=True)
            fd = os.open(f"/proc/{self.holder.pid}/ns/net", os.O_RDONLY)
            try:
                if libc.setns(fd, CLONE_NEWNET) != 0:
                    result["error"] = OSError(ctypes.get_errno(), "setns")
                    return
            finally:
                os.close(fd)
            try:
                result["value"] = make()
            except BaseException as e:  # handed to the caller's thread
                result["error"] = e

        thread = threading.Thread(target=inside)
        thread.start()
        thread.join()
        if "error" in result:
            raise result["error"]
        return result["value"]

    def stop(self):
        self.holder.kill()
        self.holder.wait()


def wait_until(check, timeout=30.0, step=0.1, what="condition"):
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        value = check()
        if value:
            return value
        time.sleep(step)
    raise TimeoutError(f"timed out waiting for {what}")


def end_all(processes):
    """The processes, the last started first: asked to end, then made to."""
    for process in reversed(processes):
        process.terminate()
        try:
            process.wait(5)
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait()


def started_under(root):
    """The processes whose home folder lies in root: what a desktop's clients started."""
    home = f"HOME={root}/".encode()
    found = []
    for name in os.listdir("/proc"):
        if not name.isdigit() or int(name) == os.getpid():
            continue
        try:
            with open(f"/proc/{name}/environ", "rb") as f:
                if any(entry.startswith(home) for entry in f.read().split(b"\0")):
                    found.append(int(name))
        except OSError:
            pass
    return found


def start_xvfb(arguments):
    """Xvfb on a display number of its own, with the display (":N"). Each test runs in a network of
    its own, where X's abstract socket names do not meet, so -displayfd would hand several servers
    the same number and the last one's socket file would replace the others'; a number named on
    the command line takes the machine-wide lock file /tmp/.X<N>-lock, which only one server holds."""
    first = 100 + os.getpid() % 800
    for number in [*range(first, 1000), *range(100, first)]:
        if os.path.exists(f"/tmp/.X{number}-lock"):
            continue
        xvfb = subprocess.Popen(["Xvfb", f":{number}", *arguments], stdout=subprocess.DEVNULL,
                                stderr=subprocess.DEVNULL)
        path = f"/tmp/.X11-unix/X{number}"
        end = time.monotonic() + 30
        while xvfb.poll() is None and time.monotonic() < end:
            with socket.socket(socket.AF_UNIX) as probe:
                try:
                    probe.connect(path)
                    return xvfb, f":{number}"
                except OSError:
                    time.sleep(0.05)
        if xvfb.poll() is None:
            xvfb.kill()
        xvfb.wait()
    raise RuntimeError("no free X display number")


class Desktop:
    """One virtual desktop with its bus; start() the client on it, stop() everything."""

    def __init__(self, root: Path, scale: int = 1, language: str = "en_US.UTF-8", watcher: bool = True,
                 service: bool = False, size=None):
        self.root = root
        # The screen in pixels; 1920 x 1080 at 100 %, 3840 x 2160 at 200 % unless given.
        self.size = size or ((3840, 2160) if scale == 2 else (1920, 1080))
        self.with_service = service
        self.namespace = None
        self.service = None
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
        size = f"{self.size[0]}x{self.size[1]}x24"
        xvfb, self.display = start_xvfb(["-screen", "0", size, "-dpi", str(96 * self.scale), "-nolisten", "tcp",
                                         "+extension", "GLX"])
        self.processes.append(xvfb)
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
        if self.with_service:
            self.namespace = Namespace()
            self.service = self.namespace.run(lambda: FakeService(self.root / "fake-service", name=str(self.root)))
            self.env["ORV_SERVICE_CONFIG"] = str(self.service.service_json)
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
        if exc[0] is not None:
            self.keep_client_logs()
        for client in self.clients:
            if client.poll() is None:
                client.kill()
                client.wait()
        # A killed client leaves its engine running (as a user's would): end whatever the
        # desktop's clients started, so that engines do not pile up over a test run.
        ours = {process.pid for process in self.processes}
        for pid in started_under(self.root):
            if pid not in ours:
                try:
                    os.kill(pid, signal.SIGKILL)
                except ProcessLookupError:
                    pass
        if self.service is not None:
            self.service.stop()
            self.namespace.stop()
        end_all(self.processes)

    def keep_client_logs(self):
        """A failed journey's client logs kept beside the screenshots (pytest's folders go soon),
        and their ends shown with the failure."""
        kept = ARTEFACTS / "failed"
        kept.mkdir(parents=True, exist_ok=True)
        for index in range(len(self.clients)):
            log = self.root / f"client{index}.log"
            if log.exists():
                shutil.copyfile(log, kept / f"{self.root.name}-client{index}.log")
                print(f"--- end of client{index}.log ---", *self.client_log(index).splitlines()[-40:], sep="\n")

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
        or that of the process netns, or the desktop's service's (where a fake of the service
        listens)."""
        if netns is None and self.namespace is not None:
            netns = self.namespace.holder.pid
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

    def main_window(self, timeout=120.0):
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

    def screen_shot(self, wid, name):
        """The screen with the window where it lies on it: the window's own pixels on a grey
        ground of the screen's size (the compositor draws on its overlay, which a capture of the
        root does not show)."""
        window = self.screenshot(wid, f"{name}-window")
        x, y, _, _ = self.geometry(wid)
        target = ARTEFACTS / f"{name}.png"
        subprocess.run(["convert", "-size", f"{self.size[0]}x{self.size[1]}", "xc:#404040", str(window),
                        "-geometry", f"{x:+d}{y:+d}", "-composite", str(target)], check=True, timeout=60)
        return target

    def screenshot(self, wid, name):
        ARTEFACTS.mkdir(parents=True, exist_ok=True)
        target = ARTEFACTS / f"{name}.png"
        # The window's own pixels: the compositor draws the screen on its overlay, not on the root.
        subprocess.run(["import", "-window", wid, str(target)], env=self.env, check=True, timeout=30)
        return target


# ---- the journeys' steps, in page coordinates (window pixels at 100 %) ----
# The card sits 5 pixels inside the window; the header's sign-in link and bell, the plan tabs.
CARD = 5
LOG_IN = (CARD + 1188 + 48, CARD + 15 + 18)
BELL = (CARD + 1146 + 15, CARD + 18 + 15)
TABS = {"socks5": (257, 108), "isp": (257 + 108, 85), "dc": (257 + 108 + 85, 134),
        "settings": (257 + 108 + 85 + 134 + 94, 104)}
# The list area's origin in the card, where the feature pages sit.
LIST_AREA = (20 + 242, 65 + 136)
# The API page's Generate, in the list area (row 3).
GENERATE = (20 + 2 * 236 + 60, 16 + 2 * 46 + 18)
# The message dialog's card (382 x 180) is centred in the window; OK sits 16 above its bottom.
TIPS_OK = (1408 // 2, (870 + 180) // 2 - 16 - 18)


# The start-up advertisement (440 x 440) is centred in the window; its round close button sits
# on its top right corner.
START_AD = ((1408 - 440) // 2, (870 - 440) // 2, 440, 440)
START_AD_CLOSE = (START_AD[0] + 436, START_AD[1] + 4)
# The side panel of advertisements, in the side column under the navigation (181 x 96).
SIDE_AD = (CARD + 40, CARD + 513, 181, 96)


def demo_seed(pictures=False):
    """The demo's seed; its advertisement pictures only when asked for, since the start-up one
    covers the window until it is closed."""
    seed = json.loads((SOURCE_DIR / "tests" / "fakes" / "demo_seed.json").read_text())
    if not pictures:
        seed.pop("pictures", None)
    return seed


def tab(name):
    x, width = TABS[name]
    return CARD + x + width // 2, CARD + 14 + 25


def nav(index):
    """The centre of the index-th shown entry of the left navigation."""
    return CARD + 40 + 101, CARD + 65 + 13 + index * 56 + 20


def in_area(x, y):
    return CARD + LIST_AREA[0] + x, CARD + LIST_AREA[1] + y


def first_row(desktop):
    """The centre of the SOCKS5 line list's first row, read from where the page draws it."""
    top = 148  # the search and check-URL bars above the list
    return in_area(300, top + 44 + 20)


def settle(seconds=0.8):
    time.sleep(seconds)


def type_text(desktop, wid, text):
    desktop.xdotool("type", "--window", wid, "--delay", "40", text)


def press(desktop, wid, name):
    desktop.xdotool("key", "--window", wid, name)


def right_click(desktop, wid, x, y):
    desktop.xdotool("mousemove", "--window", wid, str(int(x)), str(int(y)), "click", "3")


def clipboard(desktop):
    return subprocess.run(["xclip", "-o", "-selection", "clipboard"], env=desktop.env, capture_output=True,
                          text=True, timeout=10).stdout


def no_page_warnings(desktop):
    return [line for line in desktop.client_log().splitlines() if " warning qrc:" in line]


@pytest.fixture
def world(tmp_path):
    """The namespace, a signing key and the fake service whose service.json names the key."""
    from cryptography.hazmat.primitives import serialization
    from cryptography.hazmat.primitives.asymmetric.ed25519 import Ed25519PrivateKey
    namespace = Namespace()
    key = Ed25519PrivateKey.generate()
    public = base64.b64encode(key.public_key().public_bytes(serialization.Encoding.Raw,
                                                            serialization.PublicFormat.Raw)).decode()
    service = namespace.run(lambda: FakeService(tmp_path / "service", name=str(tmp_path), update_key=public,
                                                support_email="help@orvanet.test"))
    yield namespace, service, key
    service.stop()
    namespace.stop()


def no_update(service):
    service.set_default("api", "/api/client/socks_qt_check_update", Reply(200, json.dumps(
        {"code": 0, "msg": "no new version"}), {"Content-Type": "application/json"}))


def start(desktop, namespace, service, first_run=False):
    """The client in the fake's namespace, with an xdg-open on PATH that records its argument."""
    if not first_run:
        desktop.skip_first_run()
    folder = desktop.root / "stub-bin"
    folder.mkdir(exist_ok=True)
    opened = desktop.root / "opened.txt"
    stub = folder / "xdg-open"
    stub.write_text(f"#!/bin/sh\nprintf '%s\\n' \"$1\" >> {opened}\n")
    stub.chmod(0o755)
    client = desktop.start_client(netns=namespace.holder.pid,
                                  env={"PATH": f"{folder}:{desktop.env['PATH']}",
                                       "ORV_SERVICE_CONFIG": str(service.service_json)})
    return client, desktop.main_window(), opened


def started(desktop):
    """The start-up sequence of the client started last has run (its last step reads the area
    list): dialogs may open."""
    latest = len(desktop.clients) - 1
    wait_until(lambda: "Controller::readAreaList" in desktop.client_log(latest), 60, what="the start-up sequence")
    settle(1)


def fill_sign_in(desktop, wid, replace=False):
    """The demo account typed into the open sign-in dialog and sent; with replace, over the
    account that a client which has signed in before fills in."""
    for step, text in enumerate(("demo", "demo-pass")):
        if step:
            press(desktop, wid, "Tab")
        if replace:
            press(desktop, wid, "ctrl+a")
        type_text(desktop, wid, text)
    press(desktop, wid, "Return")


def sign_in(desktop, wid, service):
    """The demo account through the header's sign-in dialog; waits for the service's answer. The
    last record before, for records(since=...)."""
    since = max((r.seq for r in service.records()), default=0)
    desktop.click(wid, *LOG_IN)
    settle()
    fill_sign_in(desktop, wid)
    wait_until(lambda: any(r.path == "/api/socks/login" for r in service.records(since=since)), 30,
               what="the sign-in")
    return since


def sign_in_handled(desktop, wid, service):
    """sign_in over a filled-in dialog, waiting until the page has handled the answer (its handler
    reads the account's check-URL history)."""
    desktop.click(wid, *LOG_IN)
    settle(1.5 * desktop.scale)
    fill_sign_in(desktop, wid, replace=True)
    service.wait_for("api", "/api/socks/login")
    wait_until(lambda: "_checkUrls.json" in desktop.client_log(), 30, what="the sign-in handled")
    settle(desktop.scale)


def session_bus(desktop):
    import dbus
    return dbus.bus.BusConnection(desktop.env["DBUS_SESSION_BUS_ADDRESS"])


def menu_labels(bus, item):
    """The tray item's menu over D-Bus and its entries [(label, id)], separators left out."""
    import dbus
    service, path = item["service"], item["path"]
    menu_path = bus.get_object(service, path).Get("org.kde.StatusNotifierItem", "Menu",
                                                  dbus_interface=dbus.PROPERTIES_IFACE)
    menu = dbus.Interface(bus.get_object(service, menu_path), "com.canonical.dbusmenu")
    _, layout = menu.GetLayout(0, -1, [])
    entries = []
    for child in layout[2]:
        ident, properties = int(child[0]), child[1]
        if properties.get("type") == "separator":
            continue
        entries.append((str(properties.get("label", "")).replace("_", ""), ident))
    return menu, entries


def tray_item(desktop):
    """The tray item the client registered, as the desktop's watcher logged it."""
    return wait_until(lambda: next((e for e in desktop.read_events() if e["event"] == "item"), None), 20,
                      what="the tray item")


def click_tray_exit(desktop):
    """"Exit" of the tray item's menu, clicked over D-Bus."""
    import dbus
    menu, entries = menu_labels(session_bus(desktop), tray_item(desktop))
    label = "結束" if desktop.language.startswith("zh") else "Exit"
    menu.Event(dict(entries)[label], "clicked", dbus.Int32(0, variant_level=1), dbus.UInt32(0))


GUIDE_STEP = re.compile(r"guide step (\w+) (-?[\d.]+) (-?[\d.]+) (-?[\d.]+) (-?[\d.]+)")


def guide_steps(log):
    """The first-run guide's steps as the client logged them when it made each guide:
    [(control, x, y, width, height)], in window coordinates."""
    return [(m.group(1), *map(float, m.groups()[1:])) for m in GUIDE_STEP.finditer(log)]


def guide_buttons(target, size, arrow, gap, window=(1408, 870), edge=10):
    """The centres of a step's "Skip" and "Next step" for its control's place, its call-out's
    size, arrow and frame gap, as the step places its call-out (inside the window)."""
    x, y, w, h = target
    cw, ch = size
    fx, fy, fw, fh = x - gap, y - gap, w + 2 * gap, h + 2 * gap

    def inside(position, extent, room):
        return max(edge, min(room - edge - extent, position))
    left = inside(fx + fw + 10 if arrow == "left" else fx - 10 - cw if arrow == "right" else x + w / 2 - cw / 2,
                  cw, window[0])
    top = inside(fy + fh + 10 if arrow == "up" else fy - 10 - ch if arrow == "down" else y + h / 2 - ch / 2,
                 ch, window[1])
    # The arrow takes its room from the call-out's body on its side.
    right = left + cw - (16 if arrow == "right" else 0)
    bottom = top + ch - (16 if arrow == "down" else 0)
    # Two 84-wide buttons 12 apart, 16 from the body's right and 14 from its bottom.
    return (right - 16 - 84 - 12 - 42, bottom - 14 - 15), (right - 16 - 42, bottom - 14 - 15)


def image_size(path: Path):
    out = subprocess.run(["identify", "-format", "%w %h", str(path)], capture_output=True, text=True,
                         check=True).stdout.split()
    return int(out[0]), int(out[1])


def click_until(desktop, wid, xy, name, done, timeout=45.0, again=5.0):
    """Clicks xy, then screenshots (named name) until done(shot), clicking again every `again`
    seconds: on a loaded machine a click can land before the dialog takes input, or a second dialog
    can rise behind the first. The last screenshot."""
    end = time.monotonic() + timeout
    while True:
        desktop.click(wid, *xy)
        wait = time.monotonic() + again
        while time.monotonic() < wait:
            settle(0.5)
            shot = desktop.screenshot(wid, name)
            if done(shot):
                return shot
        assert time.monotonic() < end, f"{name}: never done after clicks at {xy}"


def pixel(path, x, y):
    """The colour of one pixel of a screenshot, as RRGGBB."""
    out = subprocess.run(["convert", str(path), "-format", f"%[hex:u.p{{{int(x)},{int(y)}}}]", "info:"],
                         capture_output=True, text=True, check=True).stdout.strip()
    return out[:6].upper()


PIXEL = re.compile(r"^(\d+),(\d+):.*#([0-9A-Fa-f]{6})")


def find_colour(path, box, colour, tolerance=16):
    """The leftmost pixel (x, y) of the box (left, top, width, height) of a screenshot whose
    colour is within tolerance of colour (RRGGBB) in each channel; None when there is none. Text
    whose place depends on the language is found by its colour."""
    left, top, width, height = map(int, box)
    out = subprocess.run(["convert", str(path), "-crop", f"{width}x{height}+{left}+{top}", "+repage", "txt:-"],
                         capture_output=True, text=True, check=True, timeout=30).stdout
    want = [int(colour[i:i + 2], 16) for i in (0, 2, 4)]
    found = None
    for line in out.splitlines():
        m = PIXEL.match(line)
        if not m:
            continue
        x, y, hex_colour = int(m.group(1)), int(m.group(2)), m.group(3)
        got = [int(hex_colour[i:i + 2], 16) for i in (0, 2, 4)]
        if all(abs(a - b) <= tolerance for a, b in zip(got, want)) and (found is None or left + x < found[0]):
            found = (left + x, top + y)
    return found


# Every program the desktop tests call.
DESKTOP_PROGRAMS = ("Xvfb", "xdotool", "xcompmgr", "import", "convert", "identify", "dbus-daemon", "unshare",
                    "nsenter", "ip", "xprop")


def desktop_programs(*more: str):
    """The mark of a desktop test: skipped (failed, where every test must run) when one of the
    desktop's programs or of more is missing, naming it."""
    return need_programs(*DESKTOP_PROGRAMS, *more)
