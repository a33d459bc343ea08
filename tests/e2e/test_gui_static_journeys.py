"""The static-IP tabs of the real client with the engine it starts, on a virtual desktop, against
the fake service (seeded with the demo account's plans) and the gateways, all in one namespace of
loopback only; each static IP is a microsocks on port 2000 of an address of the namespace, where
the engine dials it. An IP on offer, picked through the ISP bar, is bought and bound from its row
menu; the account's own ISP and datacenter IPs are bound on a port picked in the port chooser;
curl through each bound port reaches the site. The renewal dialog shows the service's refusal in
its own message dialog and a renewal's new expiry on the row; a bind with no IPs left on the
plan offers the recharge page, which opens in the desktop's browser (an xdg-open stub)."""
import json
import subprocess
import time
from urllib.parse import urlsplit

import pytest

from gui import Desktop, demo_seed, desktop_programs, wait_until
from gui_world import PAGE, EngineWorld
from test_gui_account_pages import no_page_warnings, settle, start, started
from test_gui_engine_pages import RANGE_START, engine_up, reply
from test_gui_lines import first_row, right_click
from test_gui_port_pages import nav, tab
from test_gui_static_pages import (BASKET_BUY, FIRST_REGION_PLUS, ISP_PRODUCT, PAGE as PRICING_PAGE, PRICING_TAB,
                                   chooser, first_entry, search_of)
from test_gui_tips import TIPS_OK, brightness, shot_until

pytestmark = desktop_programs("microsocks", "compare")

