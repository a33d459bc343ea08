"""What a newcomer does first: scripts/run with the shipped service.json starts the local stand-in
of the service and the client against it. Signed in as the demo account (through the header's
sign-in dialog, which switches the local proxy on), the user binds the demo line ("Connect An
Unused port" of its row menu); two list turns later the line is still on the today list with its
port, curl through the port reaches the target in both proxy modes, and the account paid one IP.
The line goes to the favourites, a feedback is sent, a datacenter IP bound on the next port
serves curl too, an IP goes to the allow-list, the pricing tabs show their plans, and the engine's
batch link leaves its report among the system notices."""
import json
import os
import re
import signal
import subprocess
from pathlib import Path

import pytest

from conftest import BIN_DIR, SOURCE_DIR
from gui import (BELL, LOG_IN, START_AD_CLOSE, Desktop, Namespace, desktop_programs, fill_sign_in, first_row, nav,
                 right_click, settle, tab, type_text, wait_until)
from test_gui_checks import ADD_ENTRY, FAVOURITES_NAV, TODAY_NAV, TODAY_ROW
from test_gui_account_pages import FEEDBACK_LINK
from test_gui_static_journeys import FORWARD, LIST_AREA, chooser_row, row_centre
from test_gui_static_pages import ISP_PRODUCT, PRICING_TAB

pytestmark = desktop_programs("microsocks", "curl")

START_PORT = 31000
CARD = 5
# The feedback card (640 x 750, centred): the category chooser and its first entry, the e-mail
# and problem fields (points that lie inside them whether the text above wraps or not), "Submit".
FEEDBACK = {"category": (704, 207), "first": (704, 245), "email": (704, 276), "problem": (704, 390),
            "submit": (704 - 12 - 70, CARD + 55 + 750 - 72 + 20)}
# The allow-list page (over the datacenter tab's list area): its IP field and "Add".
ALLOW_ADD = {"field": (LIST_AREA["dc"][0] + 20 + 60 + 12 + 150, LIST_AREA["dc"][1] + 16 + 18),
             "add": (LIST_AREA["dc"][0] + 20 + 60 + 12 + 300 + 12 + 50, LIST_AREA["dc"][1] + 16 + 18)}
NEW_ALLOWED_IP = "203.0.113.44"
# The message board's "System Notification" tab.
NOTICES_TAB = (CARD + 249 + 24 + 150 + 8 + 90, CARD + 130 + 64 + 17)


def turns(log: str) -> int:
    """The client's today-list requests so far, one per list turn (and one at the switch)."""
    return len(re.findall(r"/api/todayList/getInfo", log))


