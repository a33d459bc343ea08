"""The client on Linux desktops as people meet them: the window placed wholly on screens of common
sizes (under a panel too, and at 200 %), the close button ending the client and its engine where
there is no tray, a first run with no stored account that reaches a working proxy without a click
on "Check", the row menu that goes with its page, and a page that no browser takes."""
import json
import os
import subprocess

import pytest

from gui import (Desktop, first_row, guide_buttons, guide_steps, desktop_programs, nav, no_page_warnings,
                 no_update, press, right_click, settle, start, started, wait_until, world)  # noqa: F401 (the fixture)
from gui import clipboard, fill_sign_in
from gui_world import EngineWorld
from client_support import alive

pytestmark = desktop_programs()

CARD = 5
CLOSE = (CARD + 1335 + 12, CARD + 24 + 12)
WINDOW = (1408, 870)


@pytest.fixture
def engine(tmp_path):
    w = EngineWorld(tmp_path)
    yield w
    w.close()


def children(pid):
    """The child processes of pid (all its threads')."""
    found = set()
    try:
        for task in os.listdir(f"/proc/{pid}/task"):
            with open(f"/proc/{pid}/task/{task}/children") as f:
                found.update(int(p) for p in f.read().split())
    except FileNotFoundError:
        pass
    return found


def engine_pid(client):
    def find():
        for pid in children(client.pid):
            try:
                if os.readlink(f"/proc/{pid}/exe").endswith("/Orvanet_S5_Proxy_CP"):
                    return pid
            except OSError:
                pass
        return None
    return wait_until(find, 30, 0.3, "the engine process")


def set_work_area(desktop, x, y, width, height):
    """A panel as a window manager announces it: the root window's work area."""
    for args in (["-f", "_NET_SUPPORTED", "32a", "-set", "_NET_SUPPORTED", "_NET_WORKAREA"],
                 ["-f", "_NET_WORKAREA", "32c", "-set", "_NET_WORKAREA", f"{x}, {y}, {width}, {height}"]):
        subprocess.run(["xprop", "-root", *args], env=desktop.env, check=True, timeout=10)