STATIC_PORT = 2000  # where the engine dials a static IP
DAY = 86400
CARD = 5
# The list area of the ISP tab and of the datacenter tab (their bars differ in height), and the
# centre of a list's first row (under its 44-high header).
LIST_AREA = {"isp": (CARD + 20 + 242, CARD + 65 + 227), "dc": (CARD + 20 + 242, CARD + 65 + 184)}
# The row menu opens at the click; its entries are 36 high under a 10 margin, the port chooser
# 10 right of it and, being 650 high, held up at y 200 of the card; its rows are 32 high.
CONNECT, FORWARD = (104, 28), (104, 64)
CHOOSER_ROW = (CARD + 262 + 310 + 236 + 10 + 78, CARD + 200 + 4 + 16)
# The bottom bar's Refresh on the ISP tab.
REFRESH = (LIST_AREA["isp"][0] + 787 + 56, LIST_AREA["isp"][1] + 476 + 20 + 18)
# The columns of the account's ISP list: the expiry cell and the "renew" link.
EXPIRY_X, EXPIRY_W = 10 + 140 + 110 + 60 + 110 + 120, 170
RENEW_X = 10 + 910 + 10 + 16
# The renewal dialog's card (640 x 500, centred): its duration chooser and "Renew".
RENEW_CARD = ((1408 - 640) // 2, (870 - 500) // 2)
RENEW_DURATION = (RENEW_CARD[0] + 220 + 110, RENEW_CARD[1] + 250 + 15)
RENEW_FIRST_DURATION = (RENEW_DURATION[0], RENEW_CARD[1] + 250 + 30 + 5 + 16)
RENEW_BUTTON = (RENEW_CARD[0] + 170 + 160 + 70, RENEW_CARD[1] + 500 - 24 - 20)
# The Pricing page's ISP duration "MONTHLY": the first of the Duration buttons' second row (two
# 104-wide buttons to a row, 40 apart) in the right panel at (756, 64) of the price area.
MONTHLY = (PRICING_PAGE[0] + 242 + 756 + 20 + 52, PRICING_PAGE[1] + 13 + 64 + 44 + 40 + 16)
# The buy prompt's card (382 x 180, centred): "Confirm".
BUY_CONFIRM = ((1408 - 382) // 2 + 63 + 138 + 59, (870 + 180) // 2 - 16 - 18)
# A point of the window that a dialog's dimming covers and no dialog's card does.
DIMMED = (1000, 300)


def row_centre(list_name, index=0):
    x, y = LIST_AREA[list_name]
    return x + 10 + 300, y + 44 + 40 * index + 20


def chooser_row(index):
    return CHOOSER_ROW[0], CHOOSER_ROW[1] + 32 * index


class StaticWorld(EngineWorld):
    """The engine's world with the demo seed and static IPs: microsocks on port 2000 of
    addresses of the namespace."""

    def __init__(self, root):
        super().__init__(root)
        self.service.seed(demo_seed())
        self.upstreams = []

    def static_ip(self, last_byte):
        address = f"127.0.0.{last_byte}"
        self.upstreams.append(subprocess.Popen(
            ["nsenter", "-t", str(self.pid), "-n", "--", "microsocks", "-i", address, "-p", str(STATIC_PORT)],
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL))
        wait_until(lambda: f"{address}:{STATIC_PORT}" in self.inside("ss", "-Hltn"), 15, 0.2, "the static IP")
        return address

    def through(self, port, path="/through"):
        return self.inside("curl", "-sS", "--max-time", "5", "--socks5-hostname", f"127.0.0.1:{port}",
                           self.site.url(path), check=False, timeout=20)

    def close(self):
        for upstream in self.upstreams:
            upstream.kill()
            upstream.wait()
        super().close()


@pytest.fixture
def world(tmp_path):
    w = StaticWorld(tmp_path / "world")
    yield w
    w.close()


def since(service):
    return max((r.seq for r in service.records()), default=0)


def open_isp_tab(desktop, wid, service):
    desktop.click(wid, *tab("isp"))
    service.wait_for("api", "/api/get_isp_country", timeout=30)
    service.wait_for("api", "/api/get_static_ip_info", timeout=30)
    settle(1.5)


def pick_first_entries(desktop, wid, which=("region", "duration", "type")):
    for name in which:
        desktop.click(wid, *chooser(name))
        settle(0.6)
        desktop.click(wid, *first_entry(name))
        settle(0.6)


def bound_through(world, port):
    """Curl through a local port until the engine's bind there reaches the site."""
    return wait_until(lambda: world.through(port) == PAGE.decode(), 60, 1, f"the site through port {port}")


def forward_to_port(desktop, wid, world, list_name, index, shot):
    """The first row of a list bound through "Forward Port To Proxy" to the index-th port of the
    chooser (pictured open); curl through that port reaches the site."""
    x, y = row_centre(list_name)
    right_click(desktop, wid, x, y)
    settle(1)
    desktop.click(wid, x + FORWARD[0], y + FORWARD[1])
    settle(1)
    desktop.screenshot(wid, shot)
    desktop.click(wid, *chooser_row(index))
    bound_through(world, RANGE_START + index)


def text_of(path, folder, x, y, width, height):
    """The dark (text) pixels of a part of a screenshot, as a picture of its own in folder."""
    out = folder / f"{path.stem}-{x}-{y}.png"
    subprocess.run(["convert", str(path), "-crop", f"{width}x{height}+{x}+{y}", "+repage", "-colorspace", "Gray",
                    "-threshold", "50%", str(out)], check=True, timeout=30)
    return out


def differing_pixels(a, b):
    done = subprocess.run(["compare", "-metric", "AE", str(a), str(b), "null:"], capture_output=True, text=True,
                          timeout=30)
    return int(float(done.stderr.split()[0]))


def test_an_offered_isp_ip_is_bought_from_its_row_menu_and_serves_curl(tmp_path, world):
    service = world.service
    address = world.static_ip(21)
    service.set_default("api", "/api/get_static_ip", reply({"code": 0, "msg": "success", "ret_data": [
        {"ip": address, "isp": "pool-a", "isp_type": "isp", "Sn": service.encipher("SN-OFFER-1"),
         "CountryCode": "US", "City": "Columbus"}]}))
    now = int(time.time())
    service.set_default("api", "/api/bind_static_ip", reply({"code": 0, "msg": "success", "ret_data": {
        "expireTime": now + 7 * DAY, "BindTime": now}}))
    with Desktop(tmp_path) as desktop:
        client, wid, _ = start(desktop, world.namespace, service)
        started(desktop)
        engine_up(desktop, wid, world)
        open_isp_tab(desktop, wid, service)
        mark = since(service)
        pick_first_entries(desktop, wid)
        asked = wait_until(lambda: service.records("api", "/api/get_static_ip", since=mark), 20,
                           what="the request for the IPs on offer")[-1]
        assert (asked.field("region"), asked.field("isp_type"), asked.field("limit")) == ("US-OH", "isp", "50")
        settle(2)
        desktop.screenshot(wid, "static-journey-en-isp-offered")

        x, y = row_centre("isp")
        right_click(desktop, wid, x, y)
        settle(1)
        desktop.screenshot(wid, "static-journey-en-isp-offer-menu")
        mark = since(service)
        desktop.click(wid, x + CONNECT[0], y + CONNECT[1])
        bind = wait_until(lambda: service.records("api", "/api/bind_static_ip", since=mark), 20,
                          what="the bind request")[-1]
        assert {name: bind.field(name) for name in ("region", "pool_tag", "ip", "daytype", "isp_type")} == {
            "region": "US-OH", "pool_tag": "pool-a", "ip": address, "daytype": "weekly", "isp_type": "isp"}
        port = int(bind.field("port"))
        assert RANGE_START <= port < RANGE_START + 100, port
        bound_through(world, port)
        # A bind spends one of the balance: the holdings are asked for again.
        wait_until(lambda: service.records("api", "/api/get_static_ip_info", since=mark), 20,
                   what="the holdings after the bind")
        settle(2)
        desktop.screenshot(wid, "static-journey-en-isp-offer-bound")
        assert client.poll() is None, desktop.client_log()
        assert no_page_warnings(desktop) == []


@pytest.mark.parametrize("language", ["en_US.UTF-8", "zh_TW.UTF-8"])
def test_own_isp_and_dc_ips_bind_on_a_chosen_port_and_the_isp_ip_renews(tmp_path, world, language):
    tag = language[:2]
    service = world.service
    isp_ip, dc_ip = world.static_ip(22), world.static_ip(23)
    now = int(time.time())
    expiry = now + 3 * DAY
    service.set_default("api", "/api/get_static_todaylist", reply({"code": 0, "msg": "success", "ret_data": [
        {"ip": isp_ip, "region": "US-OH", "status": 1, "expire_time": expiry, "bind_time": now - 4 * DAY,
         "isp_type": "isp", "isp": "pool-a", "sn": service.encipher("SN-OWN-ISP")}]}))
    service.set_default("api", "/api/get_ucloud_todaylist", reply({"code": 0, "msg": "success", "ret_data": [
        {"ip": dc_ip, "region": "JP-13", "status": 1, "expire_time": now + 20 * DAY, "bind_time": now - 10 * DAY,
         "sn": service.encipher("SN-OWN-DC")}]}))
    service.set_default("api", "/api/static_ip_renew", reply({"code": 0, "msg": "balance not enough to renew"}))
    with Desktop(tmp_path, language=language) as desktop:
        client, wid, _ = start(desktop, world.namespace, service)
        started(desktop)
        engine_up(desktop, wid, world)
        open_isp_tab(desktop, wid, service)
        desktop.click(wid, *nav(1))  # "ISP List"
        settle(1)
        mark = since(service)
        desktop.click(wid, *REFRESH)
        wait_until(lambda: service.records("api", "/api/get_static_todaylist", since=mark), 20, what="the ISP list")
        settle(2)
        desktop.screenshot(wid, f"static-journey-{tag}-isp-list")

        x, y = row_centre("isp")
        forward_to_port(desktop, wid, world, "isp", 3, f"static-journey-{tag}-isp-list-chooser")
        desktop.xdotool("mousemove", "--window", wid, "40", "850")
        settle(2)
        before = desktop.screenshot(wid, f"static-journey-{tag}-isp-list-bound")

        # Renewal: refused for want of balance, in the dialog's own message dialog; then renewed.
        desktop.click(wid, LIST_AREA["isp"][0] + RENEW_X, y)
        settle(1.5)
        desktop.click(wid, *RENEW_DURATION)
        settle(0.8)
        desktop.click(wid, *RENEW_FIRST_DURATION)
        settle(1)
        desktop.screenshot(wid, f"static-journey-{tag}-renew-dialog")
        desktop.click(wid, *RENEW_BUTTON)
        [renew] = service.wait_for("api", "/api/static_ip_renew", timeout=20)
        assert {name: renew.field(name) for name in ("ip", "daytype", "isp_type")} == {
            "ip": isp_ip, "daytype": "weekly", "isp_type": "isp"}
        settle(1.5)
        desktop.screenshot(wid, f"static-journey-{tag}-renew-refused")
        desktop.click(wid, *TIPS_OK)
        settle(1)
        service.set_default("api", "/api/static_ip_renew", reply({"code": 1, "msg": "success", "ret_data": {
            "balance": [], "ispInfo": [{"ip": isp_ip, "expireTime": expiry + 7 * DAY}]}}))
        desktop.click(wid, *RENEW_BUTTON)
        service.wait_for("api", "/api/static_ip_renew", count=2, timeout=20)
        desktop.xdotool("mousemove", "--window", wid, "40", "850")
        # The row's expiry cell is drawn anew with the answer's date.
        cell = (LIST_AREA["isp"][0] + EXPIRY_X, y - 20, EXPIRY_W, 40)
        shot_until(desktop, wid, f"static-journey-{tag}-renewed",
                   lambda shot: differing_pixels(text_of(before, tmp_path, *cell), text_of(shot, tmp_path, *cell)) > 20,
                   timeout=15)

        # The datacenter list, fetched when the switch went on (or by the tab, while empty); the
        # IP binds on the chooser's fifth port.
        desktop.click(wid, *tab("dc"))
        service.wait_for("api", "/api/get_ucloud_todaylist", timeout=20)
        settle(2)
        desktop.screenshot(wid, f"static-journey-{tag}-dc-list")
        forward_to_port(desktop, wid, world, "dc", 4, f"static-journey-{tag}-dc-list-chooser")
        settle(2)
        desktop.screenshot(wid, f"static-journey-{tag}-dc-list-bound")
        # Both binds hold.
        assert world.through(RANGE_START + 3) == PAGE.decode()
        assert client.poll() is None, desktop.client_log()
        assert no_page_warnings(desktop) == []


@pytest.mark.parametrize("language", ["en_US.UTF-8", "zh_TW.UTF-8"])
def test_a_bind_with_no_ips_left_offers_the_recharge_page(tmp_path, world, language):
    tag = language[:2]
    service = world.service
    service.account["ip_nums"] = 0
    world.offer_lines(1)
    with Desktop(tmp_path, language=language) as desktop:
        client, wid, opened = start(desktop, world.namespace, service)
        started(desktop)
        engine_up(desktop, wid, world)
        service.wait_for("resource", "/api/get_line_list", timeout=60)
        settle(2)
        x, y = first_row(desktop)
        right_click(desktop, wid, x, y)
        settle(1)
        frames = len(world.rpc.received())
        desktop.click(wid, x + 60, y + 28)  # "Connect An Unused port"
        # The prompt dims the window around its card; a loaded machine draws it late.
        shot_until(desktop, wid, f"static-journey-{tag}-tips-buy", lambda shot: brightness(shot, *DIMMED) < 0.8)
        desktop.click(wid, *BUY_CONFIRM)
        url = wait_until(lambda: opened.exists() and opened.read_text().strip(), 20, what="the recharge page")
        url = url.splitlines()[-1]
        parts = urlsplit(url)
        website = urlsplit(json.loads(service.service_json.read_text())["web_site"])
        assert (parts.scheme, parts.hostname) == ("https", website.hostname), url
        assert parts.path.startswith(website.path + "ips") and "autologin=" in parts.query, url
        # Nothing was bound: the gateway never heard of the line.
        assert b"Dallas" not in b"".join(f.payload for f in world.rpc.received()[frames:])
        shot_until(desktop, wid, f"static-journey-{tag}-tips-buy-closed", lambda shot: brightness(shot, *DIMMED) > 0.9)
        assert client.poll() is None, desktop.client_log()
        assert no_page_warnings(desktop) == []


@pytest.mark.parametrize("language", ["en_US.UTF-8", "zh_TW.UTF-8"])
def test_pricing_shows_the_demo_prices_and_orders_two_regions_for_a_new_duration(tmp_path, world, language):
    tag = language[:2]
    service = world.service
    with Desktop(tmp_path, language=language) as desktop:
        client, wid, opened = start(desktop, world.namespace, service)
        started(desktop)
        engine_up(desktop, wid, world)
        desktop.click(wid, *PRICING_TAB)
        settle(1.5)
        desktop.screenshot(wid, f"static-journey-{tag}-pricing-s5")
        mark = since(service)
        desktop.click(wid, *ISP_PRODUCT)
        wait_until(lambda: service.records("api", "/api/get_isp_country", since=mark), 30, what="the ISP plans")
        settle(2)
        desktop.screenshot(wid, f"static-journey-{tag}-pricing-isp-demo")
        # Three of the first region, two of the second (the next card of the row), then monthly.
        for plus, times in ((FIRST_REGION_PLUS, 3), ((FIRST_REGION_PLUS[0] + 236, FIRST_REGION_PLUS[1]), 2)):
            for _ in range(times):
                desktop.click(wid, *plus)
                settle(0.8)
        desktop.click(wid, *MONTHLY)
        settle(1.5)
        desktop.screenshot(wid, f"static-journey-{tag}-pricing-isp-monthly-basket")
        desktop.click(wid, *BASKET_BUY)
        url = wait_until(lambda: opened.exists() and opened.read_text().strip(), 20, what="the payment page")
        url = url.splitlines()[-1]
        assert url.startswith("https://") and "autologin=" in url, url
        assert search_of(url) == ('{"ispType":"isp","staticSelectList":[{"country_code":"US-OH","input_num":3},'
                                  '{"country_code":"US-VA","input_num":2}],"time":30,"total":5,"totalPrice":54.7}')
        # The demo's datacenter table on its tab.
        mark = since(service)
        desktop.click(wid, ISP_PRODUCT[0], ISP_PRODUCT[1] + 56)
        wait_until(lambda: service.records("api", "/api/get_ucloud_country", since=mark), 30, what="the DC plans")
        settle(2)
        desktop.screenshot(wid, f"static-journey-{tag}-pricing-dc-demo")
        assert client.poll() is None, desktop.client_log()
        assert no_page_warnings(desktop) == []
