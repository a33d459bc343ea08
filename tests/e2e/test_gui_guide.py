"""The first-run guide of the real client walked through to its end on a virtual desktop, in both
languages: every step of the SOCKS5 guide, then the ISP and datacenter guides that their tabs
open, each framing its control (screenshots of every step), and "GuideDone" after the third."""
import pytest

from gui import (Desktop, guide_buttons, guide_steps, desktop_programs, no_update, press, settle, start, tab,
                 wait_until, world)  # noqa: F401 (the fixture)

pytestmark = desktop_programs()

# Each guide's steps: the control it frames, the call-out's size, its arrow and the frame's gap.
GUIDES = {
    "s5": [("topSwitchRect", 420, 157, "up", 6), ("s5walletRect", 420, 157, "up", 14),
           ("selectLangRect", 398, 157, "up", 14), ("notifyRect", 398, 157, "up", 14),
           ("loginRect", 372, 157, "up", 14), ("searchRect", 398, 157, "up", 14),
           ("bottomRect", 626, 203, "down", 14), ("leftOperRect", 520, 182, "left", 14),
           ("updateRect", 308, 112, "left", 4)],
    "isp": [("ispOperRect", 552, 140, "up", 14), ("allowIpRect", 460, 132, "up", 14),
            ("ispListBtnRect", 318, 140, "left", 14)],
    "dc": [("allowIpRect", 460, 132, "up", 14)],
}


@pytest.mark.parametrize("language", ["en_US.UTF-8", "zh_TW.UTF-8"])
def test_every_guide_step_frames_its_control(tmp_path, world, language):
    namespace, service, _ = world
    tag = language[:2]
    no_update(service)
    with Desktop(tmp_path, language=language) as desktop:
        client, wid, _ = start(desktop, namespace, service, first_run=True)
        missing = set()  # the steps whose control was not found: they frame the top left corner
        for guide, switch in (("s5", None), ("isp", "isp"), ("dc", "dc")):
            seen = len(guide_steps(desktop.client_log()))
            if switch:
                desktop.click(wid, *tab(switch))
            steps = GUIDES[guide]
            made = wait_until(lambda: (lambda g: g if len(g) >= seen + len(steps) else None)(
                guide_steps(desktop.client_log())), 60, what=f"the {guide} guide")[seen:seen + len(steps)]
            assert [name for name, *_ in made] == [name for name, *_ in steps]
            for index, ((name, *target), (_, cw, ch, arrow, gap)) in enumerate(zip(made, steps)):
                if not (target[2] > 0 and target[3] > 0):
                    missing.add(name)
                # Software drawing on a loaded machine lags behind the step.
                settle(2)
                desktop.screenshot(wid, f"guide-{tag}-{guide}-{index + 1}-{name}")
                desktop.click(wid, *guide_buttons(target, (cw, ch), arrow, gap)[1])
            wait_until(lambda: f"guide finished: {guide}" in desktop.client_log(), 20, what=f"the end of {guide}")
            # Signed out: the sign-in dialog follows each guide (after the SOCKS5 guide, the
            # start-up checks it stood in for and their two waits come first); Escape closes it.
            settle(2.5 + (4.5 if guide == "s5" else 0))
            press(desktop, wid, "Escape")
            settle()
        assert missing == set(), f"guide steps without their control: {sorted(missing)}"
        ini = (desktop.home / ".config" / "Orvanet" / "Orvanet_S5_Proxy" / "settings.ini").read_text()
        assert "GuideDone" in ini, ini
        assert client.poll() is None, desktop.client_log()
