"""A user's ports over a whole session of the real client on a virtual desktop, with the engine it
starts, the fake service and gateways in one namespace of loopback only: sign in, which switches
the proxy on; two SOCKS5 lines and an own static ISP IP bound; two today-list turns; one port
freed from the port-forward list; the switch off and on; exit and a new start. After each step
the port-forward list, the client's list files and the engine's own port listing name the same
ports, and the favourites and static-IP lists fetched at a switch-on are there soon after their
answers, before any list turn. Pictures in both languages."""
import json
import re
import subprocess
import time

import pytest

from engine_util import MAIN_KEY, post_form
from fakes.text_cipher import md_decode
from gui import (Desktop, click_tray_exit, desktop_programs, first_row, nav, no_page_warnings, no_update, pixel,
                 right_click, settle, sign_in_handled, start, started, tab, wait_until)
from gui_world import answer_today, json_reply, service_line
from test_gui_checks import FAVOURITES_NAV, TODAY_NAV, favourite_line
from test_gui_engine_pages import RANGE_START
from test_gui_line_journeys import click_until, nav_chosen
from test_gui_lines import AREA, SWITCH
from test_gui_static_journeys import REFRESH, StaticWorld, forward_to_port, since
from test_gui_tips import shot_until

pytestmark = desktop_programs()