# (screen, scale, work area or None, where the window's top-left corner must be)
SCREENS = [
    ((1366, 768), 1, None, (0, 0)),
    ((1600, 1000), 1, None, ((1600 - 1408) // 2, (1000 - 870) // 2)),
    ((1600, 1000), 1, (0, 32, 1600, 968), ((1600 - 1408) // 2, 32 + (968 - 870) // 2)),
    ((1920, 1080), 1, None, ((1920 - 1408) // 2, (1080 - 870) // 2)),
    ((2560, 1440), 1, None, ((2560 - 1408) // 2, (1440 - 870) // 2)),
    ((3840, 2160), 2, None, ((3840 - 2816) // 2, (2160 - 1740) // 2)),
]


@pytest.mark.parametrize("size,scale,work_area,corner", SCREENS,
                         ids=[f"{s[0]}x{s[1]}-{c * 100}{'-panel' if a else ''}" for s, c, a, _ in SCREENS])
def test_the_window_opens_wholly_on_screen(tmp_path, size, scale, work_area, corner):
    with Desktop(tmp_path, scale=scale, size=size) as desktop:
        if work_area:
            set_work_area(desktop, *work_area)
        desktop.skip_first_run()
        client = desktop.start_client()
        wid = desktop.main_window()
        started(desktop)
        settle(2 * scale)
        x, y, width, height = desktop.geometry(wid)
        assert (width, height) == (WINDOW[0] * scale, WINDOW[1] * scale)
        assert (x, y) == corner, desktop.client_log()
        # Where the screen is large enough, every edge is on it (and under no panel).
        top = work_area[1] if work_area else 0
        if size[0] >= width and size[1] - top >= height:
            assert x >= 0 and y >= top and x + width <= size[0] and y + height <= size[1]
        tag = f"{size[0]}x{size[1]}-{scale * 100}{'-panel' if work_area else ''}"
        desktop.screen_shot(wid, f"desktop-{tag}")
        assert client.poll() is None


def test_without_a_tray_the_close_button_ends_the_client_and_its_engine(tmp_path, engine):
    no_update(engine.service)
    engine.answer_check(0)
    engine.offer_lines(1)
    with Desktop(tmp_path, watcher=False) as desktop:
        client, wid = engine.start_signed_in(desktop)
        child = engine_pid(client)
        settings = desktop.home / "Documents" / "ORV_Config" / "proxy.json"
        settings.unlink()
        desktop.click(wid, *CLOSE)
        assert client.wait(30) == 0, desktop.client_log()
        wait_until(lambda: not alive(child), 10, what="the engine's end")
        # Saved on the way out, as "Exit" saves.
        assert json.loads(settings.read_text())["username"] == "demo"


def test_first_run_without_an_account_reaches_a_working_proxy(tmp_path, engine):
    service = engine.service
    no_update(service)
    engine.answer_check(0)
    engine.offer_lines(1)
    with Desktop(tmp_path) as desktop:
        client = desktop.start_client(netns=engine.pid, env={"ORV_SERVICE_CONFIG": str(service.service_json)})
        wid = desktop.main_window()
        steps = wait_until(lambda: guide_steps(desktop.client_log()), 60, what="the first-run guide")
        settle(2)
        desktop.screenshot(wid, "desktop-first-run-guide")
        # The guide stood in for the environment check: none went out yet.
        assert service.records("api", "/api/check/ip/test") == []
        name, *target = steps[0]
        assert name == "topSwitchRect"
        desktop.click(wid, *guide_buttons(target, (420, 157), "up", 6)[0])  # "Skip"
        service.wait_for("api", "/api/check/ip/test", timeout=30)
        # The sign-in dialog follows the checks' waits.
        wait_until(lambda: "guide finished: s5" in desktop.client_log(), 20, what="the guide's end")
        # The price request is the last of the checks; the dialog comes one wait after it, and on a
        # loaded machine it may take a while to take the keys.
        service.wait_for("api", "/api/get_ips_package", count=2, timeout=30)
        for attempt in range(3):
            settle(4)
            if attempt == 0:
                desktop.screenshot(wid, "desktop-first-run-sign-in")
            fill_sign_in(desktop, wid, replace=attempt > 0)
            try:
                service.wait_for("api", "/api/socks/login", timeout=15)
                break
            except TimeoutError:
                if attempt == 2:
                    raise
        # No click on "Check": the sign-in switches the proxy on, the engine starts and answers.
        wait_until(lambda: "local proxy start succ" in desktop.client_log(), 90, 0.5, "the engine's start")
        assert len(service.records("api", "/api/check/ip/test")) == 1
        engine_pid(client)
        settle(2)
        desktop.screenshot(wid, "desktop-first-run-engine-up")
        assert client.poll() is None, desktop.client_log()
        assert no_page_warnings(desktop) == []


def test_the_row_menu_goes_with_its_page(tmp_path, engine):
    no_update(engine.service)
    engine.answer_check(0)
    engine.offer_lines(2)
    with Desktop(tmp_path) as desktop:
        client, wid = engine.start_signed_in(desktop)
        x, y = first_row(desktop)
        right_click(desktop, wid, x, y)
        settle(1)
        desktop.screenshot(wid, "desktop-row-menu-open")
        desktop.click(wid, *nav(1))  # TodayList
        settle(1)
        press(desktop, wid, "Escape")
        settle(1)
        desktop.screenshot(wid, "desktop-row-menu-gone")
        binds = desktop.client_log().count('] bind "')
        frames = len(engine.rpc.received())
        desktop.click(wid, x + 60, y + 28)  # where "Connect An Unused port" stood
        settle(3)
        desktop.screenshot(wid, "desktop-row-menu-click-where-it-stood")
        # Nothing was bound: no bind in the client, no authentication at the gateway.
        assert desktop.client_log().count('] bind "') == binds
        assert len(engine.rpc.received()) == frames
        assert client.poll() is None


def test_a_page_no_browser_takes_shows_its_address(tmp_path, world):
    namespace, service, _ = world
    no_update(service)
    with Desktop(tmp_path) as desktop:
        client, wid, _ = start(desktop, namespace, service)
        # xdg-open that finds no handler, as on a desktop without a browser.
        (desktop.root / "stub-bin" / "xdg-open").write_text("#!/bin/sh\necho 'no method available' >&2\nexit 3\n")
        started(desktop)
        desktop.click(wid, CARD + 20 + 242 + 20 + 75, CARD + 65 + 136 + 567 + 20 + 18)  # "Country Code  →"
        wait_until(lambda: "xdg-open failed" in desktop.client_log(), 30, what="xdg-open's failure")
        settle(2)
        shot = desktop.screenshot(wid, "desktop-no-browser")
        # Copy, then OK.
        desktop.click(wid, WINDOW[0] // 2 - 67, (WINDOW[1] + 210) // 2 - 16 - 18)
        settle(1)
        assert clipboard(desktop).startswith("http"), clipboard(desktop)
        press(desktop, wid, "Escape")
        settle(1)
        assert shot.exists()
        assert client.poll() is None
