"""Shared fixtures for the end-to-end tests: the built programs, a loopback address of each
test's own, a private HOME, a service settings file and an engine launcher."""
import hashlib
import json
import os
import random
import socket
import subprocess
import sys
import threading
import time
from pathlib import Path

import pytest

SOURCE_DIR = Path(os.environ.get("ORV_SOURCE_DIR", Path(__file__).resolve().parents[2]))
BIN_DIR = Path(os.environ.get("ORV_BIN_DIR", SOURCE_DIR / "build" / "test" / "bin"))
ENGINE = BIN_DIR / "Orvanet_S5_Proxy_CP"

sys.path.insert(0, str(SOURCE_DIR / "tests"))  # makes tests/fakes importable as "fakes"

from strict_skips import pytest_runtest_makereport  # noqa: E402,F401  (a hook: skips that fail)


def loopback_for(name: str) -> str:
    """A 127.x.y.z address derived from a test's name (and the checkout, so two checkouts testing
    at once do not meet either), so parallel tests do not share ports."""
    h = hashlib.sha1(f"{SOURCE_DIR}|{name}".encode()).digest()
    return f"127.{1 + h[0] % 250}.{h[1]}.{1 + h[2] % 250}"


_picked: set[int] = set()


def free_port(host: str, kind=socket.SOCK_STREAM) -> int:
    """A port that is free on host now, taken below the kernel's range of ephemeral ports, so an
    outgoing connection of a test running beside this one cannot take it before it is used."""
    rng = random.Random(os.getpid() ^ time.monotonic_ns())
    for _ in range(1000):
        port = rng.randrange(20000, 32000)
        if port in _picked:
            continue
        with socket.socket(socket.AF_INET, kind) as s:
            try:
                s.bind((host, port))
            except OSError:
                continue
        _picked.add(port)
        return port
    raise RuntimeError("no free port found")


def wait_for_port(host: str, port: int, timeout: float = 20.0) -> None:
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        try:
            with socket.create_connection((host, port), timeout=0.5):
                return
        except OSError:
            time.sleep(0.05)
    raise TimeoutError(f"nothing listens on {host}:{port}")


@pytest.fixture
def ip(request) -> str:
    return loopback_for(request.node.nodeid)


@pytest.fixture
def home(tmp_path) -> Path:
    h = tmp_path / "home"
    (h / "Documents").mkdir(parents=True)
    return h


CLOSED = "127.0.0.1:1"  # nothing listens on port 1


def write_service_config(path: Path, **overrides) -> Path:
    base = json.loads((SOURCE_DIR / "service.json").read_text())
    # The engine asks the web interface for its regions at start and the check tests the network:
    # unless a test says otherwise these go to a closed loopback port, never off the machine.
    base.update(api_host=CLOSED, resource_host=CLOSED, network_test=CLOSED, check_url=f"http://{CLOSED}/")
    base.update(overrides)
    path.write_text(json.dumps(base))
    return path


@pytest.fixture
def service_config(tmp_path):
    """Call with overrides of service.json keys; returns the file's path."""
    def make(**overrides):
        return write_service_config(tmp_path / "service.json", **overrides)
    return make


class Engine:
    """One running engine process. Options are given without the leading dash. Its output is read
    as it comes, so a chatty engine never stalls on a full pipe (it flushes every print from its
    I/O threads)."""

    def __init__(self, options: dict, password: str = "pw", env: dict | None = None, stdin: bytes | None = None):
        args = [str(ENGINE)] + [f"-{k}={v}" for k, v in options.items()]
        full_env = dict(os.environ)
        full_env.update(env or {})
        self.options = options
        self.proc = subprocess.Popen(args, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                     stderr=subprocess.PIPE, env=full_env)
        self._output = {"out": bytearray(), "err": bytearray()}
        self._readers = [threading.Thread(target=self._read, args=(pipe, self._output[name]), daemon=True)
                         for name, pipe in (("out", self.proc.stdout), ("err", self.proc.stderr))]
        for reader in self._readers:
            reader.start()
        data = stdin if stdin is not None else (password + "\n").encode()
        self.proc.stdin.write(data)
        self.proc.stdin.close()

    @staticmethod
    def _read(pipe, into: bytearray):
        while chunk := pipe.read1(65536):
            into += chunk

    def _written(self) -> int:
        return len(self._output["out"]) + len(self._output["err"])

    @property
    def api(self) -> str:
        return f"http://{self.options.get('api_host_for_tests', '127.0.0.1')}:{self.options['api_port']}"

    def wait_serving(self, host: str = "127.0.0.1", timeout: float = 20.0):
        wait_for_port(host, int(self.options["api_port"]), timeout)
        return self

    def stop(self, quiet: float = 0.3, timeout: float = 10.0) -> tuple[bytes, bytes]:
        """Kills the engine once its output has been still for `quiet` seconds (its log is written
        by a thread of its own, behind the answers) and gives (stdout, stderr)."""
        end = time.monotonic() + timeout
        while quiet and self.proc.poll() is None and time.monotonic() < end:
            seen = self._written()
            time.sleep(quiet)
            if self._written() == seen:
                break
        if self.proc.poll() is None:
            self.proc.kill()
        self.proc.wait(20)
        for reader in self._readers:
            reader.join(20)
        return bytes(self._output["out"]), bytes(self._output["err"])


@pytest.fixture
def start_engine(home, service_config):
    """start_engine(options, password=..., env=..., config=path) -> Engine (already serving)."""
    engines = []

    def start(options: dict, password: str = "pw", env: dict | None = None, config: Path | None = None,
              wait: bool = True, stdin: bytes | None = None):
        e = {"HOME": str(home), "ORV_SERVICE_CONFIG": str(config or service_config())}
        e.update(env or {})
        engine = Engine(options, password, e, stdin)
        engines.append(engine)
        if wait:
            engine.wait_serving()
        return engine

    yield start
    for engine in engines:
        engine.stop(quiet=0)


@pytest.fixture
def make_fake_service(tmp_path, request):
    """make_fake_service(**options) -> a FakeService (tests/fakes/service.py) whose roles sit on
    loopback addresses of this test's own; stopped after the test."""
    from fakes.service import ROLES, FakeService
    made = []

    def make(**options):
        addresses = {role: loopback_for(f"{request.node.nodeid}|{role}") for role in ROLES}
        made.append(FakeService(tmp_path / f"fake-service{len(made)}", addresses, **options))
        return made[-1]

    yield make
    for service in made:
        service.stop()


@pytest.fixture
def fake_service(make_fake_service):
    return make_fake_service()
