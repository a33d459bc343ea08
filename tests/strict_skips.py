"""Skips that CI and scripts/test do not take as passes.

A test that skips because a program or package is missing proves nothing, yet ctest counts its file
as passed. With CI=true or ORV_NO_SKIPS=1 (scripts/test sets it) every skip is turned into a failure
that keeps the skip's reason, so the missing tool is named; ORV_ALLOW_SKIPS=1 lets skips stand
again, for a run by hand on a machine that lacks a tool. The only skips kept are those raised
through machine_cannot(): what a machine set up by scripts/install-deps still cannot have (README,
"Skipped tests")."""
import os
import shutil

import pytest

MACHINE_LIMIT = "this machine cannot: "

# The Debian package of each program the tests call, for the reason a missing one gives.
PACKAGES = {
    "Xvfb": "xvfb", "xdotool": "xdotool", "xcompmgr": "xcompmgr", "import": "imagemagick",
    "convert": "imagemagick", "compare": "imagemagick", "identify": "imagemagick",
    "dbus-daemon": "dbus", "unshare": "util-linux", "nsenter": "util-linux", "xprop": "x11-utils",
    "xclip": "xclip", "microsocks": "microsocks", "danted": "dante-server", "curl": "curl",
    "ss": "iproute2", "ip": "iproute2", "nc": "netcat-openbsd",
}


def strict() -> bool:
    if os.environ.get("ORV_ALLOW_SKIPS") == "1":
        return False
    return os.environ.get("CI") == "true" or os.environ.get("ORV_NO_SKIPS") == "1"


def missing_programs(*programs: str) -> list[str]:
    """The programs not on PATH, each with the package that brings it."""
    return [f"{p} ({PACKAGES.get(p, 'see scripts/install-deps')})" for p in programs if not shutil.which(p)]


def need_programs(*programs: str):
    """A mark that skips (or, strict, fails) the tests that call programs one of which is missing."""
    missing = missing_programs(*programs)
    return pytest.mark.skipif(bool(missing), reason="missing programs: " + ", ".join(missing))


def machine_cannot(reason: str):
    """Skips for something that no setup of this machine gives, such as root rights; stays a skip
    in every mode, and the totals of scripts/test name it."""
    pytest.skip(MACHINE_LIMIT + reason)


def _reason(report) -> str:
    longrepr = report.longrepr
    text = longrepr[2] if isinstance(longrepr, tuple) and len(longrepr) == 3 else str(longrepr)
    return text.removeprefix("Skipped: ")


@pytest.hookimpl(hookwrapper=True)
def pytest_runtest_makereport(item, call):
    outcome = yield
    report = outcome.get_result()
    if not report.skipped or hasattr(report, "wasxfail") or not strict():
        return
    reason = _reason(report)
    if reason.startswith(MACHINE_LIMIT):
        return
    report.outcome = "failed"
    report.longrepr = (f"skipped where every test must run: {reason}\n"
                       "(scripts/install-deps installs what the tests need; ORV_ALLOW_SKIPS=1 lets skips stand)")
