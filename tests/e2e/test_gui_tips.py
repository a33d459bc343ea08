"""The message dialog (Tips) of the real client at 100 % and 200 % in both languages: signed in
through the header's dialog against the fake service, the API page's Generate and Copy put the
link on the desktop's clipboard and Copy says "Copy Success." in the dialog, which OK closes."""
import subprocess
import time

import pytest

from gui import (GENERATE, TIPS_OK, Desktop, click_until, clipboard, desktop_programs, image_size, in_area, nav,
                 no_update, settle, sign_in_handled, start, started, tab, wait_until, world)  # noqa: F401 (the fixture)

pytestmark = desktop_programs()

# The API page's Copy, in the list area (row 4, right of the link).
COPY = (20 + 708 + 16 + 60, 16 + 3 * 46 + 18)


def brightness(path, x, y):
    """The lightness (0 to 1) of one pixel of a screenshot."""
    out = subprocess.run(["convert", str(path), "-colorspace", "Gray", "-format", f"%[fx:p{{{x},{y}}}]", "info:"],
                         capture_output=True, text=True, check=True, timeout=30).stdout
    return float(out)


def shot_until(desktop, wid, name, drawn, timeout=30.0):
    """Screenshots until one shows what drawn(path) looks for."""
    end = time.monotonic() + timeout
    while True:
        settle(0.5)
        shot = desktop.screenshot(wid, name)
        if drawn(shot):
            return shot
        assert time.monotonic() < end, f"{name} never drawn"


@pytest.mark.parametrize("scale", [1, 2])
@pytest.mark.parametrize("language", ["en_US.UTF-8", "zh_TW.UTF-8"])
def test_copy_success_tips(tmp_path, world, scale, language):
    namespace, service, _ = world
    tag = f"{language[:2]}-{scale * 100}"
    no_update(service)
    with Desktop(tmp_path, scale=scale, language=language) as desktop:
        client, wid, _ = start(desktop, namespace, service)
        started(desktop)
        sign_in_handled(desktop, wid, service)
        desktop.click(wid, *tab("socks5"))
        settle(scale)
        desktop.click(wid, *nav(3))
        settle(scale)
        desktop.click(wid, *in_area(*GENERATE))
        link = wait_until(lambda: clipboard(desktop), 10, what="the generated link on the clipboard")
        assert "/ip/numerous_bind?" in link, link
        # The dialog dims the window around its card; a loaded machine draws it late.
        dim = (1000 * scale, 300 * scale)
        # With the engine running (the passed check and the sign-in switch it on) Generate says so
        # in the dialog, which must close before Copy can be clicked; stopped, it only raises the
        # transient tip, which fades.
        settle(3.5)
        generated = desktop.screenshot(wid, f"tips-{tag}-generated")
        if brightness(generated, *dim) < 0.8:
            click_until(desktop, wid, TIPS_OK, f"tips-{tag}-generated-closed",
                        lambda shot: brightness(shot, *dim) > 0.9)
        desktop.click(wid, *in_area(*COPY))
        shot = shot_until(desktop, wid, f"tips-{tag}-copy-success", lambda shot: brightness(shot, *dim) < 0.8)
        assert image_size(shot) == (1408 * scale, 870 * scale)
        assert clipboard(desktop) == link
        click_until(desktop, wid, TIPS_OK, f"tips-{tag}-closed", lambda shot: brightness(shot, *dim) > 0.9)
        assert client.poll() is None, desktop.client_log()
