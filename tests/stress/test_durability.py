"""The engine killed with SIGKILL at random moments while clients bind, re-bind, check, change,
bind static IPs and free ports: after every restart the user-info file parses and holds exactly
the sessions accepted before the kill, and the engine restores exactly those.

Each client owns its own ports and lines, so the clients' changes commute and the expected file is
known per client. Every route but a refused check or change rewrites the file from the table, so
after a client's rewriting call its part of the file is its table; a refused check or change only
drops a port from the table, which reaches the file with the next rewrite by anyone. The one call
whose answer the kill cut off may have had its effect, but a call that needs the gateway only once
the fake gateway has answered it."""
import collections
import random
import threading
import time

from conftest import MAIN_KEY, bind_form, md_encode, report, size

PORTS_PER_CLIENT = 6
REWRITES_ALWAYS = {"bind", "rebind", "static", "free", "free_all"}


def gateway_decides(frame):
    """Accepts the lines whose serial ends in "-a", refuses the others: each call's outcome is
    chosen by the client that sent it, whatever order the calls reach the gateway in."""
    sn = frame.body.get("Sn", "")
    return {"do": "accept", "code": 1} if sn.endswith("-a") else {"do": "refuse", "code": -3}


def apply(state: dict, op: tuple, accepted: bool = True) -> dict:
    """The client's ports after op: port -> line serial, or "static:<ip>" for a static IP."""
    kind = op[0]
    after = dict(state)
    if kind in ("bind", "rebind", "check", "change"):
        _, key, port = op
        if accepted:
            after = {p: k for p, k in after.items() if k != key}
            after[port] = key
        else:
            after.pop(port, None)
            if kind == "bind":  # the refused line was filed first, so it leaves its other ports too
                after = {p: k for p, k in after.items() if k != key}
    elif kind == "static":
        _, key, port = op
        after = {p: k for p, k in after.items() if k != key}
        after[port] = key
    elif kind == "free":
        for p in op[1]:
            after.pop(p, None)
    elif kind == "free_all":
        after = {}
    return after


def rewrites(op: tuple, accepted: bool) -> bool:
    return op[0] in REWRITES_ALWAYS or accepted


class Client:
    """One client: a thread that sends calls until the engine goes away under it."""

    def __init__(self, rig, number: int, rng: random.Random, alone: bool):
        self.rig, self.number, self.rng, self.alone = rig, number, rng, alone
        self.ports = [51000 + number * PORTS_PER_CLIENT + i for i in range(PORTS_PER_CLIENT)]
        self.state = {}       # the engine's table, this client's ports
        self.since = [{}]     # the states the file's part may hold: since this client's last rewrite
        self.pending = None
        self.calls = collections.Counter()
        self.serial = 0
        self.failure = None

    def new_line(self) -> str:
        self.serial += 1
        outcome = "a" if self.rng.random() < 0.75 else "r"
        return f"c{self.number}-{self.rig.starts}-{self.serial}-{outcome}"

    def next_op(self) -> tuple:
        r = self.rng.random()
        port = self.rng.choice(self.ports)
        lines = sorted(k for k in self.state.values() if not k.startswith("static:"))
        line_ports = sorted(p for p, k in self.state.items() if not k.startswith("static:"))
        if r < 0.3 or not self.state:
            return ("bind", self.new_line(), port)
        if r < 0.4 and lines:
            return ("rebind", self.rng.choice(lines), port)
        if r < 0.5:
            return ("check", self.new_line(), port)
        if r < 0.6 and line_ports:  # the port's line is the old line of the change
            return ("change", self.new_line(), self.rng.choice(line_ports))
        if r < 0.7:
            return ("static", f"static:10.{self.number}.0.{self.rng.randint(1, 4)}", port)
        if r < 0.95 or not self.alone:
            return ("free", sorted(set(self.rng.sample(self.ports, self.rng.randint(1, 2)))))
        return ("free_all",)

    def send(self, op: tuple) -> bool:
        """Sends op; gives whether it was accepted."""
        kind, r = op[0], self.rig
        if kind in ("bind", "check", "change"):
            path = {"bind": "/api/set_port_session", "check": "/api/check_port_session",
                    "change": "/api/change_port_session"}[kind]
            a = r.answer(path, bind_form(op[1], op[2]))
            wanted = op[1].endswith("-a")
            if kind == "bind":
                assert a["code"] == 0 and (a["data"]["return_code"] == 1) == wanted, a
            else:
                assert (a["code"], a["data"].get("return_code")) == ((0, 1) if wanted else (-103, None)), a
            return wanted
        if kind == "rebind":
            form = bind_form(op[1], op[2], open_port=md_encode(str(op[2]), MAIN_KEY))
            assert r.answer("/api/set_port_session", form)["data"]["return_code"] == 1
            return True
        if kind == "static":
            form = {"username": md_encode("alice", MAIN_KEY), "password": md_encode("pw", MAIN_KEY),
                    "ip": op[1].removeprefix("static:"), "port": str(op[2]), "ipTime": "30", "expire_time": "0"}
            a = r.answer("/api/set_port_ISP", form)
        elif kind == "free":
            a = r.answer("/api/del_port_session", {"port": ",".join(map(str, op[1]))})
        else:
            a = r.answer("/api/freed_proxy_port", {"islimit": ""})
        assert (a["code"], a["msg"]) == (0, "OK"), a
        return True

    def run(self, stop: threading.Event):
        while not stop.is_set():
            op = self.next_op()
            self.pending = op
            try:
                accepted = self.send(op)
            except AssertionError as e:
                self.failure = e
                return
            except Exception:  # noqa: BLE001 - the engine was killed under this call
                return
            self.state = apply(self.state, op, accepted)
            self.since = [self.state] if rewrites(op, accepted) else self.since + [self.state]
            self.pending = None
            self.calls[op[0]] += 1

    def possible_files(self, gateway_answers: dict) -> list:
        """The states of this client's ports that the file may hold after the kill."""
        # Alone, nobody else rewrites the file: it holds the state of the last rewrite.
        possible = list(self.since[:1] if self.alone else self.since)
        op = self.pending
        if op is None:
            return possible
        if op[0] in ("bind", "check", "change"):
            if op[1] not in gateway_answers:
                return possible
            accepted = gateway_answers[op[1]]
        else:
            accepted = True
        if rewrites(op, accepted) or not self.alone:
            possible.append(apply(self.state, op, accepted))
        return possible


