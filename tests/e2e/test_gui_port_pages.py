"""The real client's settings, API and allow-list pages on a virtual desktop, in English and in
Traditional Chinese: screenshots of each, and the guards a signed-out user with a stopped engine
meets (the tips they raise are drawn in the screenshots)."""
import pytest

from gui import Desktop, desktop_programs, image_size, in_area, nav, settle, tab

pytestmark = desktop_programs()


def toast_shots(desktop, wid, name):
    """Drawing lags behind: a few shots over the toast's 3 s, one of which shows it."""
    shots = []
    for shot in range(3):
        settle(0.5)
        shots.append(desktop.screenshot(wid, f"{name}-{shot}"))
    settle(1.8)
    return shots


@pytest.mark.parametrize("language", ["en_US.UTF-8", "zh_TW.UTF-8"])
def test_pages_in_both_languages(tmp_path, language):
    tag = language[:2]
    with Desktop(tmp_path, language=language) as desktop:
        desktop.skip_first_run()
        client = desktop.start_client()
        wid = desktop.main_window()
        settle(4)
        shots = []

        desktop.click(wid, *tab("settings"))
        settle()
        shots.append(desktop.screenshot(wid, f"pages-{tag}-settings"))
        # The engine is not running: "Used" only raises the tip.
        desktop.click(wid, *in_area(779, 38))
        shots += toast_shots(desktop, wid, f"pages-{tag}-settings-engine-stopped")

        desktop.click(wid, *tab("socks5"))
        settle()
        desktop.click(wid, *nav(3))
        settle()
        shots.append(desktop.screenshot(wid, f"pages-{tag}-api"))
        # Signed out, Generate asks to sign in first.
        desktop.click(wid, *in_area(552, 126))
        shots += toast_shots(desktop, wid, f"pages-{tag}-api-signed-out")
        desktop.click(wid, *in_area(16 + 120 + 24 + 70, 226 + 12 + 16 + 18))
        settle()
        shots.append(desktop.screenshot(wid, f"pages-{tag}-api-document"))

        desktop.click(wid, *tab("isp"))
        settle()
        desktop.click(wid, *nav(2))
        settle()
        shots.append(desktop.screenshot(wid, f"pages-{tag}-allowlist-isp"))
        desktop.click(wid, *tab("dc"))
        settle()
        desktop.click(wid, *nav(1))
        settle()
        shots.append(desktop.screenshot(wid, f"pages-{tag}-allowlist-dc"))

        assert all(image_size(shot) == (1408, 870) for shot in shots)
        assert client.poll() is None, desktop.client_log()
        # No page warns; a dialog page that its feature has not brought yet is only missing.
        warnings = [line for line in desktop.client_log().splitlines()
                    if " warning qrc:" in line and "No such file or directory" not in line]
        assert warnings == []
