"""The real client's main window on a virtual desktop: its size at 100 % and 200 %, screenshots
of every tab, the language list and a toast in both languages, the tray icon over D-Bus (toggle,
menu order, "Exit"), and the close button ending the client where the desktop has no tray."""
import datetime
import re
import shutil
import socket
import subprocess
import threading
import time

import dbus
import pytest

from conftest import BIN_DIR, SOURCE_DIR
from fakes.web import Reply
from gui import (TIPS_OK, Desktop, click_tray_exit, click_until, desktop_programs, image_size, menu_labels, no_update,
                 session_bus, start, tray_item, wait_until, world)  # noqa: F401 (the fixture)
from test_gui_tips import brightness, shot_until

pytestmark = desktop_programs()

# Page coordinates (window pixels at 100 %): the card sits 5 pixels inside the window.
CARD = 5
TABS = [("socks5", 108), ("isp", 85), ("dc", 134), ("pricing", 94), ("settings", 104)]
LANGUAGE = (CARD + 1040 + 43, CARD + 33 + 8)
REFRESH = (CARD + 20 + 242 + 787 + 56, CARD + 65 + 136 + 567 + 20 + 18)
CLOSE = (CARD + 1335 + 12, CARD + 24 + 12)


def tab_centre(index):
    x = CARD + 257 + sum(width for _, width in TABS[:index]) + TABS[index][1] // 2
    return x, CARD + 14 + 25


def settle(seconds=0.6):
    time.sleep(seconds)


# A blank spot of the list area, which the dialogs' dark layer dims, and one of the message
# dialog's white card, left of its OK.
DIMMED_SPOT = (1000, 600)
TIPS_CARD_SPOT = (540, 490)


def past_the_start_up_dialog(desktop, wid):
    """Without the service the start-up's environment check fails, and once the sequence has run
    its dialog covers the window, header and close button too. A click meant for the window waits
    for it and closes it: when the sequence ends depends on the machine's load, not on the test.
    A window not drawn yet is dark all over: the dialog is the dimmed window around a white card."""
    shot_until(desktop, wid, "frame-start-up-dialog",
               lambda shot: brightness(shot, *DIMMED_SPOT) < 0.8 and brightness(shot, *TIPS_CARD_SPOT) > 0.9,
               timeout=60)
    click_until(desktop, wid, TIPS_OK, "frame-start-up-dialog-closed",
                lambda shot: brightness(shot, *DIMMED_SPOT) > 0.9)


def settle_at(scale):
    """Long enough for a click to be handled and drawn: software GL draws 200 % slowly."""
    settle(0.6 if scale == 1 else 2.5)


@pytest.mark.parametrize("scale", [1, 2])
@pytest.mark.parametrize("language", ["en_US.UTF-8", "zh_TW.UTF-8"])
def test_window_tabs_language_list_and_toast(tmp_path, world, scale, language):
    tag = f"{language[:2]}-{scale * 100}"
    namespace, service, _ = world
    no_update(service)
    with Desktop(tmp_path, scale=scale, language=language) as desktop:
        # Against the fake service: the start-up's environment check passes, so no dialog of its
        # failure stands over the tabs the test clicks through.
        client, wid, _ = start(desktop, namespace, service)
        assert desktop.geometry(wid)[2:] == (1408 * scale, 870 * scale)
        # The start-up sequence runs before the event loop; the window answers after it.
        settle(4)
        first = desktop.screenshot(wid, f"frame-{tag}-start")
        assert image_size(first) == (1408 * scale, 870 * scale)
        for index, (name, _) in enumerate(TABS):
            desktop.click(wid, *tab_centre(index))
            settle_at(scale)
            desktop.screenshot(wid, f"frame-{tag}-tab-{name}")
        desktop.click(wid, *tab_centre(0))
        settle_at(scale)
        desktop.click(wid, *LANGUAGE)
        settle_at(scale)
        desktop.screenshot(wid, f"frame-{tag}-language-list")
        # Picking the entry shown already closes the list and changes nothing.
        desktop.click(wid, LANGUAGE[0], LANGUAGE[1] + 8 + 5 + (16 if language.startswith("en") else 48))
        settle_at(scale)
        # Signed out, Refresh asks to sign in first: the toast shows for 2.5 s.
        desktop.click(wid, *REFRESH)
        # Drawing lags at 200 %: a few shots over the toast's 3 s, one of which shows it.
        for shot in range(4):
            settle(0.7)
            desktop.screenshot(wid, f"frame-{tag}-toast-{shot}")
        assert client.poll() is None, desktop.client_log()
        # No page warns; a dialog page that its feature has not brought yet is only missing.
        warnings = [line for line in desktop.client_log().splitlines()
                    if " warning qrc:" in line and "No such file or directory" not in line]
        assert warnings == []


