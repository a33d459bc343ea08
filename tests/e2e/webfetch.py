"""Runs orv_webfetch, the test driver of the engine's web client and token makers."""
import json
import os
import subprocess
import time
from dataclasses import dataclass

from conftest import BIN_DIR

TOOL = BIN_DIR / "orv_webfetch"


@dataclass
class Run:
    result: dict
    printed: list[str]  # what the client printed on standard output before the result
    seconds: float


def webfetch(*args: str, timeout: float = 120) -> Run:
    start = time.monotonic()
    done = subprocess.run([str(TOOL), *args], capture_output=True, timeout=timeout, env=dict(os.environ))
    seconds = time.monotonic() - start
    assert done.returncode == 0, done.stderr.decode(errors="replace")
    lines = done.stdout.decode().splitlines()
    assert lines and lines[-1].startswith("RESULT "), done.stdout
    return Run(json.loads(lines[-1][len("RESULT "):]), lines[:-1], seconds)