@pytest.mark.parametrize("language", ["en_US.UTF-8", "zh_TW.UTF-8"])
def test_the_demo_account_tour(tmp_path, language):
    tag = language[:2]
    # A folder of programs of its own, so that the run's demo HOME is this test's.
    bin_dir = tmp_path / "bin"
    bin_dir.mkdir()
    for name in ("Orvanet_S5_Proxy", "Orvanet_S5_Proxy_CP"):
        (bin_dir / name).symlink_to(BIN_DIR / name)
    demo = tmp_path / "demo"
    ini = demo / "home" / ".config" / "Orvanet" / "Orvanet_S5_Proxy" / "settings.ini"
    ini.parent.mkdir(parents=True)
    ini.write_text("[General]\nFirstRun=false\nFirstRun_s5=false\nFirstRun_isp=false\nFirstRun_dc=false\n")
    config = demo / "home" / "Documents" / "ORV_Config"
    config.mkdir(parents=True)
    (config / "proxy.json").write_text(json.dumps({"startPort": START_PORT, "portNum": 3}))

    namespace = Namespace()

    def inside(*command, timeout=20):
        return subprocess.run(["nsenter", "-t", str(namespace.holder.pid), "-n", "--", *command],
                              capture_output=True, text=True, timeout=timeout)

    try:
        with Desktop(tmp_path / "desktop", language=language) as desktop:
            out = open(tmp_path / "run.log", "wb")
            run = subprocess.Popen(
                ["nsenter", "-t", str(namespace.holder.pid), "-n", "--", "bash", str(SOURCE_DIR / "scripts" / "run")],
                env=dict(desktop.env, ORV_RUN_BIN=str(bin_dir), ORV_SERVICE_CONFIG=str(SOURCE_DIR / "service.json")),
                stdout=out, stderr=subprocess.STDOUT, cwd=tmp_path, start_new_session=True)
            try:
                log = lambda: (tmp_path / "run.log").read_text(errors="replace")  # noqa: E731
                wait_until(lambda: "LOCAL STAND-IN" in log(), 60, what="the run's banner")
                banner = log()
                socks = re.search(r"curl --cacert (\S+) --socks5-hostname 127\.0\.0\.1:<port> (\S+)", banner)
                http = re.search(r"curl --cacert \S+ -x http://127\.0\.0\.1:<port> \S+", banner)
                assert socks and http, banner
                ca_file, target = socks.groups()
                settings = json.loads(Path(ca_file).parents[1].joinpath("service.json").read_text())

                def standin(path, role="api", **fields):
                    form = [a for k, v in dict(fields, lang="en").items() for a in ("-F", f"{k}={v}")]
                    got = inside("curl", "-sS", "--max-time", "5", "--cacert", ca_file, "-H",
                                 "Authorization: Bearer t", *form, f"https://{settings[role + '_host']}{path}")
                    return json.loads(got.stdout)

                def through(port, mode):
                    proxy = ["--socks5-hostname", f"127.0.0.1:{port}"] if mode == "socks" else [
                        "-x", f"http://127.0.0.1:{port}"]
                    got = inside("curl", "-sS", "--max-time", "5", "--cacert", ca_file, *proxy, target)
                    # The engine's ports refuse with a text of their own until a line holds one.
                    return got.stdout.strip() if got.returncode == 0 and "errorMsg" not in got.stdout else None

                def shot(name):
                    desktop.xdotool("mousemove", "--window", wid, "40", "850")
                    settle(0.5)
                    return desktop.screenshot(wid, f"standin-{tag}-{name}")

                wid = desktop.main_window()
                wait_until(lambda: "Controller::readAreaList" in log(), 60, what="the start-up sequence")
                settle(2)
                # The demo's start-up advertisement covers the window until it is closed.
                shot("advertisement")
                desktop.click(wid, *START_AD_CLOSE)
                settle()
                desktop.click(wid, *LOG_IN)
                settle()
                fill_sign_in(desktop, wid)
                # The newest bulletin's teaser comes up with the sign-in.
                wait_until(lambda: "/api/JuheMsg" in log(), 60, what="the bulletins")
                settle(2)
                shot("bulletin-teaser")
                # The sign-in after the passed check switches the proxy on; the engine's first
                # status answer asks for the line list.
                wait_until(lambda: "/api/get_line_list" in log(), 90, what="the line list")
                settle(3)
                shot("line-list")
                x, y = first_row(desktop)
                right_click(desktop, wid, x, y)
                settle(1)
                desktop.click(wid, x + 60, y + 28)
                wait_until(lambda: through(START_PORT, "socks"), 60, 1, "curl through the bound port")

                # Two list turns later the line is still the account's, on its port.
                bound_at = turns(log())
                wait_until(lambda: turns(log()) >= bound_at + 2, 150, 1, "two list turns")
                settle(2)
                desktop.click(wid, *TODAY_NAV)
                settle(2)
                shot("today-after-two-turns")
                for mode in ("socks", "http"):
                    assert through(START_PORT, mode) == "198.51.100.7", mode
                assert standin("/api/socks/get_ip")["ret_data"]["ip_num"] == 99
                (line,) = standin("/api/todayList/getInfo", username="x", type="0")["ret_data"]

                # Favourites: from the today list's row menu; the favourite page holds the line.
                right_click(desktop, wid, *TODAY_ROW)
                settle(1.5)
                desktop.click(wid, *ADD_ENTRY)
                wait_until(lambda: standin("/api/todayList/getFavouriteInfo", username="x")["ret_data"], 20,
                           1, "the favourite at the stand-in")
                settle(1.5)
                shot("favourite-added")
                desktop.click(wid, *FAVOURITES_NAV)
                settle(2)
                shot("favourites")
                (favourite,) = standin("/api/todayList/getFavouriteInfo", username="x")["ret_data"]
                assert favourite["ip"] == line["ip"]

                # Feedback through the left panel's link.
                desktop.click(wid, *FEEDBACK_LINK)
                settle(1.5)
                desktop.click(wid, *FEEDBACK["category"])
                settle(1)
                shot("feedback-categories")
                desktop.click(wid, *FEEDBACK["first"])
                settle(0.6)
                desktop.click(wid, *FEEDBACK["email"])
                type_text(desktop, wid, "demo@example.org")
                desktop.click(wid, *FEEDBACK["problem"])
                type_text(desktop, wid, "The stand-in works.")
                settle(0.6)
                shot("feedback-filled")
                sent = log().count("/api/suggestionBox")
                desktop.click(wid, *FEEDBACK["submit"])
                wait_until(lambda: log().count("/api/suggestionBox") > sent, 20, what="the feedback")
                settle(1.5)
                shot("feedback-sent")

                # A datacenter IP on the chooser's second port serves both modes.
                desktop.click(wid, *tab("dc"))
                settle(3)
                shot("dc-list")
                x, y = row_centre("dc")
                right_click(desktop, wid, x, y)
                settle(1)
                desktop.click(wid, x + FORWARD[0], y + FORWARD[1])
                settle(1.5)
                shot("dc-chooser")
                desktop.click(wid, *chooser_row(1))
                wait_until(lambda: through(START_PORT + 1, "socks"), 60, 1, "curl through the DC IP's port")
                assert through(START_PORT + 1, "http") == "198.51.100.7"
                settle(1.5)
                shot("dc-bound")

                # The allow-list page of the datacenter tab takes an IP.
                desktop.click(wid, *nav(1))
                settle(2)
                desktop.click(wid, *ALLOW_ADD["field"])
                type_text(desktop, wid, NEW_ALLOWED_IP)
                desktop.click(wid, *ALLOW_ADD["add"])
                wait_until(lambda: standin("/user/get_white_list", role="shop")["ret_data"]["list"], 20, 1,
                           "the allowed IP at the stand-in")
                settle(2.5)
                shot("allow-list")
                (allowed,) = standin("/user/get_white_list", role="shop")["ret_data"]["list"]
                assert allowed["mark_ip"] == NEW_ALLOWED_IP

                # The pricing tabs: SOCKS5 cards, then the ISP and datacenter regions.
                desktop.click(wid, *PRICING_TAB)
                settle(2)
                shot("pricing-s5")
                desktop.click(wid, *ISP_PRODUCT)
                wait_until(lambda: "/api/get_isp_country" in log(), 30, what="the ISP plans")
                settle(2)
                shot("pricing-isp")
                desktop.click(wid, ISP_PRODUCT[0], ISP_PRODUCT[1] + 56)
                wait_until(lambda: "/api/get_ucloud_country" in log(), 30, what="the DC plans")
                settle(2)
                shot("pricing-dc")

                # The engine's batch link takes the same line (paid already) and reports it to the
                # client, whose system notices then hold the report.
                engine = re.search(r"http://127\.0\.0\.1:(\d+)/api/get_server_status", log()).group(1)
                link = f"http://127.0.0.1:{engine}/ip/numerous_bind?num=1&port={START_PORT + 2}"
                assert "198.51.100.21" in inside("curl", "-sS", "--max-time", "15", link).stdout
                settle(2)
                desktop.click(wid, *BELL)
                settle(1.5)
                desktop.click(wid, *NOTICES_TAB)
                settle(1.5)
                shot("system-notices")
                assert through(START_PORT + 2, "socks") == "198.51.100.7"

                # Still one IP paid for the one line.
                assert standin("/api/socks/get_ip")["ret_data"]["ip_num"] == 99
                assert run.poll() is None, log()
                warnings = [line for line in log().splitlines() if " warning qrc:" in line]
                assert warnings == []
            finally:
                # The run, its stand-in and the client it started form one process group.
                os.killpg(run.pid, signal.SIGTERM)
                try:
                    run.wait(20)
                except subprocess.TimeoutExpired:
                    os.killpg(run.pid, signal.SIGKILL)
                    run.wait()
        # Nothing of the run stays behind.
        assert not demo.exists()
    finally:
        namespace.stop()
