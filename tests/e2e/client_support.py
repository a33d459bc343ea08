"""The client's real Controller, driven through bin/client_harness, and the fake service it talks
to; each test gets its own loopback addresses, HOME and service.json."""
import fcntl
import json
import os
import queue
import subprocess
import threading
import tempfile
import time
from pathlib import Path

import pytest

from conftest import BIN_DIR


def alive(pid: int) -> bool:
    """The process runs: it is neither reaped nor a zombie. A process reaped while its stat is read
    reads as gone."""
    try:
        with open(f"/proc/{pid}/stat") as f:
            return f.read().split(")")[-1].split()[0] != "Z"
    except (FileNotFoundError, ProcessLookupError):
        return False

HARNESS = BIN_DIR / "client_harness"

# The client takes the first free engine ports from a fixed range, as it does on a user's machine
# where it runs alone. Clients in one network (of every checkout on this machine, where the tests
# run in the machine's network) that start their engines at once would pick the same ports, and all
# engines but one would end on them; a start therefore waits until the previous engine of that
# network has answered its first status probe, by when its ports are held and seen.
ENGINE_START_LOCK = Path(tempfile.gettempdir()) / f"orv-e2e-engine-start-{os.stat('/proc/self/ns/net').st_ino}.lock"
ENGINE_START_WAIT = 120
ENGINE_START_HOLD = 45

# The common request headers, in the order the client sets them.
ACCOUNT_HEADERS = ["session-id", "platform", "oem", "language", "cpu-arch", "channel", "union-id", "version",
                   "timestamp", "username", "Authorization"]



class HarnessError(Exception):
    pass


