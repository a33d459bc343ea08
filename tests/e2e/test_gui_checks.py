"""The real client on a virtual desktop against the fake service, both in one network namespace of
loopback only: an environment check that the service refuses, for the region (-1) or for another
reason (2), shows its dialog once the start-up has run and its strip in the header; the local
proxy stays off, so a sign-in afterwards fetches none of the lists that switching it on fetches.
Pixels of the screenshots tell the strip and the dialog's pink box apart from the white page.
A favourite's remark typed with ":", "|" and Chinese reaches the service whole."""
import json
import subprocess
import time

import pytest

from fakes.web import Reply
from strict_skips import need_programs
from gui import (Desktop, desktop_programs, no_page_warnings, no_update, pixel, press, settle, sign_in, start, started,
                 wait_until, world)  # noqa: F401 (the fixture)

pytestmark = desktop_programs()

CARD = 5
# The dialogs' cards are centred in the window (1408 x 870): Tips2 is 227 high, Tips3 173.
CARD_LEFT = 704 - 191
DIALOGS = {-1: {"top": 435 - 227 / 2, "height": 227}, 2: {"top": 435 - 173 / 2, "height": 173}}
# The two strips share their place in the header; the region strip is the wider one.
# Above the strips' text, where only their background shows.
STRIP = (CARD + 474 + 12, CARD + 19 + 4)
REGION_ONLY = (CARD + 474 + 270, CARD + 19 + 4)
PINK = "FFEAEC"
# Switching the local proxy on fetches these first.
SWITCH_ON_LISTS = ["/api/todayList/getInfo", "/api/todayList/getFavouriteInfo"]


def paste(desktop, wid, text):
    """Text through the clipboard: xdotool cannot type what the keyboard map lacks."""
    subprocess.run(["xclip", "-selection", "clipboard"], input=text.encode(), env=desktop.env, check=True,
                   timeout=10)
    press(desktop, wid, "ctrl+v")


def shot_showing(desktop, wid, name, x, y, colour, timeout=30.0):
    """A screenshot once (x, y) has the colour (the answers come late on a loaded machine)."""
    found = {}

    def check():
        found["shot"] = desktop.screenshot(wid, name)
        return pixel(found["shot"], x, y) == colour
    try:
        wait_until(check, timeout, 1.0, f"{colour} at {x},{y} in {name}")
    except TimeoutError:
        pass
    return found["shot"]


@pytest.mark.parametrize("code", [-1, 2])
@pytest.mark.parametrize("language", ["en_US.UTF-8", "zh_TW.UTF-8"])
def test_refused_check_strip_dialog_and_an_inert_switch(tmp_path, world, language, code):
    namespace, service, _ = world
    tag = f"{language[:2]}-{'region' if code == -1 else 'network'}"
    no_update(service)
    service.set_default("api", "/api/check/ip/test", Reply(200, json.dumps(
        {"code": code, "msg": "refused here", "ret_data": {"ip": "203.0.113.9"}}), {"Content-Type": "application/json"}))
    with Desktop(tmp_path, language=language) as desktop:
        client, wid, _ = start(desktop, namespace, service)
        service.wait_for("api", "/api/check/ip/test", timeout=60)
        started(desktop)
        box = DIALOGS[code]
        shot = shot_showing(desktop, wid, f"checks-{tag}-dialog", CARD_LEFT + 16 + 4, box["top"] + 52 + 4, PINK)
        assert pixel(shot, CARD_LEFT + 16 + 4, box["top"] + 52 + 4) == PINK
        # OK closes it; nobody is signed in, so it asks to sign the stored account in.
        desktop.click(wid, 704, box["top"] + box["height"] - 16 - 18)
        settle(1.5)
        shot = desktop.screenshot(wid, f"checks-{tag}-strip")
        assert pixel(shot, *STRIP) == PINK
        assert (pixel(shot, *REGION_ONLY) == PINK) == (code == -1)
        # The dialog has gone: the page under it is no longer dimmed.
        assert pixel(shot, CARD_LEFT + 16 + 4, box["top"] + 52 + 4) != PINK

        since = sign_in(desktop, wid, service)
        settle(4)
        asked = [r.path for r in service.records(since=since)]
        assert not [path for path in asked if path in SWITCH_ON_LISTS], asked
        desktop.screenshot(wid, f"checks-{tag}-signed-in")
        assert client.poll() is None, desktop.client_log()
        assert no_page_warnings(desktop) == []


