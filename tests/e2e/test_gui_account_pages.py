"""The real client on a virtual desktop against the fake service, both in one network namespace
of loopback only: signing in and out through the header, the account popup and the sign-in
dialog; the update offered at start, verified and handed to the desktop's installer (an
xdg-open stub), or refused when tampered with; screenshots of the account, message, update,
feedback and first-run guide pages in both languages."""
import base64
import hashlib
import json
from pathlib import Path

import pytest

from fakes.web import Reply
from gui import (BELL, CARD, LOG_IN, Desktop, desktop_programs, guide_buttons, guide_steps,  # noqa: F401
                 no_page_warnings, no_update, press, settle, sign_in, start, started, type_text, wait_until, world)

pytestmark = desktop_programs()

ACCOUNT = (CARD + 1188 + 28, CARD + 15 + 18)
# The account popup (300 wide, its right edge at the picture's right, 10 under it): "Log Out".
LOG_OUT = (CARD + 944 + 229, CARD + 59 + 306)
# The update dialog's card (480 x 380, centred): "Update".
UPDATE_BUTTON = (CARD + 459 + 168, CARD + 240 + 338)
FEEDBACK_LINK = (CARD + 40 + 50, CARD + 513 + 96 + 50 + 2 * 30 + 15)


@pytest.mark.parametrize("language", ["en_US.UTF-8", "zh_TW.UTF-8"])
def test_sign_in_and_out_through_the_header(tmp_path, world, language):
    namespace, service, _ = world
    tag = language[:2]
    no_update(service)
    with Desktop(tmp_path, language=language) as desktop:
        client, wid, _ = start(desktop, namespace, service)
        started(desktop)
        desktop.click(wid, *LOG_IN)
        settle()
        desktop.screenshot(wid, f"pages-{tag}-login-empty")
        type_text(desktop, wid, "demo")
        press(desktop, wid, "Tab")
        type_text(desktop, wid, "demo-pass")
        press(desktop, wid, "Return")
        login = service.wait_for("api", "/api/socks/login")[-1]
        assert login.field("username") == "demo"
        settle(1.5)
        desktop.screenshot(wid, f"pages-{tag}-signed-in")
        desktop.click(wid, *ACCOUNT)
        settle(1.5)
        desktop.screenshot(wid, f"pages-{tag}-account-popup")
        desktop.click(wid, *LOG_OUT)
        service.wait_for("api", "/api/socks/logout")
        settle(1.5)
        # Signed out: the dialog again, holding the account that was signed in.
        desktop.screenshot(wid, f"pages-{tag}-login-prefilled")
        press(desktop, wid, "Return")
        assert len(service.wait_for("api", "/api/socks/login", count=2)) == 2
        assert client.poll() is None, desktop.client_log()
        assert no_page_warnings(desktop) == []


def signature_file(key, version, payload):
    statement = f"version={version} sha256={hashlib.sha256(payload).hexdigest()}".encode()
    return statement + b"\n" + base64.b64encode(key.sign(statement)) + b"\n"


def offer_update(service, key, tampered=False, hold_at=0):
    """The update on offer; with hold_at its download stops after that many bytes until the
    service's release."""
    package = b"a package for the desktop's installer\n" * 300
    served = package[:-1] + b"?" if tampered else package
    service.set_default("api", "/api/client/socks_qt_check_update", Reply(200, json.dumps({
        "code": 1, "msg": "success",
        "ret_data": {"force_update": "false", "desc": "Faster binding.\n<b>Fewer</b> clicks.", "version": "999",
                     "show_version": "9.9.9", "download_path": "",
                     "down_url": service.url("resource", "/download/orv.deb")}}),
        {"Content-Type": "application/json"}))
    service.set_default("resource", "/download/orv.deb",
                        Reply(200, served, {"Content-Type": "application/octet-stream"}, hold_at=hold_at))
    service.set_default("resource", "/download/orv.deb.sig",
                        Reply(200, signature_file(key, 999, package), {"Content-Type": "text/plain"}))
    return package


