"""The engine killed with SIGKILL at random moments while clients bind, re-bind and free ports:
after every restart the user-info file parses and holds exactly the sessions accepted before the
kill, and the engine restores exactly those.

Each client owns its own ports and lines, so the clients' changes commute and the expected file is
known per client: the state after its last answered call, or, for the one call whose answer the
kill cut off, also the state after that call when the engine could have finished it (a bind only
once the fake gateway has answered it)."""
import random
import threading
import time

from conftest import MAIN_KEY, bind_form, md_encode, report, size

PORTS_PER_CLIENT = 6


def gateway_decides(frame):
    """Accepts the lines whose serial ends in "-a", refuses the others: each call's outcome is
    chosen by the client that sent it, whatever order the calls reach the gateway in."""
    sn = frame.body.get("Sn", "")
    return {"do": "accept", "code": 1} if sn.endswith("-a") else {"do": "refuse", "code": -3}


def apply(state: dict, op: tuple, accepted: bool = True) -> dict:
    """The client's ports after op (port -> line serial)."""
    kind = op[0]
    after = dict(state)
    if kind in ("bind", "rebind"):
        _, sn, port = op
        after = {p: s for p, s in after.items() if s != sn}
        if accepted:
            after[port] = sn
        else:
            after.pop(port, None)
    elif kind == "free":
        for p in op[1]:
            after.pop(p, None)
    elif kind == "free_all":
        after = {}
    return after


class Client:
    """One client: a thread that sends calls until the engine goes away under it."""

    def __init__(self, rig, number: int, rng: random.Random, free_all: bool, frees: bool):
        self.rig, self.number, self.rng, self.free_all, self.frees = rig, number, rng, free_all, frees
        self.ports = [51000 + number * PORTS_PER_CLIENT + i for i in range(PORTS_PER_CLIENT)]
        self.state = {}
        self.pending = None
        self.calls = 0
        self.serial = 0
        self.failure = None

    def next_op(self) -> tuple:
        r = self.rng.random()
        port = self.rng.choice(self.ports)
        if r < 0.5 or not self.state:
            self.serial += 1
            outcome = "a" if self.rng.random() < 0.75 else "r"
            return ("bind", f"c{self.number}-{self.rig.starts}-{self.serial}-{outcome}", port)
        if r < 0.7 or not self.frees:
            return ("rebind", self.rng.choice(sorted(self.state.values())), port)
        if r < 0.9 or not self.free_all:
            return ("free", sorted(set(self.rng.sample(self.ports, self.rng.randint(1, 2)))))
        return ("free_all",)

    def send(self, op: tuple) -> bool:
        kind = op[0]
        if kind == "bind":
            d = self.rig.answer("/api/set_port_session", bind_form(op[1], op[2]))["data"]
            accepted = d["return_code"] == 1
            assert accepted == op[1].endswith("-a"), d
            return accepted
        if kind == "rebind":
            form = bind_form(op[1], op[2], open_port=md_encode(str(op[2]), MAIN_KEY))
            assert self.rig.answer("/api/set_port_session", form)["data"]["return_code"] == 1
            return True
        if kind == "free":
            a = self.rig.answer("/api/del_port_session", {"port": ",".join(map(str, op[1]))})
        else:
            a = self.rig.answer("/api/freed_proxy_port", {"islimit": ""})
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
            self.pending = None
            self.calls += 1

    def possible_files(self, gateway_answers: dict) -> list:
        """The states of this client's ports that the file may hold after the kill."""
        states = [self.state]
        op = self.pending
        if op is None:
            return states
        if op[0] == "bind":
            if op[1] in gateway_answers:
                states.append(apply(self.state, op, gateway_answers[op[1]]))
        else:
            states.append(apply(self.state, op))
        return states


def check_file(rig, clients, gateway_answers):
    filed = rig.filed()  # parses, or the test fails here
    for port, s in filed.items():
        assert s["return_code"] == 1 and s["sn"].endswith("-a") and s["session_id"] == f"sess-{s['sn']}", s
        assert s["server"] == f"srv-{s['sn']}" and s["client_ip"] == "9.9.9.9", s
    for c in clients:
        mine = {p: s["sn"] for p, s in filed.items() if p in c.ports}
        possible = c.possible_files(gateway_answers)
        assert mine in possible, f"client {c.number}: file {mine}, expected one of {possible} (pending {c.pending})"
        c.state, c.pending = mine, None
    assert set(filed) <= {p for c in clients for p in c.ports}, "the file holds a port nobody bound"
    return filed


def run_rounds(rig, rounds: int, clients_count: int, seed: int, max_seconds: float):
    rng = random.Random(seed)
    r = rig(gateway_default=gateway_decides)
    frees = r.answer("/api/del_port_session", {"port": "1"})["code"] == 0  # TODO(stress): drop once frees are in
    clients = [Client(r, n, random.Random(rng.random()), clients_count == 1, frees) for n in range(clients_count)]
    deadline = time.monotonic() + max_seconds
    kills = calls = 0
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
        assert {p: s["sn"] for p, s in restored.items()} == {p: s["sn"] for p, s in filed.items()}
        assert all(s["return_code"] == 1 for s in restored.values())
    calls = sum(c.calls for c in clients)
    return kills, calls


def test_kills_during_a_stream_of_binds_and_frees_keep_exactly_the_accepted(rig):
    seed = size("seed", int(time.time()))
    rounds = size("kill_rounds", 30)
    kills, calls = run_rounds(rig, rounds, size("kill_clients", 3), seed, max_seconds=size("kill_seconds", 100))
    report("kills", seed=seed, kills=kills, answered_calls=calls)
    assert kills >= min(rounds, 10)
    assert calls > kills, "the clients got answers between the kills"


def test_kills_of_a_single_client_with_free_all(rig):
    seed = size("seed", int(time.time())) + 1
    kills, calls = run_rounds(rig, size("kill_rounds", 30) // 2, 1, seed, max_seconds=size("kill_seconds", 100) / 2)
    report("kills_single", seed=seed, kills=kills, answered_calls=calls)
    assert calls > kills