LANGUAGES = ["en_US.UTF-8", "zh_TW.UTF-8"]
# The bottom bar's "Port Forward List" on the SOCKS5 pages.
FORWARD_LIST = (AREA[0] + 920 + 79, AREA[1] + 567 + 20 + 18)
# The port-forward list's card (860 x 560, centred): the rows under the 36-high header, 36 high
# each, bound ports first; the left end of a bound row's pink "Free".
FORWARD_CARD = ((1408 - 860) // 2, (870 - 560) // 2)
FORWARD_FREE_X = FORWARD_CARD[0] + 20 + 670 + 6
FORWARD_ROW_TOP = FORWARD_CARD[1] + 60 + 36
FORWARD_CLOSE = (FORWARD_CARD[0] + 860 - 30, FORWARD_CARD[1] + 30)
FREE_PINK = "FFEAEC"
# The favourites page's first row: its IP cell.
FAVOURITE_IP = (AREA[0] + 10, AREA[1] + 40 + 8, 150, 24)


@pytest.fixture
def world(tmp_path):
    w = StaticWorld(tmp_path / "world")
    no_update(w.service)
    w.answer_check(0)
    yield w
    w.close()


def api_port(desktop):
    """The engine's local interface port, as the client's last start passed it."""
    found = re.findall(r"-api_port=(\d+)", desktop.client_log(len(desktop.clients) - 1))
    return int(found[-1]) if found else None


def engine_ports(world, desktop):
    """The ports the engine holds sessions on, from its own listing."""
    port = api_port(desktop)
    try:
        answer = world.namespace.run(lambda: post_form("127.0.0.1", port, "/api/get_proxy_port", {}, timeout=10))
        return sorted(s["port"] for s in json.loads(answer[2])["data"] or [])
    except (OSError, ValueError, TypeError):
        return None


def list_file(desktop, suffix):
    path = desktop.home / "Documents" / "ORV_Config" / f"demo{suffix}"
    return json.loads(md_decode(path.read_text(), MAIN_KEY)) if path.exists() else []


def file_ports(desktop):
    """The bound ports of the client's today list files (SOCKS5 and ISP), by IP."""
    return {line["ip"]: line["bindPort"] for suffix in ("_todayList.json", "_todayISPList.json")
            for line in list_file(desktop, suffix) if line.get("bindPort")}


def quiet_pointer(desktop, wid):
    desktop.xdotool("mousemove", "--window", wid, "40", "850")


def view_rows(shot, most=8):
    """How many bound rows the port-forward list draws (each with its pink Free)."""
    count = 0
    while count < most and pixel(shot, FORWARD_FREE_X, FORWARD_ROW_TOP + 36 * count + 18) == FREE_PINK:
        count += 1
    return count


def open_forward_list(desktop, wid):
    desktop.click(wid, *tab("socks5"))
    settle(1)
    desktop.click(wid, *FORWARD_LIST)
    settle(1.5)
    quiet_pointer(desktop, wid)


def agree(desktop, wid, world, name, count):
    """The port-forward list, the list files and the engine's listing name the same count of
    ports (the files and the engine the same ones): the ports."""
    seen = {}

    def same():
        seen["engine"], seen["files"] = engine_ports(world, desktop), file_ports(desktop)
        engine, files = seen["engine"], seen["files"]
        return [engine] if engine is not None and len(engine) == count and sorted(files.values()) == engine else None

    try:
        [ports] = wait_until(same, 40, 1, f"{name}: the engine and the list files on {count} ports")
    except TimeoutError:
        raise AssertionError(f"{name}: engine {seen['engine']}, files {seen['files']}, api port {api_port(desktop)}")
    open_forward_list(desktop, wid)
    shot = shot_until(desktop, wid, name, lambda shot: view_rows(shot) == count, timeout=15)
    assert view_rows(shot) == count
    desktop.click(wid, *FORWARD_CLOSE)
    settle(1)
    return ports


def has_text(shot, x, y, width, height):
    """A part of a screenshot holds dark (text) pixels."""
    mean = subprocess.run(["convert", str(shot), "-crop", f"{width}x{height}+{x}+{y}", "+repage", "-colorspace",
                           "Gray", "-threshold", "50%", "-format", "%[fx:mean]", "info:"],
                          capture_output=True, text=True, check=True, timeout=30).stdout
    return float(mean) < 0.995


def show_favourites(desktop, wid, name):
    desktop.click(wid, *tab("socks5"))
    settle(0.3)
    click_until(desktop, wid, FAVOURITES_NAV, f"{name}-favourites-page", nav_chosen(FAVOURITES_NAV))


# The switch-on's own answers are what shows the lists: the list turn that would ask again comes
# 60 s after the switch-on. Well under that, and long enough for a sanitizer build on a busy
# machine (seen: the client's GUI thread 2 s behind the engine's output at load 25).
SWITCH_ON_SHOWN_WITHIN = 20


def switched_on_lists_shown(desktop, wid, world, mark, name):
    """The favourites and the ISP today list asked for at the switch-on: merged (the ISP one
    into its file) and the favourite drawn soon after the answers (or after the favourites page
    shown, when that came later), before any list turn."""
    service = world.service
    for route in ("/api/todayList/getFavouriteInfo", "/api/get_static_todaylist"):
        wait_until(lambda: service.records("api", route, since=mark), 90, 0.2, f"{route} asked for")
    show_favourites(desktop, wid, name)
    answered = time.monotonic()
    shot_until(desktop, wid, f"{name}-favourites", lambda shot: has_text(shot, *FAVOURITE_IP),
               timeout=SWITCH_ON_SHOWN_WITHIN - (time.monotonic() - answered))
    wait_until(lambda: world.isp_ip in [line["ip"] for line in list_file(desktop, "_todayISPList.json")],
               max(0.5, SWITCH_ON_SHOWN_WITHIN - (time.monotonic() - answered)), 0.2, "the ISP today list merged")
    assert "answer of another engine run" not in desktop.client_log(len(desktop.clients) - 1)


def bind_socks5(desktop, wid, world, index, name):
    """The line list's first row (line index+1: a bound line leaves the list) bound through its row
    menu: the port the engine took, which reaches the site."""
    held = set(engine_ports(world, desktop) or [])
    x, y = first_row(desktop)
    right_click(desktop, wid, x, y)
    settle(1)
    desktop.screenshot(wid, f"{name}-menu")
    desktop.click(wid, x + 60, y + 28)  # "Connect An Unused port"
    [port] = wait_until(lambda: (lambda now: list(now - held) if now and len(now - held) == 1 else None)(
        set(engine_ports(world, desktop) or [])), 60, 1, f"line {index + 1} bound")
    wait_until(lambda: world.through(port) == "hello from the site", 60, 1, f"line {index + 1} on port {port}")
    return port


@pytest.mark.parametrize("language", LANGUAGES)
def test_ports_lists_and_engine_agree_over_a_session(tmp_path, world, language):
    tag = language[:2]
    service = world.service
    world.offer_lines(2)
    world.isp_ip = world.static_ip(22)
    now = int(time.time())
    service.set_default("api", "/api/todayList/getFavouriteInfo", json_reply(
        {"code": 0, "msg": "success", "ret_data": [favourite_line(service.encipher)]}))
    service.set_default("api", "/api/get_static_todaylist", json_reply({"code": 0, "msg": "success", "ret_data": [
        {"ip": world.isp_ip, "region": "US-OH", "status": 1, "expire_time": now + 3 * 86400,
         "bind_time": now - 4 * 86400, "isp_type": "isp", "isp": "pool-a", "sn": service.encipher("SN-OWN-ISP")}]}))
    with Desktop(tmp_path, language=language) as desktop:
        client, wid, _ = start(desktop, world.namespace, service)
        started(desktop)
        show_favourites(desktop, wid, f"ports-{tag}-signed-out")
        mark = since(service)
        sign_in_handled(desktop, wid, service)
        switched_on_lists_shown(desktop, wid, world, mark, f"ports-{tag}-switched-on")
        wait_until(lambda: RANGE_START in world.listening(), 90, 0.5, "the engine's range")
        service.wait_for("resource", "/api/get_line_list", timeout=60)
        settle(2)
        assert agree(desktop, wid, world, f"ports-{tag}-none-bound", 0) == []

        # Two SOCKS5 lines on the first two ports; the service's today list knows them from now on.
        click_until(desktop, wid, nav(0), f"ports-{tag}-line-list", nav_chosen(nav(0)))
        settle(1.5)
        socks5 = [bind_socks5(desktop, wid, world, index, f"ports-{tag}-line-{index + 1}") for index in (0, 1)]
        bound = int(time.time())
        # The service knows a bind's port from the engine's report of it.
        answer_today(service, [service_line(n, port=socks5[n - 1], bind_time=bound, bind_type=0, status="Online")
                               for n in (1, 2)])
        assert agree(desktop, wid, world, f"ports-{tag}-socks5-bound", 2) == sorted(socks5)

        # The own ISP IP on the chooser's fourth port.
        desktop.click(wid, *tab("isp"))
        settle(1.5)
        desktop.click(wid, *nav(1))  # "ISP List"
        settle(1)
        desktop.click(wid, *REFRESH)
        settle(2)
        forward_to_port(desktop, wid, world, "isp", 3, f"ports-{tag}-isp-chooser")
        ports = sorted(socks5 + [RANGE_START + 3])
        assert agree(desktop, wid, world, f"ports-{tag}-all-bound", 3) == ports

        # Two today-list turns (one a minute) change nothing.
        desktop.click(wid, *tab("socks5"))
        desktop.click(wid, *TODAY_NAV)
        mark = since(service)
        wait_until(lambda: len([r for r in service.records("api", "/api/todayList/getInfo", since=mark)
                                if r.field("offset") is None]) >= 2, 150, 2, "two today-list turns")
        settle(2)
        desktop.screenshot(wid, f"ports-{tag}-after-turns")
        assert agree(desktop, wid, world, f"ports-{tag}-after-turns", 3) == ports

        # The first bound row freed: said once the engine has answered.
        open_forward_list(desktop, wid)
        desktop.click(wid, FORWARD_FREE_X + 20, FORWARD_ROW_TOP + 18)
        # Its row leaves the list once the engine has answered; the tip's 3 s may pass between shots.
        shot_until(desktop, wid, f"ports-{tag}-freed", lambda shot: view_rows(shot) == 2, 15)
        desktop.click(wid, *FORWARD_CLOSE)
        settle(1)
        ports = agree(desktop, wid, world, f"ports-{tag}-one-freed", 2)
        [freed] = set(socks5) - set(ports)
        kept = (set(socks5) - {freed}).pop()
        answer_today(service, [service_line(socks5.index(kept) + 1, port=kept, bind_time=bound, bind_type=0,
                                            status="Online")])
        assert world.through(freed) != "hello from the site"

        # Off and on: the engine's sessions and the client's files come back the same.
        desktop.click(wid, *tab("socks5"))
        settle(1)
        desktop.click(wid, *SWITCH)
        wait_until(lambda: RANGE_START not in world.listening(), 30, 0.5, "the engine's stop")
        settle(2)
        desktop.screenshot(wid, f"ports-{tag}-switched-off")
        show_favourites(desktop, wid, f"ports-{tag}-switched-off")
        mark = since(service)
        desktop.click(wid, *SWITCH)
        switched_on_lists_shown(desktop, wid, world, mark, f"ports-{tag}-switched-on-again")
        wait_until(lambda: RANGE_START in world.listening(), 90, 0.5, "the engine's range again")
        settle(3)
        assert agree(desktop, wid, world, f"ports-{tag}-on-again", 2) == ports

        # A new start of the client: the stored account signs in and switches on.
        click_tray_exit(desktop)
        assert client.wait(60) == 0, desktop.client_log()
        mark = since(service)
        client, wid, _ = start(desktop, world.namespace, service)
        started(desktop)
        switched_on_lists_shown(desktop, wid, world, mark, f"ports-{tag}-restarted")
        wait_until(lambda: RANGE_START in world.listening(), 90, 0.5, "the engine's range after the restart")
        settle(3)
        assert agree(desktop, wid, world, f"ports-{tag}-restarted", 2) == ports
        assert world.through(kept) == "hello from the site"
        assert world.through(RANGE_START + 3) == "hello from the site"
        assert client.poll() is None, desktop.client_log()
        assert no_page_warnings(desktop) == []
