"""The SOCKS5 line page of the real client on a virtual desktop, with its real engine, against the
fake service and gateways in one network namespace of loopback only: an environment check refused
for the network, or lost, while the engine runs; and a bind with proxy check against an address
that holds the line list's route, with its history. The pictures are kept in both languages;
what they show is told apart by the colours the pages name."""
import time

import pytest

from gui import (CARD, Desktop, click_until, desktop_programs, find_colour, first_row, no_page_warnings, no_update,
                 pixel, right_click, settle, wait_until)
from gui_world import PAGE, START_PORT, EngineWorld
from test_gui_checks import CARD_LEFT, DIALOGS, PINK, REGION_ONLY, STRIP, shot_showing
from test_gui_lines import AREA, CHECK, SWITCH
from test_gui_tips import brightness, shot_until

pytestmark = desktop_programs()

LANGUAGES = ["en_US.UTF-8", "zh_TW.UTF-8"]
BACKGROUND = "F6F6F6"  # the data area where no row is drawn
SWITCH_ON, SWITCH_OFF = "3C7FFF", "D7E1F0"
# The line list's rows: a point of each that no cell text reaches (the ISP column's right end),
# and the first row's top, under the search and check-URL bars and the header.
LINE_PROBE_X = AREA[0] + 20 + 960
LINE_ROW_TOP = AREA[1] + 82 + 10 + 44 + 10 + 44
# The network dialog (Tips3): its pink box and its OK.
NETWORK = DIALOGS[2]
NETWORK_BOX = (CARD_LEFT + 16 + 4, NETWORK["top"] + 52 + 4)
NETWORK_OK = (704, NETWORK["top"] + NETWORK["height"] - 16 - 18)


@pytest.fixture
def engine(tmp_path):
    w = EngineWorld(tmp_path / "world", users=True)
    no_update(w.service)
    w.answer_check(0)
    yield w
    w.close()


def rows_drawn(shot, x, top, most=6):
    """How many rows of 40 a list draws from top down (its probe point is not the background)."""
    count = 0
    while count < most and pixel(shot, x, top + 40 * count + 20) != BACKGROUND:
        count += 1
    return count


def reaches(engine, port):
    """curl through the engine's port gets the site's page."""
    out = engine.inside("curl", "-sS", "--max-time", "5", "--socks5-hostname", f"127.0.0.1:{port}",
                        engine.site.url("/through"), timeout=20, check=False)
    return out.encode() == PAGE


def upstream_user(engine):
    """The user name the engine gave the data gateway for the last connection it relayed."""
    return engine.data.seen[-1][0]


def click_until(desktop, wid, point, name, drawn, tries=4, wait=8.0):
    """A click, again while a screenshot does not show drawn(shot) (a click that comes while the
    client is busy may go unseen): the screenshot that shows it."""
    for _ in range(tries):
        desktop.click(wid, *point)
        quiet_pointer(desktop, wid)
        end = time.monotonic() + wait
        while time.monotonic() < end:
            shot = desktop.screenshot(wid, name)
            if drawn(shot):
                return shot
            settle(0.5)
    raise AssertionError(f"{name} never drawn")


def nav_chosen(point):
    """The navigation entry at point is drawn chosen (its fill right of its text)."""
    return lambda shot: pixel(shot, CARD + 40 + 190, point[1]) == "DCE9FF"


def undimmed(shot):
    """No dialog dims the window (the header's white shows as it is)."""
    return brightness(shot, 900, 40) > 0.9


def quiet_pointer(desktop, wid):
    """The pointer off the lists, so that no row is drawn hovered."""
    desktop.xdotool("mousemove", "--window", wid, "60", "840")
    settle(0.5)