class Harness:
    def __init__(self, home, service_json, extra_env=None, **popen):
        env = dict(os.environ)
        env.update({
            "HOME": str(home), "ORV_SERVICE_CONFIG": str(service_json), "QT_QPA_PLATFORM": "offscreen",
            "XDG_CONFIG_HOME": str(home / ".config"), "XDG_CACHE_HOME": str(home / ".cache"),
            "XDG_DATA_HOME": str(home / ".local/share"), "XDG_RUNTIME_DIR": str(home / "run"),
            "ASAN_OPTIONS": "detect_leaks=0",
        })
        (home / "run").mkdir(mode=0o700, exist_ok=True)
        env.update(extra_env or {})
        self.proc = subprocess.Popen([str(HARNESS)], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                     stderr=subprocess.PIPE, env=env, cwd=str(home), **popen)
        self.lines: list[dict] = []  # everything the harness printed, in order
        self._incoming: queue.Queue = queue.Queue()
        self._stderr = bytearray()
        self._next_id = 0
        self._start_lock = None  # the engine start lock's file while this client holds it
        self._start_guard = threading.Lock()
        threading.Thread(target=self._read_out, daemon=True).start()
        threading.Thread(target=self._read_err, daemon=True).start()
        self._await(lambda line: line.get("ready"), 30, "the harness to start")

    def _read_out(self):
        for raw in self.proc.stdout:
            try:
                line = json.loads(raw)
            except ValueError:
                line = {"unreadable": raw.decode(errors="replace")}
            if line.get("signal") == "sendServerStatus":
                self._release_engine_start()
            self._incoming.put(line)
        self._release_engine_start()
        self._incoming.put(None)

    def _hold_engine_start(self):
        with self._start_guard:
            if self._start_lock is not None:
                return
        lock = open(ENGINE_START_LOCK, "a")
        end = time.monotonic() + ENGINE_START_WAIT
        while True:
            try:
                fcntl.flock(lock, fcntl.LOCK_EX | fcntl.LOCK_NB)
                break
            except BlockingIOError:
                if time.monotonic() > end:
                    break  # a stuck holder delays a start, it never stops one
                time.sleep(0.1)
        with self._start_guard:
            self._start_lock = lock
        timer = threading.Timer(ENGINE_START_HOLD, self._release_engine_start, args=(lock,))
        timer.daemon = True
        timer.start()

    def _release_engine_start(self, only=None):
        with self._start_guard:
            lock = self._start_lock
            if lock is None or (only is not None and lock is not only):
                return
            self._start_lock = None
        lock.close()

    def _read_err(self):
        while chunk := self.proc.stderr.read1(65536):
            self._stderr += chunk

    def _pump(self, timeout):
        try:
            line = self._incoming.get(timeout=timeout)
        except queue.Empty:
            return False
        if line is None:
            raise HarnessError(f"the harness ended ({self.proc.poll()}); log tail:\n{self.stderr[-3000:]}")
        self.lines.append(line)
        return True

    def _await(self, predicate, timeout, what):
        end = time.monotonic() + timeout
        seen = 0
        while True:
            for line in self.lines[seen:]:
                if predicate(line):
                    return line
            seen = len(self.lines)
            left = end - time.monotonic()
            if left <= 0:
                raise TimeoutError(f"waited {timeout} s for {what}")
            self._pump(min(left, 0.2))

    def post(self, op, **fields) -> int:
        """Sends a command without waiting; gives its id."""
        self._next_id += 1
        fields.update(op=op, id=self._next_id)
        self.proc.stdin.write((json.dumps(fields) + "\n").encode())
        self.proc.stdin.flush()
        return self._next_id

    def result(self, command_id, timeout=30):
        line = self._await(lambda l: l.get("id") == command_id and "scheduled" not in l, timeout,
                           f"the result of command {command_id}")
        if "error" in line:
            raise HarnessError(line["error"])
        return line.get("result")

    def run(self, op, timeout=30, **fields):
        return self.result(self.post(op, **fields), timeout)

    # ---- shorthands ----
    def invoke(self, method, *args, timeout=30):
        if method not in ("startProxy", "startProxyV2"):
            return self.run("invoke", method=method, args=list(args), timeout=timeout)
        self._hold_engine_start()
        try:
            started = self.run("invoke", method=method, args=list(args), timeout=timeout)
        except BaseException:
            self._release_engine_start()
            raise
        if started is not True:
            self._release_engine_start()
        return started

    def get(self, member=None, user=None):
        return self.run("get", **({"user": user} if user else {"member": member}))

    def set(self, member=None, value=None, user=None):
        return self.run("set", value=value, **({"user": user} if user else {"member": member}))

    def send(self, sender, url, base=None, parts=(), timeout=30, **fields):
        """One request through the named sender; parts are (name, value) pairs or dicts."""
        parts = [p if isinstance(p, dict) else {"name": p[0], "value": p[1]} for p in parts]
        if base:
            fields["base"] = base
        return self.run("send", sender=sender, url=url, parts=parts, timeout=timeout, **fields)

    def wait(self, ms):
        return self.run("wait", ms=ms, timeout=ms / 1000 + 30)

    def signals(self, name=None):
        self.drain()
        return [l for l in self.lines if "signal" in l and (name is None or l["signal"] == name)]

    def wait_signal(self, name, count=1, timeout=20):
        end = time.monotonic() + timeout
        while len(found := [l for l in self.lines if l.get("signal") == name]) < count:
            if time.monotonic() > end:
                raise TimeoutError(f"waited {timeout} s for {count} {name}")
            self._pump(0.1)
        return found

    def drain(self):
        while self._pump(0):
            pass

    @property
    def stderr(self) -> str:
        return self._stderr.decode(errors="replace")

    def stop(self) -> str:
        if self.proc.poll() is None:
            try:
                self.post("quit")
                self.proc.stdin.close()
            except OSError:
                pass
            try:
                self.proc.wait(30)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait(10)
        time.sleep(0.1)
        return self.stderr


@pytest.fixture
def client(home, fake_service):
    """The harness against the test's fake service."""
    harness = Harness(home, fake_service.service_json)
    yield harness
    harness.stop()


def names_in_order(header_lines, wanted):
    """The wanted header names as they occur in the lines, in order (others left out)."""
    lower = {w.lower(): w for w in wanted}
    return [lower[name.lower()] for name in (line.split(":", 1)[0] for line in header_lines) if name.lower() in lower]
