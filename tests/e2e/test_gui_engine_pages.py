"""The real client with the engine it starts, on a virtual desktop, against the fake service and
gateways in one namespace of loopback only, in English and in Traditional Chinese: a bulletin
with a link and a remote picture (read mark kept over a restart, no picture fetched, the link
handed to the desktop's browser); the API page's link, taken from the clipboard, batch-binding
through the service with a bound port that reaches the site, the engine's report of it shown as
plain text where the service's line carried markup; the settings page's range change followed
by the engine's listeners."""
import json
import time

import pytest

from gui import (BELL, CARD, GENERATE, TIPS_OK, Desktop, click_tray_exit, clipboard, desktop_programs, in_area, nav,
                 press, settle, sign_in_handled, start, started, tab, type_text, wait_until)
from gui_world import PAGE, EngineWorld
from test_gui_tips import brightness

pytestmark = desktop_programs()

RANGE_START, RANGE_NUM = 50000, 100  # a new HOME's range
# The API page's Start Port field (row 2) and the settings page's two fields and "Used".
API_START_PORT = in_area(20 + 236 + 110, 16 + 46 + 18)
BEGIN_PORT, PORT_NUMBER, USED = in_area(236, 38), in_area(586, 38), in_area(779, 38)
# The bulletin page's panel (900 x 600, centred in the card): its first row and its content.
PANEL = (CARD + 249, CARD + 130)
FIRST_ROW = (PANEL[0] + 24 + 146, PANEL[1] + 112 + 24)
CONTENT_LINK = (PANEL[0] + 360 + 30, PANEL[1] + 164 + 8)
PANEL_CLOSE = (PANEL[0] + 900 - 34, PANEL[1] + 33)
TODAY_LIST = nav(1)
LANGUAGES = pytest.mark.parametrize("language", ["en_US.UTF-8", "zh_TW.UTF-8"])


@pytest.fixture
def world(tmp_path):
    w = EngineWorld(tmp_path / "world")
    # Nothing newer on offer: no update dialog over the pages.
    w.service.set_default("api", "/api/client/socks_qt_check_update", reply({"code": 0, "msg": "no new version"}))
    yield w
    w.close()


def reply(body):
    from fakes.web import Reply
    return Reply(200, json.dumps(body), {"Content-Type": "application/json"})


def engine_up(desktop, wid, world):
    """Signed in through the header's dialog; the environment check has passed, so the proxy
    switches on and the engine starts with the range's listeners."""
    sign_in_handled(desktop, wid, world.service)
    # The engine opens the range's listeners one after another: wait for the whole range.
    wait_until(lambda: set(range(RANGE_START, RANGE_START + RANGE_NUM)) <= world.listening(), 90, 0.5,
               "the engine's range")
    settle(2)


def replace_text(desktop, wid, field, text):
    desktop.click(wid, *field)
    press(desktop, wid, "ctrl+a")
    type_text(desktop, wid, text)
    settle(0.5)


def range_reset_sent(desktop, start, num):
    wait_until(lambda: f"start_port={start}|port_num={num}|" in desktop.client_log(), 20, 0.5,
               f"the client's range reset to {start} and {num}")


def exit_through_tray(desktop, client):
    click_tray_exit(desktop)
    assert client.wait(60) == 0, desktop.client_log()


def generate_link(desktop, wid, start_port=None):
    """The API page's Generate, with the start port typed first where given: the link it put on
    the clipboard."""
    desktop.click(wid, *tab("socks5"))
    settle()
    desktop.click(wid, *nav(3))
    settle()
    if start_port is not None:
        replace_text(desktop, wid, API_START_PORT, str(start_port))
    before = clipboard(desktop)
    desktop.click(wid, *in_area(*GENERATE))
    return wait_until(lambda: (lambda text: text if text and text != before else None)(clipboard(desktop)), 10,
                      what="the generated link on the clipboard")