@pytest.mark.parametrize("language", ["en_US.UTF-8", "zh_TW.UTF-8"])
@pytest.mark.parametrize("tampered", [False, True])
def test_update_offered_verified_and_handed_over(tmp_path, world, tampered, language):
    namespace, service, key = world
    # The signed package's download stops at a third until released, so its progress shows.
    package = offer_update(service, key, tampered, hold_at=0 if tampered else 3800)
    name = ("tampered" if tampered else "signed") + ("" if language.startswith("en") else "-zh")
    with Desktop(tmp_path, language=language) as desktop:
        client, wid, opened = start(desktop, namespace, service)
        started(desktop)
        desktop.screenshot(wid, f"update-{name}-offer")
        desktop.click(wid, *UPDATE_BUTTON)
        if not tampered:
            service.wait_for("resource", "/download/orv.deb")
            settle(2)
            desktop.screenshot(wid, f"update-{name}-progress")
            # Nothing is handed over while the package is incomplete.
            assert not opened.exists() and client.poll() is None, desktop.client_log()
            service.release()
        service.wait_for("resource", "/download/orv.deb.sig")
        if tampered:
            wait_until(lambda: "does not verify" in desktop.client_log(), 20, what="the package's refusal")
            settle(2)
            desktop.screenshot(wid, f"update-{name}-refused")
            assert not opened.exists()
            assert client.poll() is None, desktop.client_log()
            # "Cancel" leaves the dialog; the client stays.
            desktop.click(wid, CARD + 459 + 240, UPDATE_BUTTON[1])
            settle()
            desktop.screenshot(wid, f"update-{name}-cancelled")
            assert client.poll() is None
        else:
            # Handed to the installer, the client ends.
            assert client.wait(30) == 0, desktop.client_log()
            handed = opened.read_text().split()
            assert len(handed) == 1 and handed[0].endswith("/ORV_S5_Proxy_temp.deb"), handed
            assert Path(handed[0]).read_bytes() == package


@pytest.mark.parametrize("language", ["en_US.UTF-8", "zh_TW.UTF-8"])
def test_screenshots_of_the_pages(tmp_path, world, language):
    namespace, service, key = world
    tag = language[:2]
    no_update(service)
    service.set_default("api", "/api/suggestionType", Reply(200, json.dumps({
        "code": 0, "msg": "success", "ret_data": [{"id": 1, "suggestion_type": "使用問題", "suggestion_eng": "Usage"},
                                                   {"id": 2, "suggestion_type": "建議", "suggestion_eng": "Idea"}]}),
        {"Content-Type": "application/json"}))
    with Desktop(tmp_path, language=language) as desktop:
        # The first run shows the guide at once: its first step, then the second, which points at
        # the SOCKS5 bar's balance ("s5walletRect"), then skipped.
        client, wid, _ = start(desktop, namespace, service, first_run=True)
        wait_until(lambda: "guide step updateRect" in desktop.client_log(), 60, what="the guide")
        settle(1.5)
        desktop.screenshot(wid, f"pages-{tag}-guide-step-1")
        # Under the plan tabs: the call-out's "Next step", 16 from its right and 14 from its bottom.
        tabs_centre = CARD + 257 + 525 / 2
        desktop.click(wid, tabs_centre + 210 - 16 - 42, CARD + 14 + 51 + 6 + 10 + 157 - 14 - 15)
        settle()
        desktop.screenshot(wid, f"pages-{tag}-guide-step-2")
        # The balance of the SOCKS5 bar; Skip ends the guide.
        wallet = next(rest for name, *rest in guide_steps(desktop.client_log()) if name == "s5walletRect")
        desktop.click(wid, *guide_buttons(wallet, (420, 157), "up", 14)[0])
        # Skipped while signed out: the sign-in dialog two seconds later.
        started(desktop)
        settle(2.5)
        desktop.screenshot(wid, f"pages-{tag}-guide-done-login")
        press(desktop, wid, "Escape")
        settle()
        # The engine's own reports fill the system notices (the engine journeys show them); a
        # report from any other program is refused.
        desktop.click(wid, *BELL)
        settle()
        desktop.screenshot(wid, f"pages-{tag}-bulletin-board")
        desktop.click(wid, CARD + 249 + 24 + 150 + 8 + 90, CARD + 130 + 64 + 17)
        settle()
        desktop.click(wid, CARD + 249 + 24 + 146, CARD + 130 + 112 + 24)
        settle()
        desktop.screenshot(wid, f"pages-{tag}-system-notice")
        desktop.click(wid, CARD + 249 + 900 - 34, CARD + 130 + 33)
        settle()
        desktop.click(wid, *FEEDBACK_LINK)
        settle(1.5)
        desktop.screenshot(wid, f"pages-{tag}-feedback")
        desktop.click(wid, CARD + 699 + 82, CARD + 55 + 750 - 72 + 20)
        settle()
        # The update link: the user's check, answered "no new version", shows the current-version text.
        desktop.click(wid, CARD + 40 + 30, CARD + 513 + 96 + 50 + 3 * 30 + 15)
        service.wait_for("api", "/api/client/socks_qt_check_update")
        settle(1.5)
        desktop.screenshot(wid, f"pages-{tag}-update-current")
        assert client.poll() is None, desktop.client_log()
        assert no_page_warnings(desktop) == []
        ini = (desktop.home / ".config" / "Orvanet" / "Orvanet_S5_Proxy" / "settings.ini").read_text()
        assert "FirstRun_s5=false" in ini and "FirstRun=false" in ini
