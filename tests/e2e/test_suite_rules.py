"""The suite's own rules: a skip for a missing program fails where every test must run, and the
totals of scripts/test are counted case by case from the tests' results."""
import os
import subprocess
import sys
import xml.etree.ElementTree as ET

import pytest

from conftest import SOURCE_DIR

MODULE = '''
import pytest
from strict_skips import machine_cannot, need_programs

@need_programs("orv-no-such-program")
def test_needs_a_missing_program():
    pass

def test_cannot_here():
    machine_cannot("do this without root")

def test_plain():
    pass
'''

CONFTEST = "import sys\nsys.path.insert(0, %r)\nfrom strict_skips import pytest_runtest_makereport  # noqa\n"


def run_module(tmp_path, **env):
    (tmp_path / "conftest.py").write_text(CONFTEST % str(SOURCE_DIR / "tests"))
    (tmp_path / "test_module.py").write_text(MODULE)
    full = {k: v for k, v in os.environ.items() if k not in ("CI", "ORV_NO_SKIPS", "ORV_ALLOW_SKIPS")}
    full.update(env)
    done = subprocess.run([sys.executable, "-m", "pytest", "-q", "-p", "no:cacheprovider", "-rs",
                           f"--junitxml={tmp_path / 'out.xml'}", str(tmp_path / "test_module.py")],
                          capture_output=True, text=True, env=full, cwd=tmp_path, timeout=120)
    outcomes = {}
    for case in ET.parse(tmp_path / "out.xml").getroot().iter("testcase"):
        tags = {c.tag for c in case}
        outcomes[case.get("name")] = "failed" if tags & {"failure", "error"} else "skipped" if "skipped" in tags \
            else "passed"
    return done, outcomes


@pytest.mark.parametrize("env, missing", [
    ({}, "skipped"),
    ({"CI": "true"}, "failed"),
    ({"ORV_NO_SKIPS": "1"}, "failed"),
    ({"CI": "true", "ORV_ALLOW_SKIPS": "1"}, "skipped"),
])
def test_a_skip_for_a_missing_program_fails_where_every_test_must_run(tmp_path, env, missing):
    done, outcomes = run_module(tmp_path, **env)
    assert outcomes == {"test_needs_a_missing_program": missing, "test_cannot_here": "skipped",
                        "test_plain": "passed"}, done.stdout
    if missing == "failed":
        assert "missing programs: orv-no-such-program" in done.stdout
        assert done.returncode == 1


def junit(path, *cases):
    body = "".join(f'<testcase name="{name}" {attributes}>{inner}</testcase>' for name, attributes, inner in cases)
    path.write_text(f'<testsuites><testsuite>{body}</testsuite></testsuites>')
    return path


def totals(tmp_path, *steps, **env):
    full = {k: v for k, v in os.environ.items() if k not in ("CI", "ORV_NO_SKIPS", "ORV_ALLOW_SKIPS")}
    full.update(env)
    done = subprocess.run([str(SOURCE_DIR / "scripts" / "test-totals"), str(tmp_path / "ctest.xml"),
                           str(tmp_path / "results"), *steps], capture_output=True, text=True, timeout=60, env=full)
    return done.returncode, done.stdout.splitlines()


def test_totals_count_cases_and_name_the_skipped(tmp_path):
    results = tmp_path / "results"
    results.mkdir()
    # ctest: a pytest module that "passed" with skips inside, a GoogleTest case, a Qt program that
    # crashed after its cases passed, one that skipped a case, a test skipped by its skip expression
    # and one that could not start.
    junit(tmp_path / "ctest.xml", ("e2e.gui", 'status="run"', ""), ("unit.Parse", 'status="run"', ""),
          ("client.Crash", 'status="fail"', '<failure message="SEGFAULT"/>'), ("client.Skip", 'status="run"', ""),
          ("unit.Skip", 'status="notrun"', '<skipped message="SKIP_REGULAR_EXPRESSION_MATCHED"/>'),
          ("unit.Gone", 'status="notrun"', '<skipped message="Unable to find executable"/>'))
    junit(results / "e2e.gui.xml", ("test_a", "", ""), ("test_b", "", '<skipped message="this machine cannot: x"/>'),
          ("test_c", "", '<skipped message="missing programs: y"/>'))
    junit(results / "client.Crash.xml", ("initTestCase", 'result="pass"', ""), ("works", 'result="pass"', ""))
    junit(results / "client.Skip.xml", ("works", 'result="pass"', ""), ("bad", 'result="fail"', ""),
          ("tool", "", '<!-- message="missing programs: z" type="skip" -->'),
          ("other_run", "", '<!-- message="belongs to the run with a tray" type="skip" -->'))

    code, lines = totals(tmp_path)
    assert lines[-1] == "totals: 5 passed, 3 failed, 5 skipped (skipped: e2e.gui::test_b, e2e.gui::test_c, " \
        "client.Skip::tool, client.Skip::other_run, unit.Skip)"
    assert lines[-2] == "failed: client.Crash, client.Skip::bad, unit.Gone" and code == 1
    # Where every test must run, a skip for a missing program fails (pytest's own hook has failed the
    # other pytest skips there already).
    code, lines = totals(tmp_path, CI="true")
    assert lines[-1] == "totals: 5 passed, 5 failed, 3 skipped (skipped: e2e.gui::test_b, client.Skip::other_run, " \
        "unit.Skip)"
    assert "client.Skip::tool (skipped: missing programs: z" in lines[-2]

    junit(tmp_path / "ctest.xml", ("unit.Parse", 'status="run"', ""))
    assert totals(tmp_path, "fuzz=passed") == (0, ["totals: 2 passed, 0 failed, 0 skipped"])
    code, lines = totals(tmp_path, "fuzz=failed")
    assert code == 1 and lines[-1] == "totals: 1 passed, 1 failed, 0 skipped"


def reserved_ports(text):
    ports = set()
    for part in filter(None, text.strip().split(",")):
        low, _, high = part.partition("-")
        ports.update(range(int(low), int(high or low) + 1))
    return ports


def test_outgoing_connections_leave_the_engines_ranges_alone():
    """Every range a test's engine listens on, where it lies among the kernel's ephemeral ports,
    is kept from outgoing connections in the test's network and in a journey's own: a connection
    that took a port of the range kept the engine from listening there."""
    from client_engine import range_start
    from gui import Namespace
    from gui_world import START_PORT
    from test_gui_engine_pages import RANGE_NUM, RANGE_START
    low, high = map(int, open("/proc/sys/net/ipv4/ip_local_port_range").read().split())
    hashed_top = max(range_start(f"t{i}") for i in range(5000)) + 100
    listened = set(range(20000, hashed_top)) | set(range(START_PORT, START_PORT + 100))
    listened |= set(range(RANGE_START, RANGE_START + RANGE_NUM)) | {RANGE_START + 5000}
    ephemeral = {port for port in listened if low <= port <= high}
    namespace = Namespace()
    try:
        inside = namespace.run(lambda: open("/proc/sys/net/ipv4/ip_local_reserved_ports").read())
    finally:
        namespace.stop()
    for where, text in (("own network", open("/proc/sys/net/ipv4/ip_local_reserved_ports").read()),
                        ("journey's network", inside)):
        missing = sorted(ephemeral - reserved_ports(text))
        assert not missing, f"{where}: engine ports open to outgoing connections: {missing[:5]}…"
