"""The RPC gateway closing, going silent or going away during binds: each bind ends as a refused
authentication within the engine's deadline, the routes that do not need the gateway keep
answering meanwhile, binds work again once the gateway does, and the engine's descriptors come
back to where they were."""
import threading
import time

from conftest import FakeGateway, bind_form, descriptors, report, settle, size

DEADLINE = 10  # the engine's bound on one authentication


def bind(r, sn, port=51001):
    return r.answer("/api/set_port_session", bind_form(sn, port))["data"]


def test_gateway_faults_during_binds_leave_other_routes_serving_and_leak_nothing(rig):
    r = rig()
    assert bind(r, "warm")["return_code"] == 1  # the gateway connection is up: the baseline
    before = descriptors(r.proc.pid)
    rounds = size("rpc_fault_rounds", 3)
    results, slowest = [], 0.0
    for n in range(rounds):
        for fault in ({"do": "close"}, {"do": "silent"}, {"do": "bad_magic"}, {"do": "raw", "payload": b"\xc1\xff"}):
            r.gateway.push(fault)
            answer = {}

            def call(fault=fault):
                started = time.monotonic()
                answer.update(bind(r, f"f{n}-{fault['do']}"), seconds=time.monotonic() - started)

            t = threading.Thread(target=call)
            seen = len(r.gateway.received())
            t.start()
            r.gateway.wait_frames(seen + 1, timeout=5)
            # The bind holds the session table; the status route does not need it.
            for _ in range(3):
                assert r.post("/api/get_server_status")[0] == 200
            t.join(DEADLINE + 10)
            assert not t.is_alive(), f"a bind under {fault} never answered"
            # A fault the engine retries on a new connection meets the default, which accepts.
            retried = len(r.gateway.received()) > seen + 1
            assert answer["return_code"] != 1 or retried, (fault, answer)
            assert answer["seconds"] < DEADLINE + 3, (fault, answer)
            slowest = max(slowest, answer["seconds"])
            results.append((fault["do"], answer["return_code"]))
            assert bind(r, f"ok{n}-{fault['do']}", 51002)["return_code"] == 1, f"binds work again after {fault}"
    assert settle(lambda: descriptors(r.proc.pid), before, timeout=15) <= before
    report("rpc_faults", faults=len(results), slowest_bind_s=round(slowest, 2), descriptors=before)


def test_gateway_gone_and_back(rig):
    """The whole gateway goes away (listeners and connections) and comes back on its address."""
    r = rig()
    assert bind(r, "warm")["return_code"] == 1
    before = descriptors(r.proc.pid)
    for n in range(size("rpc_gone_rounds", 3)):
        r.gateway.close()
        started = time.monotonic()
        gone = bind(r, f"gone{n}")
        assert gone["return_code"] != 1 and time.monotonic() - started < DEADLINE + 3, gone
        assert r.post("/api/get_server_status")[0] == 200
        assert 51001 not in r.sessions()
        r.gateway = FakeGateway([(r.ip, 6100), (r.ip, 6104)])
        assert bind(r, f"back{n}")["return_code"] == 1
    assert settle(lambda: descriptors(r.proc.pid), before, timeout=15) <= before
