"""The real client's ISP tab on a virtual desktop against the fake service (seeded with the demo
account's plans and static-IP balance), both in one network namespace of loopback only: signed
in, the user picks a region, a duration and an IP type in the ISP bar; the bar shows the balance
of that choice and the client asks the service for the IPs on offer with the chosen region's code
and ISP type; the Pricing page opens the payment page for a SOCKS5 card and for a basket of ISP IPs
through the desktop's browser (an xdg-open stub). Screenshots of the bar and the pages."""
import json

import pytest

from fakes.web import Reply
from gui import (Desktop, demo_seed, desktop_programs, no_page_warnings, no_update, settle, sign_in, start, started,
                 wait_until,
                 world)  # noqa: F401 (the fixture)

pytestmark = desktop_programs()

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
    service.seed(demo_seed())
    service.set_default("api", "/api/get_static_ip", Reply(200, json.dumps({
        "code": 0, "msg": "success", "ret_data": [
            {"ip": "127.0.0.9", "pool_tag": "pool-a", "country": "US", "state": "Ohio", "city": "Columbus",
             "region": "US-OH", "isp_type": "isp"}]}), {"Content-Type": "application/json"}))
    with Desktop(tmp_path, language=language) as desktop:
        client, wid, _ = start(desktop, namespace, service)
        started(desktop)
        sign_in(desktop, wid, service)
        settle(2)

        # On a loaded machine the closing sign-in dialog may still take the first click.
        for _ in range(3):
            desktop.click(wid, *ISP_TAB)
            try:
                wait_until(lambda: service.records("api", "/api/get_isp_country"), 10, what="the ISP plans")
                break
            except TimeoutError:
                settle(1)
        service.wait_for("api", "/api/get_isp_country", timeout=5)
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


PRICING_TAB = (CARD + 257 + 108 + 85 + 134 + 47, CARD + 14 + 25)
# The Pricing page fills the card's operation area from (20, 65); its product column at x 20.
PAGE = (CARD + 20, CARD + 65)
ISP_PRODUCT = (PAGE[0] + 20 + 101, PAGE[1] + 13 + 56 + 20)
# The first SOCKS5 card's "Buy Plan" (cards from y 120 of the area at (242, 13)).
FIRST_CARD_BUY = (PAGE[0] + 242 + 125, PAGE[1] + 13 + 120 + 194 + 19)
# The first region card's "＋" (the area list at (10, 94) of the region panel at y 64) and the
# basket's "Buy Plan" at the bottom of the right panel.
FIRST_REGION_PLUS = (PAGE[0] + 242 + 10 + 12 + 28 + 6 + 64 + 6 + 14, PAGE[1] + 13 + 64 + 94 + 32 + 86 + 12)
BASKET_BUY = (PAGE[0] + 242 + 756 + 170, PAGE[1] + 13 + 64 + 690 - 20 - 20)


def search_of(url):
    from urllib.parse import parse_qs, urlsplit
    import base64
    value = parse_qs(urlsplit(url).query)["search"][0]
    return base64.urlsafe_b64decode(value + "=" * (-len(value) % 4)).decode()


def test_pricing_opens_the_payment_page(tmp_path, world):
    namespace, service, _ = world
    no_update(service)
    service.seed(demo_seed())
    service.set_default("api", "/api/get_ips_package", Reply(200, json.dumps({
        "code": 1, "msg": "success", "data": [
            {"id": 21, "num": 10, "money": 20, "discounts_price": 15, "give_num": 0, "tag": "Popular Plan"},
            {"id": 22, "num": 50, "money": 80, "discounts_price": 60, "give_num": 5, "tag": "Popular Plan"},
            {"id": 23, "num": 100, "money": 150, "discounts_price": 99, "give_num": 10, "tag": "Popular Plan"}]}),
        {"Content-Type": "application/json"}))
    # The single-ISP table with an area and prices under the page's duration words.
    table = {"GeoMap": [{"regioncode": "US-OH", "region": "United States-Ohio", "area": "America"}],
             "PlanPkg": [{"id": 1, "title": "Week", "pack_type": "WEEKLY", "pack_length": 7}],
             "PriceInfo": [{"id": 11, "regioncode": "US-OH", "total": 20, "price": {"week": 3.5, "monthly": 9.9}}]}
    service.set_default("api", "/api/get_isp_country", Reply(200, json.dumps({
        "code": 1, "msg": "success", "allGeoMap": table["GeoMap"], "data": table}), {"Content-Type": "application/json"}))
    with Desktop(tmp_path) as desktop:
        client, wid, opened = start(desktop, namespace, service)
        started(desktop)
        sign_in(desktop, wid, service)
        settle(2)
        desktop.click(wid, *PRICING_TAB)
        settle(1.5)
        desktop.screenshot(wid, "static-gui-en-pricing-s5")
        desktop.click(wid, *FIRST_CARD_BUY)
        wait_until(lambda: opened.exists() and opened.read_text().strip(), 20, what="the payment page")
        url = opened.read_text().splitlines()[-1]
        assert search_of(url) == "package=ips&id=21"

        since = max((r.seq for r in service.records()), default=0)
        desktop.click(wid, *ISP_PRODUCT)
        wait_until(lambda: service.records("api", "/api/get_isp_country", since=since), 30, what="the ISP plans")
        settle(2)
        for _ in range(3):
            desktop.click(wid, *FIRST_REGION_PLUS)
            settle(1)
        desktop.screenshot(wid, "static-gui-en-pricing-isp-basket")
        desktop.click(wid, *BASKET_BUY)
        wait_until(lambda: len(opened.read_text().splitlines()) == 2, 20, what="the basket's payment page")
        url = opened.read_text().splitlines()[-1]
        assert url.startswith("https://") and "autologin=" in url, url
        assert search_of(url) == ('{"ispType":"isp","staticSelectList":[{"country_code":"US-OH","input_num":3}],'
                                  '"time":7,"total":3,"totalPrice":10.5}')
        assert client.poll() is None, desktop.client_log()
        assert no_page_warnings(desktop) == []