@pytest.mark.parametrize("outcome", ["refused", "lost"])
@pytest.mark.parametrize("language", LANGUAGES)
def test_a_refused_or_lost_check_while_the_engine_runs(tmp_path, engine, language, outcome):
    """Refused for another reason than the region (2): the network dialog and strip, the engine
    stopped, the switch off and inert. Lost after a pass (no answer within the request's time):
    the same dialog and strip, the engine stopped and the switch off, but the passed check still
    stands, so the switch starts the engine again."""
    tag = f"{language[:2]}-{outcome}"
    engine.offer_lines(1)
    with Desktop(tmp_path / "desktop", language=language) as desktop:
        client, wid = engine.start_signed_in(desktop)
        wait_until(lambda: START_PORT in engine.listening(), 60, 0.5, "the engine's range")
        assert pixel(desktop.screenshot(wid, f"line-checks-{tag}-running"), *SWITCH) == SWITCH_ON

        if outcome == "refused":
            engine.answer_check(2)
        else:
            engine.answer_check(0, delay=30)
        checks = len(engine.service.records("api", "/api/check/ip/test"))
        desktop.click(wid, *CHECK)
        engine.service.wait_for("api", "/api/check/ip/test", count=checks + 1, timeout=30)
        shot = shot_showing(desktop, wid, f"line-checks-{tag}-dialog", *NETWORK_BOX, PINK, timeout=40)
        assert pixel(shot, *NETWORK_BOX) == PINK
        wait_until(lambda: START_PORT not in engine.listening(), 30, 0.5, "the engine to stop")
        shot = click_until(desktop, wid, NETWORK_OK, f"line-checks-{tag}-strip",
                           lambda shot: pixel(shot, *NETWORK_BOX) != PINK)
        settle(1.5)
        shot = desktop.screenshot(wid, f"line-checks-{tag}-strip")
        assert pixel(shot, *STRIP) == PINK and pixel(shot, *REGION_ONLY) != PINK
        assert pixel(shot, *SWITCH) == SWITCH_OFF

        desktop.click(wid, *SWITCH)
        if outcome == "refused":
            settle(4)
            assert START_PORT not in engine.listening(), "the switch started the engine after a refusal"
            assert pixel(desktop.screenshot(wid, f"line-checks-{tag}-switch"), *SWITCH) == SWITCH_OFF
        else:
            wait_until(lambda: START_PORT in engine.listening(), 60, 0.5, "the engine's start by the switch")
            settle(1.5)
            assert pixel(desktop.screenshot(wid, f"line-checks-{tag}-switch"), *SWITCH) == SWITCH_ON
        assert client.poll() is None, desktop.client_log()
        assert no_page_warnings(desktop) == []


# The result dialog (702 x 485, centred): its row's state column; the history dialog (867 x 485):
# a point of its first row right of the texts.
RESULT_STATE = (704 - 351 + 16 + 560, 435 - 242.5 + 148, 110, 44)
SUCCESS = "30CC6C"
HISTORY_FIRST = (704 - 433.5 + 16 + 830, 435 - 242.5 + 96 + 22)
# The close buttons of the two cards, 20 in from their top right corners.
RESULT_CLOSE = (704 + 351 - 30, 435 - 242.5 + 30)
HISTORY_CLOSE = (704 + 433.5 - 30, 435 - 242.5 + 30)
HISTORY_ROW = "EEF4FE"
# The check-URL bar's middle; the History link lies right of its address box.
CHECK_BAR_Y = AREA[1] + 82 + 10 + 22
LINK_BLUE = "166EFF"


@pytest.mark.parametrize("language", LANGUAGES)
def test_bind_with_proxy_check_against_the_line_list_route(tmp_path, engine, language):
    tag = language[:2]
    engine.offer_lines(2)
    target = engine.site.url("/api/get_line_list?from=check")
    with Desktop(tmp_path / "desktop", language=language) as desktop:
        client, wid = engine.start_signed_in(desktop, checkSwitch=1, defaultCheckUrl=target)
        quiet_pointer(desktop, wid)
        shot = desktop.screenshot(wid, f"proxy-check-{tag}-lines")
        assert rows_drawn(shot, LINE_PROBE_X, LINE_ROW_TOP) == 2
        link = find_colour(shot, (AREA[0] + 700, CHECK_BAR_Y - 10, 396, 20), LINK_BLUE, tolerance=8)
        assert link, "no History link drawn"

        x, y = first_row(desktop)
        right_click(desktop, wid, x, y)
        settle(1)
        desktop.click(wid, x + 60, y + 28)  # "Connect An Unused port", checked first
        shot = shot_until(desktop, wid, f"proxy-check-{tag}-success",
                          lambda shot: find_colour(shot, RESULT_STATE, SUCCESS, tolerance=10), timeout=60)
        assert reaches(engine, START_PORT)
        assert engine.data.seen[0][2] == f"{engine.site.host}:{engine.site.port}"
        click_until(desktop, wid, RESULT_CLOSE, f"proxy-check-{tag}-closed", undimmed)
        # The check's answer carried the address in its tag, not in its route: the line list
        # keeps its lines and the list timer its turns (the today list, once a minute).
        since = max(r.seq for r in engine.service.records())
        shot = desktop.screenshot(wid, f"proxy-check-{tag}-after")
        assert rows_drawn(shot, LINE_PROBE_X, LINE_ROW_TOP) >= 1
        wait_until(lambda: engine.service.records("api", "/api/todayList/getInfo", since=since), 75, 1,
                   "a today-list turn after the check")

        click_until(desktop, wid, (link[0] + 10, CHECK_BAR_Y), f"proxy-check-{tag}-history",
                    lambda shot: pixel(shot, *HISTORY_FIRST) == HISTORY_ROW)
        click_until(desktop, wid, HISTORY_CLOSE, f"proxy-check-{tag}-history-closed", undimmed)
        assert client.poll() is None, desktop.client_log()
        assert no_page_warnings(desktop) == []