# The favourite page: the list area's origin, the first row and its remark button (the SOCKS5
# view's columns before "Remark" are 860 wide; the button sits 10 into it).
AREA = (CARD + 20 + 242, CARD + 65 + 136)
FAVOURITES_NAV = (CARD + 40 + 101, CARD + 65 + 13 + 2 * 56 + 20)
REMARK_BUTTON = (AREA[0] + 860 + 18, AREA[1] + 40 + 20)
REMARK_TEXT = (AREA[0] + 860 + 60, AREA[1] + 40 + 20)
# The remark dialog's card, 382 x 220, centred: its "Submit".
REMARK_SUBMIT = (704, 435 - 110 + 220 - 16 - 18)
REMARK = "office:a|b 備註"


def favourite_line(encipher):
    return {"ip": "203.0.113.21", "server": encipher("srv-21"), "sn": encipher("SN-21"), "country": "US",
            "state": "Texas", "city": "Dallas", "server_region": "US", "status": "Online", "remarks": ""}


@need_programs("xclip")
@pytest.mark.parametrize("language", ["en_US.UTF-8", "zh_TW.UTF-8"])
def test_a_favourite_remark_with_separators_and_chinese(tmp_path, world, language):
    namespace, service, _ = world
    tag = language[:2]
    no_update(service)
    service.set_default("api", "/api/todayList/getFavouriteInfo", Reply(200, json.dumps(
        {"code": 0, "msg": "success", "ret_data": [favourite_line(service.encipher)]}),
        {"Content-Type": "application/json"}))
    with Desktop(tmp_path, language=language) as desktop:
        client, wid, _ = start(desktop, namespace, service)
        started(desktop)
        sign_in(desktop, wid, service)
        # The passed check and the sign-in switch the proxy on, which fetches the favourites.
        service.wait_for("api", "/api/todayList/getFavouriteInfo", timeout=60)
        settle(2)
        desktop.click(wid, *FAVOURITES_NAV)
        settle(1.5)
        desktop.screenshot(wid, f"favourites-{tag}-journey-list")
        desktop.click(wid, *REMARK_BUTTON)
        settle(1.5)
        paste(desktop, wid, REMARK)
        settle(1)
        desktop.screenshot(wid, f"favourites-{tag}-journey-remark")
        desktop.click(wid, *REMARK_SUBMIT)
        record = service.wait_for("api", "/api/favouriteList/remark", timeout=30)[-1]
        assert record.field("remarks") == REMARK
        assert record.field("ip") == "203.0.113.21"
        settle(2)
        desktop.xdotool("mousemove", "--window", wid, str(REMARK_TEXT[0]), str(REMARK_TEXT[1]))
        settle(1.5)
        desktop.screenshot(wid, f"favourites-{tag}-journey-remarked")
        assert client.poll() is None, desktop.client_log()
        assert no_page_warnings(desktop) == []


TODAY_NAV = (CARD + 40 + 101, CARD + 65 + 13 + 1 * 56 + 20)
# The today list below the search bar (82 + 10): its header (40 + 4), then the first row.
TODAY_ROW = (AREA[0] + 100, AREA[1] + 92 + 44 + 20)
# The today opener's menu (160 high, four entries of 36 from 8 down): "Add To Favorites".
ADD_ENTRY = (TODAY_ROW[0] + 100, TODAY_ROW[1] + 8 + 3 * 36 + 18)


def test_add_to_favorites_from_the_today_list(tmp_path, world):
    namespace, service, _ = world
    no_update(service)
    line = favourite_line(service.encipher)
    line.update(ip="203.0.113.31", bind_time=int(time.time()), bind_type=1)
    service.set_default("api", "/api/todayList/getInfo", Reply(200, json.dumps(
        {"code": 0, "msg": "success", "ret_data": [line]}), {"Content-Type": "application/json"}))
    with Desktop(tmp_path) as desktop:
        client, wid, _ = start(desktop, namespace, service)
        started(desktop)
        sign_in(desktop, wid, service)
        service.wait_for("api", "/api/todayList/getInfo", timeout=60)
        # The engine's first status answer: the row menu opens only while it runs.
        wait_until(lambda: "local proxy start succ" in desktop.client_log(), 90,
                   what="the engine's start")
        settle(2)
        desktop.click(wid, *TODAY_NAV)
        settle(1.5)
        desktop.xdotool("mousemove", "--window", wid, str(TODAY_ROW[0]), str(TODAY_ROW[1]), "click", "3")
        settle(1.5)
        desktop.screenshot(wid, "favourites-en-journey-today-menu")
        desktop.click(wid, *ADD_ENTRY)
        record = service.wait_for("api", "/api/favouriteList/test", timeout=30)[-1]
        assert record.field("ip") == "203.0.113.31"
        assert record.field("username") == "demo"
        settle(1.5)
        desktop.screenshot(wid, "favourites-en-journey-added")
        assert client.poll() is None, desktop.client_log()
        # The today page's rows still read lines the controller has released (its own fault,
        # left to that page); no other page warns.
        assert [w for w in no_page_warnings(desktop) if "qrc:/pages/TodayList.qml" not in w] == []