def assert_icon_is_the_mark(bus, item):
    """The tray icon as the host gets it: the product's round mark, drawn from its SVG at each
    size Qt offers the host (two sizes at least), not one bitmap scaled."""
    pixmaps = bus.get_object(item["service"], item["path"]).Get(
        "org.kde.StatusNotifierItem", "IconPixmap", dbus_interface=dbus.PROPERTIES_IFACE)
    sizes = {(int(w), int(h)) for w, h, _ in pixmaps}
    assert len(sizes) >= 2 and all(w == h and w >= 16 for w, h in sizes), sizes
    for w, h, data in pixmaps:
        w, h, argb = int(w), int(h), bytes(data)
        pixels = [argb[i:i + 4] for i in range(0, len(argb), 4)]
        # ARGB: the corner is clear, the centre is the white diamond, and the ground is blue.
        corner, centre = pixels[0], pixels[(h // 2) * w + w // 2]
        assert corner[0] == 0, (w, corner.hex())
        assert centre[1:] == b"\xff\xff\xff", (w, centre.hex())
        assert any(p[0] > 0xC0 and p[1] < 0x40 and p[3] > 0xC0 for p in pixels), w


def test_tray_toggles_the_window_and_exit_ends_the_client(tmp_path):
    with Desktop(tmp_path) as desktop:
        desktop.skip_first_run()
        client = desktop.start_client()
        wid = desktop.main_window()
        past_the_start_up_dialog(desktop, wid)
        item = tray_item(desktop)
        bus = session_bus(desktop)
        assert_icon_is_the_mark(bus, item)
        activate = dbus.Interface(bus.get_object(item["service"], item["path"]), "org.kde.StatusNotifierItem")
        # The close button hides the window into the tray; one activation brings it back.
        desktop.click(wid, *CLOSE)
        wait_until(lambda: not desktop.window_visible(wid), 10, what="the window hidden")
        activate.Activate(0, 0)
        wait_until(lambda: desktop.window_visible(wid), 10, what="the window shown again")
        activate.Activate(0, 0)
        wait_until(lambda: not desktop.window_visible(wid), 10, what="the window hidden by the tray")

        menu, entries = menu_labels(bus, item)
        assert [label for label, _ in entries] == ["Show", "Hide", "Exit"]
        menu.Event(dict(entries)["Exit"], "clicked", dbus.Int32(0, variant_level=1), dbus.UInt32(0))
        assert client.wait(30) == 0, desktop.client_log()
        assert (desktop.home / "Documents" / "ORV_Config" / "proxy.json").exists()


SEND_REPORTS = """
import json, socket, sys
s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
for message in sys.argv[1:]:
    report = json.dumps({"code": 0, "msg": message, "data": []}).encode()
    # The client's report port is the first free one of 100..999 raised by 10000; nothing else
    # listens in its namespace.
    for port in range(10100, 11000):
        s.sendto(report, ("127.0.0.1", port))
"""


def test_reports_not_sent_by_the_engine_become_no_notification(tmp_path):
    with Desktop(tmp_path) as desktop:
        client = desktop.start_client()
        desktop.main_window()
        settle(4)
        # Any program of the client's loopback can send to its report port; with no engine
        # running, none of it is the engine's.
        subprocess.run(["nsenter", "-t", str(client.pid), "-n", "/usr/bin/python3", "-c", SEND_REPORTS,
                        "<b>2</b> lines & more", "1 line"], check=True, timeout=30)
        # A loaded machine handles the datagrams late: wait for the client to have seen them.
        wait_until(lambda: "dropped" in desktop.client_log(), 30, what="the reports dropped in the client's log")
        settle(1)
        assert [e for e in desktop.read_events() if e["event"] == "notify"] == []
        assert client.poll() is None


def test_without_a_tray_a_second_start_raises_and_the_close_button_ends(tmp_path):
    with Desktop(tmp_path, watcher=False) as desktop:
        desktop.skip_first_run()
        first = desktop.start_client("--debug")
        wid = desktop.main_window()
        past_the_start_up_dialog(desktop, wid)
        # A second start only raises the first window and leaves.
        second = desktop.start_client()
        assert second.wait(30) == 0
        assert desktop.window_visible(wid)
        assert first.poll() is None, desktop.client_log()
        # No tray to come back from: the close button ends the client as "Exit" does.
        desktop.click(wid, *CLOSE)
        assert first.wait(30) == 0, desktop.client_log()
        # The debug log is in the user's state folder, none in the working folder.
        assert list((desktop.home / ".local" / "state" / "Orvanet" / "log").glob("log*.txt"))
        assert not (desktop.work / "log").exists()


def listening(address):
    host, _, port = address.rpartition(":")
    try:
        socket.create_connection((host, int(port)), timeout=1).close()
        return True
    except OSError:
        return False


def test_run_starts_the_stand_in_while_the_hosts_are_placeholders(tmp_path):
    with Desktop(tmp_path) as desktop:
        env = dict(desktop.env, ORV_RUN_BIN=str(BIN_DIR), ORV_STANDIN_KEEP="1")
        run = subprocess.Popen([str(SOURCE_DIR / "scripts" / "run")], env=env, cwd=desktop.work,
                               stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
        lines = []
        for line in run.stdout:
            lines.append(line)
            if "stand-in stops with it" in line:
                break
        # The client logs to the same pipe: keep it drained.
        rest = []
        threading.Thread(target=lambda: rest.extend(run.stdout), daemon=True).start()
        banner = "".join(lines)
        assert "LOCAL STAND-IN" in banner and 'Sign in as "demo"' in banner, banner
        upstream = re.search(r"the demo line's gateway is (\S+);", banner).group(1)
        assert listening(upstream)
        desktop.main_window()
        settle(4)
        click_tray_exit(desktop)
        assert run.wait(60) == 0
        # Nothing of the stand-in outlives the client.
        assert not listening(upstream)
        # The demo HOME, not the user's, holds the client's files (kept for this look only).
        demo = BIN_DIR.parent / "demo"
        try:
            assert (demo / "home" / "Documents" / "ORV_Config" / "proxy.json").exists()
        finally:
            shutil.rmtree(demo, ignore_errors=True)


# The start-up requests by their routes at the service. The environment check is a stand-in that
# sends nothing until its feature lands; its request then sits between the update check and the
# plans, and the waits fall on either side of it.
START_UP = {"/api/client/socks_qt_check_update": "checkUpdate", "/api/check/ip/test": "checkIp",
            "/api/get_ips_package": "getS5PlanReq", "/api/socks/config": "getConfig"}
LOGGED = re.compile(r"^\[(\d{8}) (\d+):(\d\d):(\d\d\.\d{3}) ")


def logged_times(log, *texts):
    """The times, in seconds, of the client's log lines holding all the texts, in log order."""
    times = []
    for line in log.splitlines():
        if all(text in line for text in texts) and (m := LOGGED.match(line)):
            day = datetime.datetime.strptime(m.group(1), "%Y%m%d").toordinal() * 86400
            times.append(day + int(m.group(2)) * 3600 + int(m.group(3)) * 60 + float(m.group(4)))
    return times


def logged_at(log, *texts):
    """The time, in seconds, of the client's first log line holding all the texts."""
    return next(iter(logged_times(log, *texts)), None)


def start_up_steps(service):
    return [(START_UP[r.path], r.at) for r in service.records("api") if r.path in START_UP]


@pytest.mark.parametrize("first_run", [False, True])
def test_start_up_asks_in_order_with_two_second_waits(tmp_path, first_run):
    with Desktop(tmp_path, service=True) as desktop:
        service = desktop.service
        # Nothing newer on offer, so no update dialog comes up.
        service.set_default("api", "/api/client/socks_qt_check_update", Reply(body={"code": 0, "msg": ""}))
        if not first_run:
            desktop.skip_first_run()
        client = desktop.start_client()
        desktop.main_window()
        area_read = ("open file fail", "areaList.json")  # the area list file's read; a new HOME has none
        wait_until(lambda: logged_at(desktop.client_log(), *area_read), 40, what="the area list read")
        settle(1)
        steps = start_up_steps(service)
        # The language list sets the language as the window is built, and the Pricing page,
        # alive while hidden, answers a change of it with one plan request ahead of the sequence.
        if steps and steps[0][0] == "getS5PlanReq" and \
                [name for name, _ in steps].count("getS5PlanReq") == (1 if first_run else 2):
            steps = steps[1:]
        names = [name for name, _ in steps]
        # Within a group the requests go out together and, on connections of their own, may
        # arrive in either order.
        if first_run:
            # The guide stands in for the first three requests.
            groups = [["getConfig"]]
        elif "checkIp" in names:
            groups = [["checkUpdate"], ["checkIp"], ["getS5PlanReq", "getConfig"]]
        else:
            groups = [["checkUpdate"], [], ["getS5PlanReq", "getConfig"]]
        assert sorted(names) == sorted(sum(groups, [])), names
        # Group i goes out i two-second waits after the first, by the client's clock: when the
        # service sees a request also counts the connection the busy window set up first.
        log = desktop.client_log()
        route = {name: path for path, name in START_UP.items()}
        first = logged_at(log, "req:", route[groups[0][0]])
        for index, group in enumerate(groups):
            for name in group:
                sent = next((t for t in logged_times(log, "req:", route[name]) if t >= first), None)
                assert sent is not None and abs(sent - first - 2.0 * index) < 0.5, (name, steps, log)
        # The area list is read one wait after the addresses were asked for.
        asked = logged_at(log, "req:", "/api/socks/config")
        assert asked is not None, log
        assert abs(logged_at(log, *area_read) - asked - 2.0) < 0.5
        assert client.poll() is None
