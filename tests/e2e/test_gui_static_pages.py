"""The real client's ISP tab on a virtual desktop against the fake service (seeded with the demo
account's plans and static-IP balance), both in one network namespace of loopback only: signed
in, the user picks a region, a duration and an IP type in the ISP bar; the bar shows the balance
of that choice and the client asks the service for the IPs on offer with the chosen region's code
and ISP type. Screenshots of the bar in both languages."""
import json

import pytest

from conftest import SOURCE_DIR
from fakes.web import Reply
from gui import Desktop, have_tools, wait_until
from test_gui_account_pages import (no_page_warnings, no_update, settle, sign_in, start, started,
                                    world)  # noqa: F401 (the fixture)

pytestmark = pytest.mark.skipif(not have_tools(), reason="the virtual desktop's tools are missing")

CARD = 5
ISP_TAB = (CARD + 257 + 108 + 42, CARD + 14 + 25)
# The ISP bar sits at (262, 78) of the card; its choosers at x 114, 220 wide, 30 high, at y 16,
# 60 and 104; a chooser's popup opens 5 under it with 32-high entries.
BAR = (CARD + 262, CARD + 78)
CHOOSERS = {"region": 16, "duration": 60, "type": 104}


def chooser(which):
    return BAR[0] + 114 + 110, BAR[1] + CHOOSERS[which] + 15


def first_entry(which):
    return BAR[0] + 114 + 110, BAR[1] + CHOOSERS[which] + 30 + 5 + 16


@pytest.mark.parametrize("language", ["en_US.UTF-8", "zh_TW.UTF-8"])
def test_isp_bar_choice_asks_for_the_ips_on_offer(tmp_path, world, language):
    namespace, service, _ = world
    tag = language[:2]
    no_update(service)
    service.seed(json.loads((SOURCE_DIR / "tests" / "fakes" / "demo_seed.json").read_text()))
    service.set_default("api", "/api/get_static_ip", Reply(200, json.dumps({
        "code": 0, "msg": "success", "ret_data": [
            {"ip": "127.0.0.9", "pool_tag": "pool-a", "country": "US", "state": "Ohio", "city": "Columbus",
             "region": "US-OH", "isp_type": "isp"}]}), {"Content-Type": "application/json"}))
    with Desktop(tmp_path, language=language) as desktop:
        client, wid, _ = start(desktop, namespace, service)
        started(desktop)
        sign_in(desktop, wid, service)
        settle(2)

        desktop.click(wid, *ISP_TAB)
        service.wait_for("api", "/api/get_isp_country", timeout=30)
        service.wait_for("api", "/api/get_static_ip_info", timeout=30)
        settle(1.5)
        since = max((r.seq for r in service.records()), default=0)
        asked = []
        # The choosers fill once the plan answer is in; a pick before that finds no entry.
        for attempt in range(3):
            for which in ("region", "duration", "type"):
                desktop.click(wid, *chooser(which))
                settle(0.6)
                desktop.click(wid, *first_entry(which))
                settle(0.6)
            try:
                asked = wait_until(lambda: service.records("api", "/api/get_static_ip", since=since), 10,
                                   what="the request for the IPs on offer")
                break
            except TimeoutError:
                desktop.screenshot(wid, f"static-gui-{tag}-attempt-{attempt}")
        assert asked, desktop.client_log()
        assert asked[-1].field("region") == "US-OH"
        assert asked[-1].field("isp_type") == "isp"
        settle(3)
        desktop.screenshot(wid, f"static-gui-{tag}-isp-bar")
        log = desktop.client_log()
        assert client.poll() is None, log
        assert no_page_warnings(desktop) == []
