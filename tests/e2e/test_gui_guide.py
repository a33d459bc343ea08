"""The first-run guide of the real client walked through to its end on a virtual desktop, in both
languages: every step of the SOCKS5 guide, then the ISP and datacenter guides that their tabs
open, each framing its control (screenshots of every step), and "GuideDone" after the third."""
import re

import pytest

from gui import Desktop, have_tools, wait_until
from test_gui_account_pages import no_update, press, settle, start, world  # noqa: F401
from test_gui_port_pages import tab

pytestmark = pytest.mark.skipif(not have_tools(), reason="the virtual desktop's tools are missing")

# Each guide's steps: the control it frames, the call-out's size, its arrow and the frame's gap.
GUIDES = {
    "s5": [("topSwitchRect", 420, 157, "up", 6), ("s5walletRect", 420, 157, "up", 14),
           ("selectLangRect", 398, 157, "up", 14), ("notifyRect", 398, 157, "up", 14),
           ("loginRect", 372, 157, "up", 14), ("searchRect", 398, 157, "up", 14),
           ("bottomRect", 626, 203, "down", 14), ("leftOperRect", 520, 182, "left", 14),
           ("updateRect", 308, 112, "left", 14)],
    "isp": [("ispOperRect", 552, 140, "up", 14), ("allowIpRect", 460, 132, "up", 14),
            ("ispListBtnRect", 318, 140, "left", 14)],
    "dc": [("allowIpRect", 460, 132, "up", 14)],
}
# Controls that pages still to come bring; until then their steps frame the top left corner.
LATER = {"s5walletRect", "searchRect", "ispOperRect", "allowIpRect"}
STEP = re.compile(r"guide step (\w+) (-?[\d.]+) (-?[\d.]+) (-?[\d.]+) (-?[\d.]+)")
WIDTH, HEIGHT, EDGE = 1408, 870, 10


def geometries(log):
    """The guide's steps as the client logged them when it made each guide: [(name, x, y, w, h)]."""
    return [(m.group(1), *map(float, m.groups()[1:])) for m in STEP.finditer(log)]


def next_button(target, size, arrow, gap):
    """The centre of a call-out's "Next step", placed as the step places it."""
    x, y, w, h = target
    cw, ch = size
    fx, fy, fw, fh = x - gap, y - gap, w + 2 * gap, h + 2 * gap

    def inside(position, extent, room):
        return max(EDGE, min(room - EDGE - extent, position))
    left = inside(fx + fw + 10 if arrow == "left" else fx - 10 - cw if arrow == "right" else x + w / 2 - cw / 2,
                  cw, WIDTH)
    top = inside(fy + fh + 10 if arrow == "up" else fy - 10 - ch if arrow == "down" else y + h / 2 - ch / 2,
                 ch, HEIGHT)
    # The arrow takes its room from the call-out's body on its side.
    right = left + cw - (16 if arrow == "right" else 0)
    bottom = top + ch - (16 if arrow == "down" else 0)
    return right - 16 - 42, bottom - 14 - 15


@pytest.mark.parametrize("language", ["en_US.UTF-8", "zh_TW.UTF-8"])
def test_every_guide_step_frames_its_control(tmp_path, world, language):
    namespace, service, _ = world
    tag = language[:2]
    no_update(service)
    with Desktop(tmp_path, language=language) as desktop:
        client, wid, _ = start(desktop, namespace, service, first_run=True)
        missing = set()
        for guide, switch in (("s5", None), ("isp", "isp"), ("dc", "dc")):
            seen = len(geometries(desktop.client_log()))
            if switch:
                desktop.click(wid, *tab(switch))
            steps = GUIDES[guide]
            made = wait_until(lambda: (lambda g: g if len(g) >= seen + len(steps) else None)(
                geometries(desktop.client_log())), 60, what=f"the {guide} guide")[seen:seen + len(steps)]
            assert [name for name, *_ in made] == [name for name, *_ in steps]
            for index, ((name, *target), (_, cw, ch, arrow, gap)) in enumerate(zip(made, steps)):
                if not (target[2] > 0 and target[3] > 0):
                    missing.add(name)
                # Software drawing on a loaded machine lags behind the step.
                settle(2)
                desktop.screenshot(wid, f"guide-{tag}-{guide}-{index + 1}-{name}")
                desktop.click(wid, *next_button(target, (cw, ch), arrow, gap))
            wait_until(lambda: f"guide finished: {guide}" in desktop.client_log(), 20, what=f"the end of {guide}")
            # Signed out: the sign-in dialog follows each guide; Escape closes it.
            settle(2.5)
            press(desktop, wid, "Escape")
            settle()
        # Every control of the pages built so far is framed.
        assert missing <= LATER, missing
        print("guide steps without their control yet:", sorted(missing))
        ini = (desktop.home / ".config" / "Orvanet" / "Orvanet_S5_Proxy" / "settings.ini").read_text()
        assert "GuideDone" in ini, ini
        assert client.poll() is None, desktop.client_log()
