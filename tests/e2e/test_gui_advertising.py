"""The real client on a virtual desktop against the fake service that offers the demo's
advertisement pictures: the start-up overlay covers the window until its close button or its
picture is clicked, the side panel turns its pictures, and a click on a picture reaches the
desktop's browser (an xdg-open stub) with the picture's own link and no sign-in token, also while
signed in. Screenshots in both languages at 100 % and 200 %."""
import random
import time

import pytest

from gui import (SIDE_AD, START_AD, START_AD_CLOSE, Desktop, click_until, demo_seed, desktop_programs, no_page_warnings,  # noqa: F401
                 no_update, pixel, settle, sign_in, start, started, wait_until, world)

pytestmark = desktop_programs()

PICTURES = demo_seed(pictures=True)["pictures"]
LINKS = {p["pic_name"]: p["pic_link"] for p in PICTURES}
# A point of the card beside the overlay (the navigation column's background) and one inside
# the start-up picture, in page coordinates.
BESIDE = (60, 760)
IN_START_PICTURE = (START_AD[0] + 60, START_AD[1] + 60)
# The dots under the pictures, centred, half a dot apart and half a dot and 2 above the bottom:
# 15 wide on the start-up overlay, 10 on the side panel; a point of each side picture's background.
IN_SIDE_PICTURE = (SIDE_AD[0] + 150, SIDE_AD[1] + 12)
START_DOTS = [(START_AD[0] + 220 - 18.75 + 7.5 + 22.5 * i, START_AD[1] + 440 - 9.5 - 7.5) for i in range(2)]
SIDE_DOTS = [(SIDE_AD[0] + 90.5 - 12.5 + 5 + 15 * i, SIDE_AD[1] + 96 - 7 - 5) for i in range(2)]


def brightness(colour):
    return sum(int(colour[i:i + 2], 16) for i in (0, 2, 4)) / 3


def saturation(colour):
    channels = [int(colour[i:i + 2], 16) for i in (0, 2, 4)]
    return max(channels) - min(channels)


def colour_at(desktop, wid, name, point):
    shot = desktop.screenshot(wid, name)
    return pixel(shot, point[0] * desktop.scale, point[1] * desktop.scale)


def side_picture(colour):
    """Which side picture a colour of its background belongs to: the blue or the green one."""
    r, g, b = (int(colour[i:i + 2], 16) for i in (0, 2, 4))
    return "side_speed.png" if b > 150 and b > g else "side_support.jpg" if g > 150 and g > b else None


def retried(step, times=3):
    """A step that clicks and waits for what the click shows, tried again when it timed out."""
    for attempt in range(times):
        try:
            return step()
        except TimeoutError:
            if attempt == times - 1:
                raise


def offer_pictures(service):
    no_update(service)
    service.offer_pictures(PICTURES)


def opened_lines(opened):
    return opened.read_text().splitlines() if opened.exists() else []


@pytest.mark.parametrize("scale", [1, 2])
@pytest.mark.parametrize("language", ["en_US.UTF-8", "zh_TW.UTF-8"])
def test_overlay_closes_side_panel_turns_and_opens_its_link(tmp_path, world, scale, language):
    namespace, service, _ = world
    tag = f"{language[:2]}-{scale * 100}"
    offer_pictures(service)
    with Desktop(tmp_path, scale=scale, language=language) as desktop:
        client, wid, opened = start(desktop, namespace, service)
        started(desktop)
        for name in LINKS:
            assert service.records("api", f"/ClientSource/{name}"), name
        # The overlay is up over a darkened window.
        settle(scale)
        shown = colour_at(desktop, wid, f"advertising-{tag}-start", BESIDE)
        assert brightness(shown) < 190, shown
        # Whichever picture is on show, it is drawn undimmed above the layer.
        assert saturation(colour_at(desktop, wid, f"advertising-{tag}-start", IN_START_PICTURE)) > 120
        # On a loaded machine a click can come late, or a frame be drawn late.
        def closed():
            desktop.click(wid, *START_AD_CLOSE)
            return wait_until(lambda: brightness(colour_at(desktop, wid, f"advertising-{tag}-closed", BESIDE)) > 230,
                              3 * scale, 0.3, "the overlay gone")
        retried(closed)
        assert opened_lines(opened) == []
        # The side panel turns: both pictures come round (two turns; a loaded machine draws late).
        # On a loaded machine one look takes seconds; a look that took as long as the two turns
        # would meet the same picture every time, so each waits a random part of a turn first.
        seen = set()

        def look():
            time.sleep(random.uniform(0, 3.5))
            seen.add(side_picture(colour_at(desktop, wid, f"advertising-{tag}-side", IN_SIDE_PICTURE)))
            return {"side_speed.png", "side_support.jpg"} <= seen
        wait_until(look, 60, 0, "the side panel's turn")
        # Signed in, a click on the picked picture opens its own link, without the token.
        sign_in(desktop, wid, service)
        # The answer is handled (the dialog gone) once the account's check-URL history is read.
        wait_until(lambda: "_checkUrls.json" in desktop.client_log(), 30, what="the sign-in handled")
        settle(scale)
        # The pick restarts the turn; a look that comes a turn late (a loaded machine) picks again.
        click_until(desktop, wid, SIDE_DOTS[1], f"advertising-{tag}-picked",
                    lambda shot: side_picture(pixel(shot, IN_SIDE_PICTURE[0] * scale, IN_SIDE_PICTURE[1] * scale))
                    == "side_support.jpg", 30, 0.1)
        # A pick starts the turn afresh; the click right after it meets the picked picture. A
        # click the desktop loses meets another one: each click opens the picture on show.
        side_links = {LINKS["side_speed.png"], LINKS["side_support.jpg"]}
        for _ in range(3):
            opened.unlink(missing_ok=True)
            desktop.click(wid, *SIDE_DOTS[1])
            desktop.click(wid, *IN_SIDE_PICTURE)
            try:
                wait_until(lambda: opened_lines(opened), 10, what="the browser opened")
            except TimeoutError:
                continue
            settle(0.5)
            lines = opened_lines(opened)
            assert len(lines) == 1 and lines[0] in side_links, lines
            if lines[0] == LINKS["side_support.jpg"]:
                break
        assert opened_lines(opened) == [LINKS["side_support.jpg"]]
        assert "fake-token" not in opened.read_text()
        assert client.poll() is None, desktop.client_log()
        assert no_page_warnings(desktop) == []


def test_start_picture_opens_its_link_and_goes(tmp_path, world):
    namespace, service, _ = world
    offer_pictures(service)
    with Desktop(tmp_path) as desktop:
        client, wid, opened = start(desktop, namespace, service)
        started(desktop)
        # The first picture picked (which starts its turn afresh), then clicked.
        desktop.click(wid, *START_DOTS[0])
        settle(0.3)
        desktop.click(wid, *IN_START_PICTURE)
        wait_until(lambda: opened_lines(opened), 10, what="the browser opened")
        assert opened_lines(opened) == [LINKS["ad_welcome.png"]]
        wait_until(lambda: brightness(colour_at(desktop, wid, "advertising-en-100-start-clicked", BESIDE)) > 230, 10, 0.3,
                   "the overlay gone")
        assert client.poll() is None, desktop.client_log()
