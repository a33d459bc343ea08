"""The today list of the real client on a virtual desktop, with its real engine, the fake service
and the fake gateways in one network namespace of loopback only: its search by an IP range
(typing alone filters nothing, Search does, Clear shows all again); and Replace on a line whose
exit has gone down: the check through its port fails, the candidates of its area open, and after
Confirm the same port leaves by the new exit. Pictures in both languages."""
import time

import pytest

from gui import (Desktop, desktop_programs, first_row, no_page_warnings, pixel, right_click, settle, type_text,
                 wait_until)
from gui_world import START_PORT, answer_today, json_reply, service_line
from test_gui_checks import TODAY_NAV
from test_gui_line_journeys import (AREA, LANGUAGES, click_until, engine, nav_chosen, quiet_pointer,  # noqa: F401
                                    reaches, rows_drawn, upstream_user)
from test_gui_tips import brightness, shot_until

pytestmark = desktop_programs()

# The today list's rows: a point of each that no cell text reaches (the Replace column, left of
# its button), and the first row's top.
TODAY_PROBE_X = AREA[0] + 20 + 934
TODAY_ROW_TOP = AREA[1] + 82 + 10 + 44


# The search bar on the today tab (no zip box): the IP boxes, Clear and Search.
START_IP = (AREA[0] + 110, AREA[1] + 46 + 18)
END_IP = (AREA[0] + 220 + 12 + 5 + 12 + 110, AREA[1] + 46 + 18)
CLEAR = (AREA[0] + 1096 - 100 - 12 - 50, AREA[1] + 46 + 18)
SEARCH = (AREA[0] + 1096 - 50, AREA[1] + 46 + 18)


@pytest.mark.parametrize("language", LANGUAGES)
def test_today_search_by_ip_range(tmp_path, engine, language):
    tag = language[:2]
    now = int(time.time())
    lines = [service_line(n, ip=ip, country=country, city=city, bind_time=now, bind_type=0, status="Online")
             for n, (ip, country, city) in enumerate((("10.1.0.5", "US", "Dallas"), ("10.2.0.6", "DE", "Berlin"),
                                                      ("10.1.0.7", "US", "Austin")), start=1)]
    answer_today(engine.service, lines)
    engine.offer_lines(1)
    with Desktop(tmp_path / "desktop", language=language) as desktop:
        client, wid = engine.start_signed_in(desktop)
        shot = click_until(desktop, wid, TODAY_NAV, f"today-search-{tag}-all", nav_chosen(TODAY_NAV))
        assert rows_drawn(shot, TODAY_PROBE_X, TODAY_ROW_TOP) == 3

        # The A and B segments of a range; typing alone filters nothing.
        desktop.click(wid, *START_IP)
        type_text(desktop, wid, "10.1")
        desktop.click(wid, *END_IP)
        type_text(desktop, wid, "10.1")
        quiet_pointer(desktop, wid)
        assert rows_drawn(desktop.screenshot(wid, f"today-search-{tag}-typed"), TODAY_PROBE_X, TODAY_ROW_TOP) == 3
        click_until(desktop, wid, SEARCH, f"today-search-{tag}-found",
                    lambda shot: rows_drawn(shot, TODAY_PROBE_X, TODAY_ROW_TOP) == 2)
        click_until(desktop, wid, CLEAR, f"today-search-{tag}-cleared",
                    lambda shot: rows_drawn(shot, TODAY_PROBE_X, TODAY_ROW_TOP) == 3)
        assert client.poll() is None, desktop.client_log()
        # The today page's rows still read lines the controller has released (its own fault).
        assert [w for w in no_page_warnings(desktop) if "qrc:/pages/TodayList.qml" not in w] == []


# The replace dialog's card (592 x 411, centred): the first candidate's check box and Confirm.
REPLACE_CARD = (704 - 296, 435 - 411 / 2)
REPLACE_FIRST = (REPLACE_CARD[0] + 40, REPLACE_CARD[1] + 96 + 18)
REPLACE_CONFIRM = (REPLACE_CARD[0] + 592 / 2 + 10 + 59, REPLACE_CARD[1] + 411 - 20 - 18)
# The Replace button of the today list's first row, left of its text, and its fill while enabled.
REPLACE_BUTTON = (AREA[0] + 20 + 926 + 20 + 6, TODAY_ROW_TOP + 20)
REPLACE_ENABLED = "3C7FFF"


@pytest.mark.parametrize("language", LANGUAGES)
def test_replace_moves_the_port_to_a_new_exit(tmp_path, engine, language):
    service = engine.service
    tag = language[:2]
    # The line list offers line 1; asked for candidates (the today IPs excluded), it offers line 2.
    service.set_default("resource", "/api/get_line_list", lambda record: json_reply(
        {"code": 0, "msg": "", "data": [service_line(2 if record.field("noiplist") else 1)]}))
    with Desktop(tmp_path / "desktop", language=language) as desktop:
        client, wid = engine.start_signed_in(desktop)
        x, y = first_row(desktop)
        right_click(desktop, wid, x, y)
        settle(1)
        desktop.click(wid, x + 60, y + 28)  # "Connect An Unused port"
        wait_until(lambda: reaches(engine, START_PORT), 60, 1, "the bind of line 1")
        assert "-US-Dallas-" in upstream_user(engine) and "SN-1" in upstream_user(engine)

        # The service's today list now says the line went offline soon after its bind: the next
        # today-list turn (once a minute) makes it replaceable.
        bound = int(time.time()) - 30
        today = dict(service_line(1), bind_time=bound, offline_time=bound + 10, bind_type=0, status="Online")
        since = max(r.seq for r in service.records())
        answer_today(service, [today])
        wait_until(lambda: service.records("api", "/api/todayList/getInfo", since=since), 90, 1, "a today-list turn")
        settle(2)
        shot = click_until(desktop, wid, TODAY_NAV, f"replace-{tag}-today", nav_chosen(TODAY_NAV))
        assert pixel(shot, *REPLACE_BUTTON) == REPLACE_ENABLED

        # Its exit goes down: the check through the port fails and the candidates open.
        engine.data.dead.add("SN-1")
        desktop.click(wid, *REPLACE_BUTTON)
        wait_until(lambda: [r for r in service.records("resource", "/api/get_line_list") if r.field("noiplist")], 60, 1,
                   "the change-IP candidates asked for")
        # The window dimmed around the card, which reaches higher than the message dialog's.
        shot_until(desktop, wid, f"replace-{tag}-dialog",
                   lambda shot: brightness(shot, 900, 40) < 0.8 and pixel(shot, 704, REPLACE_CARD[1] + 30) == "FFFFFF",
                   timeout=40)
        desktop.click(wid, *REPLACE_FIRST)
        settle(1)
        desktop.screenshot(wid, f"replace-{tag}-checked")
        frames = len(engine.rpc.received())
        desktop.click(wid, *REPLACE_CONFIRM)
        wait_until(lambda: reaches(engine, START_PORT) and "SN-2" in upstream_user(engine), 60, 1,
                   "the same port through the new exit")
        assert any(f.method == "SessionAuth" and f.body.get("Sn") == "SN-2" for f in engine.rpc.received()[frames:])
        settle(2)
        desktop.screenshot(wid, f"replace-{tag}-replaced")
        assert client.poll() is None, desktop.client_log()
        assert [w for w in no_page_warnings(desktop) if "qrc:/pages/TodayList.qml" not in w] == []
