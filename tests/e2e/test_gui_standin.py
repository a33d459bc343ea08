"""What a newcomer does first: scripts/run with the shipped service.json starts the local stand-in
of the service and the client against it; signing in as the demo account (through the header's
sign-in dialog) switches the local proxy on, a right click on the demo line and "Connect An Unused
port" bind it, and curl through the bound port, as the run's banner says, reaches the target."""
import json
import os
import re
import signal
import subprocess

from conftest import BIN_DIR, SOURCE_DIR
from gui import LOG_IN, Desktop, Namespace, desktop_programs, fill_sign_in, first_row, right_click, settle, wait_until

pytestmark = desktop_programs("microsocks", "curl")

START_PORT = 31000


def test_the_demo_account_binds_a_line_and_curl_gets_through(tmp_path):
    # A folder of programs of its own, so that the run's demo HOME is this test's.
    bin_dir = tmp_path / "bin"
    bin_dir.mkdir()
    for name in ("Orvanet_S5_Proxy", "Orvanet_S5_Proxy_CP"):
        (bin_dir / name).symlink_to(BIN_DIR / name)
    demo_home = tmp_path / "demo" / "home"
    ini = demo_home / ".config" / "Orvanet" / "Orvanet_S5_Proxy" / "settings.ini"
    ini.parent.mkdir(parents=True)
    ini.write_text("[General]\nFirstRun=false\nFirstRun_s5=false\nFirstRun_isp=false\nFirstRun_dc=false\n")
    config = demo_home / "Documents" / "ORV_Config"
    config.mkdir(parents=True)
    (config / "proxy.json").write_text(json.dumps({"startPort": START_PORT, "portNum": 3}))

    namespace = Namespace()
    try:
        with Desktop(tmp_path / "desktop") as desktop:
            out = open(tmp_path / "run.log", "wb")
            run = subprocess.Popen(
                ["nsenter", "-t", str(namespace.holder.pid), "-n", "--", "bash", str(SOURCE_DIR / "scripts" / "run")],
                env=dict(desktop.env, ORV_RUN_BIN=str(bin_dir), ORV_SERVICE_CONFIG=str(SOURCE_DIR / "service.json")),
                stdout=out, stderr=subprocess.STDOUT, cwd=tmp_path, start_new_session=True)
            try:
                log = lambda: (tmp_path / "run.log").read_text(errors="replace")  # noqa: E731
                wait_until(lambda: "LOCAL STAND-IN" in log(), 60, what="the run's banner")
                banner = log()
                curl = re.search(r"curl --cacert (\S+) --socks5-hostname 127\.0\.0\.1:<port> (\S+)", banner)
                assert curl, banner
                ca_file, target = curl.groups()
                wid = desktop.main_window()
                wait_until(lambda: "Controller::readAreaList" in log(), 60, what="the start-up sequence")
                settle(2)
                desktop.click(wid, *LOG_IN)
                settle()
                desktop.screenshot(wid, "standin-sign-in")
                fill_sign_in(desktop, wid)
                # The sign-in after the passed check switches the proxy on; the engine's first
                # status answer asks for the line list.
                wait_until(lambda: "/api/get_line_list" in log(), 90, what="the line list")
                settle(3)
                desktop.screenshot(wid, "standin-line-list")
                x, y = first_row(desktop)
                right_click(desktop, wid, x, y)
                settle(1)
                desktop.click(wid, x + 60, y + 28)

                def through():
                    got = subprocess.run(["nsenter", "-t", str(namespace.holder.pid), "-n", "--", "curl", "-sS",
                                          "--max-time", "5", "--cacert", ca_file, "--socks5-hostname",
                                          f"127.0.0.1:{START_PORT}", target], capture_output=True, timeout=20)
                    # The engine's ports refuse with a text of their own until a line holds one.
                    return got if got.returncode == 0 and b"errorMsg" not in got.stdout else None
                got = wait_until(through, 60, 1, "curl through the bound port")
                assert got.stdout.strip(), got.stderr
                settle(1.5)
                desktop.screenshot(wid, "standin-bound")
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
    finally:
        namespace.stop()
