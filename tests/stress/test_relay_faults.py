"""Faults around the relay: an upstream that resets its connections mid-relay or is killed
outright, and clients that vanish in the middle of their handshake. The connections concerned
end; every other connection and route keeps serving and the engine leaks no descriptor."""
import asyncio
import socket
import struct
import time

import pytest

from conftest import _e2e, descriptors, free_port, report, settle, size, static_session, wait_for_port
from relay_client import abort, ended, exchange, handshake, open_relay

RESET_AFTER = 3000


def second_address(ip: str) -> str:
    return _e2e.loopback_for(ip + "/second")


def sleep_settled(pid) -> int:
    time.sleep(0.5)
    return descriptors(pid)


def test_upstream_resetting_mid_relay_ends_only_its_own_connections(rig, upstream, ip):
    resetting = second_address(ip)
    echo_port, reset_port = free_port("0.0.0.0"), free_port("0.0.0.0")
    upstream(ip)
    upstream(resetting, f"reset:{RESET_AFTER}")
    r = rig(sessions=[static_session(echo_port, ip), static_session(reset_port, resetting)])
    wait_for_port(ip, echo_port)
    wait_for_port(ip, reset_port)
    rounds = size("reset_rounds", 20)

    async def run():
        steady = [await open_relay(ip, echo_port, n) for n in range(10)]
        before = descriptors(r.proc.pid)

        async def cut(n):
            reader, writer = await asyncio.open_connection(ip, reset_port)
            await handshake(reader, writer, 1000 + n)
            writer.write(b"x" * (RESET_AFTER * 3))
            got = b""
            try:
                async with asyncio.timeout(10):
                    while chunk := await reader.read(65536):
                        got += chunk
            except ConnectionError:
                pass
            writer.close()
            assert len(got) <= RESET_AFTER, "the relay ended when its upstream reset"

        for turn in range(rounds):
            await asyncio.gather(*(cut(turn * 5 + i) for i in range(5)))
            for n, (rd, wr) in enumerate(steady):
                await exchange(rd, wr, n, turn + 1, 512)
        assert settle(lambda: descriptors(r.proc.pid), before) <= before
        for _, wr in steady:
            wr.close()

    asyncio.run(run())
    assert r.post("/api/get_server_status")[0] == 200


def test_upstream_killed_mid_relay(rig, upstream, ip):
    port = free_port("0.0.0.0")
    up = upstream(ip)
    r = rig(sessions=[static_session(port, ip)])
    wait_for_port(ip, port)
    count = size("killed_connections", 50)
    base = sleep_settled(r.proc.pid)

    async def run():
        conns = await asyncio.gather(*(open_relay(ip, port, n) for n in range(count)))
        up.kill()
        started = time.monotonic()
        results = await asyncio.gather(*(ended(rd, 10) for rd, _ in conns))
        assert all(results), f"{results.count(False)} relays outlived their upstream"
        report("upstream_killed", connections=count, ended_within_s=round(time.monotonic() - started, 2))
        for _, wr in conns:
            wr.close()
        assert r.post("/api/get_server_status")[0] == 200
        up.start()
        rd, wr = await open_relay(ip, port, 7)
        await exchange(rd, wr, 7, 1, 2048)
        wr.close()

    asyncio.run(run())
    assert settle(lambda: descriptors(r.proc.pid), base) <= base


CONNECT = b"\x05\x01\x00\x03\x11c1.stress.invalid\x01\xbb"
VANISHING = [
    # (name, bytes the client sends before it vanishes)
    ("nothing", b""),
    ("socks5-half-greeting", b"\x05"),
    ("socks5-greeting", b"\x05\x01\x00"),
    ("socks5-half-request", b"\x05\x01\x00\x05\x01\x00\x03\x0fc1.st"),
    ("socks5-request", b"\x05\x01\x00" + CONNECT),
    ("socks5-auth-half", b"\x05\x01\x02\x01\x05alice"),
    ("socks4-half", b"\x04\x01\x01\xbb\x7f"),
    ("socks4a-request", b"\x04\x01\x01\xbb\x00\x00\x00\x01u\x00c1.stress.invalid\x00"),
    ("http-half-connect", b"CONNECT c1.stress.invalid:443 HTTP/1.1\r\nHost: c1"),
    ("http-connect", b"CONNECT c1.stress.invalid:443 HTTP/1.1\r\nHost: c1.stress.invalid:443\r\n\r\n"),
    ("http-half-get", b"GET http://c1.stress.invalid/ HTTP/1.1\r\nHost: c1.stress.invalid\r\nContent-Length: 9\r\n\r\nab"),
    ("garbage", b"\xff\x00\x13garbage"),
]


@pytest.mark.parametrize("reset", [False, True], ids=["close", "reset"])
def test_clients_vanishing_mid_handshake(rig, upstream, ip, reset):
    port = free_port("0.0.0.0")
    upstream(ip)
    r = rig(sessions=[static_session(port, ip)])
    wait_for_port(ip, port)
    base = sleep_settled(r.proc.pid)
    each = size("vanishing_each", 40)

    def vanish(data: bytes):
        s = socket.create_connection((ip, port), timeout=5)
        if data:
            s.sendall(data)
        if reset:
            s.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, struct.pack("ii", 1, 0))
        s.close()

    async def run():
        rd, wr = await open_relay(ip, port, 1)
        for turn in range(each):
            for _, data in VANISHING:
                vanish(data)
            if turn % 10 == 0:
                await exchange(rd, wr, 1, turn + 1, 1024)
        wr.close()

    asyncio.run(run())
    assert r.post("/api/get_server_status")[0] == 200
    assert r.alive()
    left = settle(lambda: descriptors(r.proc.pid), base, timeout=15)
    assert left <= base, f"{left - base} descriptors kept by vanished clients"