@LANGUAGES
def test_generated_link_batch_binds_and_its_port_reaches_the_site(tmp_path, world, language):
    tag = language[:2]
    with Desktop(tmp_path, language=language) as desktop:
        client, wid, _ = start(desktop, world.namespace, world.service)
        started(desktop)
        engine_up(desktop, wid, world)
        link = generate_link(desktop, wid)
        settle(1)
        desktop.screenshot(wid, f"journey-{tag}-api-generated")
        port = RANGE_START + 5000
        assert link.startswith("http://127.0.0.1:") and "/ip/numerous_bind?num=1&" in link and f"port={port}" in link, link
        # The service's line carries markup, which the engine passes on in its report.
        picture = world.service.url("api", "/img/report.png")
        world.offer_lines(1, country="<b>x</b>", city=f'<img src="{picture}">')
        fields = world.curl(link).split()
        assert fields[0].endswith(f":{port}") and fields[1:3] == ["success", "9.8.7.1"], fields
        assert world.service.records("resource", "/api/get_line_list")[-1].field("num") == "1"
        assert world.through(port) == PAGE.decode()
        assert world.data.versions and world.data.versions[-1] == 8
        # The engine's report of the batch bind becomes a notification and a system notice.
        [note] = wait_until(lambda: [e for e in desktop.read_events() if e["event"] == "notify"] or None,
                            20, what="the report's notification")
        # The controller's own texts stay in English whatever the pages show.
        assert (note["app"], note["summary"]) == ("orvanet", "S5-API Extraction Notification")
        assert note["body"] == "The API extracted 1 IPs, 1 IPs successfully, and 0 IPs failed.", note["body"]
        settle(2)
        desktop.screenshot(wid, f"journey-{tag}-api-bound-notice")
        # The engine runs: Generate said so in the dialog, which OK closes.
        desktop.click(wid, *TIPS_OK)
        settle()
        # The reported line in the today list: its markup shown as it came, the picture not fetched.
        desktop.click(wid, *TODAY_LIST)
        settle(1.5)
        desktop.screenshot(wid, f"journey-{tag}-api-reported-markup")
        assert client.poll() is None, desktop.client_log()
    assert not [r for r in world.service.records() if r.path.startswith("/img/")]


@LANGUAGES
def test_settings_range_change_closes_and_opens_the_engines_listeners(tmp_path, world, language):
    tag = language[:2]
    with Desktop(tmp_path, language=language) as desktop:
        client, wid, _ = start(desktop, world.namespace, world.service)
        started(desktop)
        engine_up(desktop, wid, world)
        assert set(range(RANGE_START, RANGE_START + RANGE_NUM)) <= world.listening()
        # A port of the range bound through the API page's link: it outlives the shrink.
        bound = RANGE_START + 8
        world.offer_lines(1)
        link = generate_link(desktop, wid, bound)
        # Generate's dialog ("Please copy the link below.") goes before the tabs can be reached.
        desktop.click(wid, *TIPS_OK)
        assert "success" in world.curl(link)
        assert world.through(bound) == PAGE.decode()

        desktop.click(wid, *tab("settings"))
        settle()
        replace_text(desktop, wid, BEGIN_PORT, str(RANGE_START))
        replace_text(desktop, wid, PORT_NUMBER, "5")
        desktop.click(wid, *USED)
        range_reset_sent(desktop, RANGE_START, 5)
        settle(1)
        desktop.screenshot(wid, f"journey-{tag}-range-used")
        wait_until(lambda: not ({RANGE_START + 5, RANGE_START + 9, RANGE_START + RANGE_NUM - 1} & world.listening()),
                   40, 0.5, "the free listeners above the new end to close")
        listening = world.listening()
        assert set(range(RANGE_START, RANGE_START + 5)) | {bound} <= listening
        assert not set(range(RANGE_START + 5, RANGE_START + RANGE_NUM)) - {bound} & listening
        settle(1)
        desktop.screenshot(wid, f"journey-{tag}-range-shrunk")
        assert world.through(bound) == PAGE.decode()

        # A second range reset within the same clock second is dropped as a repeat of the first.
        time.sleep(1.1)
        moved = RANGE_START + 200
        replace_text(desktop, wid, BEGIN_PORT, str(moved))
        desktop.click(wid, *USED)
        range_reset_sent(desktop, moved, 5)
        wait_until(lambda: set(range(moved, moved + 5)) <= world.listening(), 40, 0.5, "the moved range to open")
        wait_until(lambda: not set(range(RANGE_START, RANGE_START + 5)) & world.listening(), 40, 0.5,
                   "the old range to close")
        assert bound in world.listening()
        settle(1)
        desktop.screenshot(wid, f"journey-{tag}-range-moved")
        assert client.poll() is None, desktop.client_log()