def key_of(s: dict) -> str:
    if s["bind_type"] == 2:
        assert s["server"] == s["client_ip"] and s["sn"] == "", s
        return "static:" + s["server"]
    assert s["sn"].endswith("-a") and s["session_id"] == f"sess-{s['sn']}", s
    assert s["server"] == f"srv-{s['sn']}" and s["client_ip"] == "9.9.9.9", s
    return s["sn"]


def check_file(r, clients, gateway_answers):
    filed = r.filed()  # parses, or the test fails here
    assert all(s["return_code"] == 1 for s in filed.values()), filed
    for c in clients:
        mine = {p: key_of(s) for p, s in filed.items() if p in c.ports}
        possible = c.possible_files(gateway_answers)
        assert mine in possible, f"client {c.number}: file {mine}, expected one of {possible} (pending {c.pending})"
        c.state, c.since, c.pending = mine, [mine], None
    assert set(filed) <= {p for c in clients for p in c.ports}, "the file holds a port nobody bound"
    return filed


def run_rounds(rig, rounds: int, clients_count: int, seed: int, max_seconds: float):
    rng = random.Random(seed)
    r = rig(gateway_default=gateway_decides)
    clients = [Client(r, n, random.Random(rng.random()), clients_count == 1) for n in range(clients_count)]
    deadline = time.monotonic() + max_seconds
    kills = 0
    for _ in range(rounds):
        if time.monotonic() > deadline:
            break
        stop = threading.Event()
        threads = [threading.Thread(target=c.run, args=(stop,)) for c in clients]
        for t in threads:
            t.start()
        time.sleep(rng.uniform(0.02, 0.6))
        assert r.alive(), r.stderr()[-3000:]
        r.kill()
        stop.set()
        for t in threads:
            t.join(30)
        for c in clients:
            assert c.failure is None, c.failure
        kills += 1
        with r.gateway.lock:
            answers = {f.body.get("Sn"): a["do"] == "accept" for f, a in r.gateway.answered}
        filed = check_file(r, clients, answers)
        r.start()
        restored = r.sessions()
        assert {p: key_of(s) for p, s in restored.items()} == {p: key_of(s) for p, s in filed.items()}
        assert all(s["return_code"] == 1 for s in restored.values())
    return kills, sum((c.calls for c in clients), collections.Counter())


def test_kills_during_a_stream_of_calls_from_several_clients(rig):
    seed = size("seed", int(time.time()))
    rounds = size("kill_rounds", 30)
    kills, calls = run_rounds(rig, rounds, size("kill_clients", 3), seed, max_seconds=size("kill_seconds", 100))
    report("kills", seed=seed, kills=kills, answered_calls=dict(calls))
    assert kills >= min(rounds, 10)
    assert calls.total() > kills, "the clients got answers between the kills"


def test_kills_during_the_calls_of_one_client_with_free_all(rig):
    seed = size("seed", int(time.time())) + 1
    kills, calls = run_rounds(rig, size("kill_rounds", 30) // 2, 1, seed, max_seconds=size("kill_seconds", 100) / 2)
    report("kills_single", seed=seed, kills=kills, answered_calls=dict(calls))
    assert calls.total() > kills
