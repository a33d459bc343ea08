"""The hidden Processes page on the real controller, on a virtual desktop: two programs added
the way a drop adds them (a desktop entry with its own icon, and an executable), the program
port's line in the IP field; screenshots in English and Traditional Chinese."""
import os
import subprocess

import pytest

from conftest import BIN_DIR
from gui import ARTEFACTS, Desktop, desktop_programs, image_size

pytestmark = desktop_programs()

TOOL = BIN_DIR / "processes_page"


def programs(home):
    """A desktop entry whose icon is a picture of its own, and an executable script."""
    (home / "bin").mkdir()
    tool = home / "bin" / "backup-tool"
    tool.write_text("#!/bin/sh\nexit 0\n")
    tool.chmod(0o755)
    art = home / "art"
    art.mkdir()
    icon = art / "orange.png"
    subprocess.run(["convert", "-size", "48x48", "xc:orange", str(icon)], check=True, timeout=30)
    entry = home / "Desktop" / "python.desktop"
    entry.parent.mkdir()
    entry.write_text(f"[Desktop Entry]\nType=Application\nName=Python\nExec=/usr/bin/python3 %F\nIcon={icon}\n")
    return [entry.as_uri(), tool.as_uri()]


@pytest.mark.parametrize("language", ["en_US.UTF-8", "zh_TW.UTF-8"])
def test_processes_page_with_two_programs(tmp_path, language):
    with Desktop(tmp_path, language=language) as desktop:
        ARTEFACTS.mkdir(parents=True, exist_ok=True)
        shot = ARTEFACTS / f"processes-{language[:2]}.png"
        if shot.exists():
            shot.unlink()
        result = subprocess.run([str(TOOL), str(shot), *programs(desktop.home)], cwd=desktop.work,
                                env=desktop.env, capture_output=True, text=True, timeout=120)
        assert result.returncode == 0, result.stderr[-3000:]
        assert image_size(shot) == (1408, 870)
        warnings = [line for line in result.stderr.splitlines()
                    if " warning qrc:" in line and "No such file or directory" not in line]
        assert warnings == []
        # The icons were rendered for the list: the desktop entry's own and the fallback.
        images = desktop.home / "Documents" / "ORV_Config" / "program_image"
        assert sorted(p.name for p in images.iterdir()) == ["backup-tool.png", "python3.png"]
        assert image_size(images / "python3.png") == (28, 28)