BULLETIN_LINK = "https://www.orvanet.test/news/42"


def bulletin_reply(world):
    picture = world.service.url("api", "/img/banner.png")
    content = (f'<a href="{BULLETIN_LINK}">Read the release notes</a><br/>'
               f'<img src="{picture}" width="120" height="60"/><br/>Faster binding for everyone.')
    return reply({"code": 1, "msg": "success", "data": [
        {"id": 42, "createTime": 1765000000, "title": "Version 9.9 is out", "content": content},
        {"id": 41, "createTime": 1764000000, "title": "Maintenance on Sunday", "content": "Short <b>breaks</b>."}]})


def board_dims_the_window(shot):
    """The dimming behind an open dialog lies over the navigation column's empty part."""
    return brightness(shot, 150, 450) < 0.8


def bulletin_file(desktop, world):
    path = desktop.home / "Documents" / "ORV_Config" / "demo_publshInfo.json"
    if not path.exists():
        return None
    return {m["id"]: m["read"] for m in json.loads(world.service.decipher(path.read_text()))}


@LANGUAGES
def test_bulletin_read_mark_survives_a_restart_and_its_link_opens(tmp_path, world, language):
    tag = language[:2]
    world.service.set_default("api", "/api/JuheMsg", bulletin_reply(world))
    with Desktop(tmp_path, language=language) as desktop:
        client, wid, opened = start(desktop, world.namespace, world.service)
        started(desktop)
        engine_up(desktop, wid, world)
        # The engine's first status answer asks for the bulletins: both new, so the teaser opens.
        world.service.wait_for("api", "/api/JuheMsg", timeout=40)
        wait_until(lambda: bulletin_file(desktop, world) == {42: False, 41: False}, 20, what="the bulletin file")
        settle(1.5)
        desktop.screenshot(wid, f"journey-{tag}-bulletin-teaser")
        press(desktop, wid, "Escape")
        desktop.click(wid, *BELL)
        settle()
        desktop.click(wid, *FIRST_ROW)
        wait_until(lambda: bulletin_file(desktop, world) == {42: True, 41: False}, 20, what="the read mark")
        settle(1.5)
        desktop.screenshot(wid, f"journey-{tag}-bulletin-read")
        desktop.click(wid, *CONTENT_LINK)
        wait_until(lambda: opened.exists() and opened.read_text().split(), 20, what="the browser stub")
        assert opened.read_text().split() == [BULLETIN_LINK]
        exit_through_tray(desktop, client)

        asked = len(world.service.records("api", "/api/JuheMsg"))
        logins = len(world.service.records("api", "/api/socks/login"))
        client, wid, _ = start(desktop, world.namespace, world.service)
        started(desktop)
        # The account is remembered: the passing environment check signs it in again.
        world.service.wait_for("api", "/api/socks/login", count=logins + 1, timeout=60)
        wait_until(lambda: RANGE_START in world.listening(), 90, 0.5, "the engine's range")
        settle(2)
        world.service.wait_for("api", "/api/JuheMsg", count=asked + 1, timeout=40)
        settle(2)
        # Read back from the file at the engine's start, merged with the same answer: still read.
        assert bulletin_file(desktop, world) == {42: True, 41: False}
        # A late sign-in answer closes whatever dialog is open: the bell again until the board stays.
        for _ in range(3):
            desktop.click(wid, *BELL)
            settle(1.5)
            shot = desktop.screenshot(wid, f"journey-{tag}-bulletin-after-restart")
            if board_dims_the_window(shot):
                break
        assert board_dims_the_window(shot), shot
        desktop.click(wid, *PANEL_CLOSE)
        assert client.poll() is None, desktop.client_log()
    # The picture in the bulletin was never asked for.
    assert world.service.records("api", "/img/banner.png") == []
    assert not [r for r in world.service.records() if r.path.startswith("/img/")]
