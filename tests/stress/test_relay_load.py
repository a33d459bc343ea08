"""Many concurrent connections through a bound port (a static-IP session relayed to a SOCKS5 echo
upstream at port 2000 of the test's address), held for a while and then closed: every stream
comes back unchanged and to its own client, the status route keeps answering meanwhile, and the
engine's descriptors and memory return to where they were."""
import asyncio
import resource
import threading
import time

from conftest import by_hand, descriptors, free_port, report, rss_kib, settle, size, static_session, wait_for_port
from relay_client import exchange, open_relay

# Freed memory goes back to the system soon, so the engine's resident size can be compared.
ASAN_FOR_MEMORY = "detect_leaks=0:quarantine_size_mb=4:allocator_release_to_os_interval_ms=100"


def raise_own_limit(needed: int):
    soft, hard = resource.getrlimit(resource.RLIMIT_NOFILE)
    resource.setrlimit(resource.RLIMIT_NOFILE, (max(soft, min(hard, needed)), hard))


class StatusSampler(threading.Thread):
    """Posts the status route one request after another and keeps each one's time."""

    def __init__(self, r):
        super().__init__(daemon=True)
        self.r, self.times, self.failures = r, [], []
        self.halt = threading.Event()

    def run(self):
        while not self.halt.is_set() and len(self.times) < 100000:
            started = time.monotonic()
            try:
                status = self.r.post("/api/get_server_status")[0]
            except OSError as e:
                self.failures.append(repr(e))
                continue
            self.times.append(time.monotonic() - started)
            if status != 200:
                self.failures.append(status)
            self.halt.wait(0.02)

    def p99_ms(self) -> float:
        t = sorted(self.times)
        return round(t[max(0, int(len(t) * 0.99) - 1)] * 1000, 1)


async def hold_many(host, port, count, hold_seconds, on_held):
    gate = asyncio.Semaphore(200)  # handshakes in flight at once

    async def one(n):
        async with gate:
            return await open_relay(host, port, n)

    conns = await asyncio.gather(*(one(n) for n in range(count)))
    on_held()
    await asyncio.sleep(hold_seconds)
    # Still relaying after the hold, each connection its own bytes.
    await asyncio.gather(*(exchange(rd, wr, n, 1, 4096) for n, (rd, wr) in enumerate(conns)))
    for _, wr in conns:
        wr.close()
    await asyncio.gather(*(wr.wait_closed() for _, wr in conns), return_exceptions=True)


def engine_count(asked: int) -> int:
    """The connections the engine can hold: two descriptors each, within the hard limit that a
    process without the right to raise it inherits."""
    _, hard = resource.getrlimit(resource.RLIMIT_NOFILE)
    try:
        resource.setrlimit(resource.RLIMIT_NOFILE, (hard, hard + 1))
        resource.setrlimit(resource.RLIMIT_NOFILE, (hard, hard))
        return asked  # the engine is given what it needs
    except (ValueError, OSError):
        return min(asked, (hard - 200) // 2)


def test_many_connections_held_then_closed(rig, upstream, ip):
    asked = size("connections", 2000)
    count = engine_count(asked)
    hold = size("hold_seconds", 5)
    port = free_port("0.0.0.0")
    upstream(ip)
    raise_own_limit(count + 1000)
    r = rig(sessions=[static_session(port, ip)], files=max(20000, 2 * count + 1000),
            env={"ASAN_OPTIONS": ASAN_FOR_MEMORY})
    wait_for_port(ip, port)
    pid = r.proc.pid
    fd_idle = descriptors(pid)
    # A first round of the same size and hold fills the allocator's caches and the buffer pool
    # (the close of many connections held a while costs more than that of short ones), so that
    # what the second round leaves behind is what it leaked.
    asyncio.run(hold_many(ip, port, count, hold, lambda: None))
    fd_start = settle(lambda: descriptors(pid), fd_idle, timeout=30)
    rss_start = rss_kib(pid)
    held = {}

    def on_held():
        held["fds"] = descriptors(pid)
        held["rss"] = rss_kib(pid)

    sampler = StatusSampler(r)
    sampler.start()
    started = time.monotonic()
    asyncio.run(hold_many(ip, port, count, hold, on_held))
    seconds = time.monotonic() - started
    sampler.halt.set()
    sampler.join(10)

    fd_end = settle(lambda: descriptors(pid), fd_start, timeout=20)
    rss_end = settle(lambda: rss_kib(pid), rss_start + (held["rss"] - rss_start) // 10, timeout=10)
    rss_bound = max((held["rss"] - rss_start) // (10 if by_hand() else 2), 16 * 1024)
    rss_after_more = None
    if rss_end - rss_start > rss_bound:
        # The allocator fills its caches over the first few rounds (seen: 257, 264, 267 MiB after
        # rounds one to three, then flat within 3 MiB over five more); what leaks adds up with
        # each round. One more round tells the two apart: a leak leaves as much behind again.
        asyncio.run(hold_many(ip, port, count, hold, lambda: None))
        rss_after_more = settle(lambda: rss_kib(pid), rss_end, timeout=10)
    per_connection = (held["rss"] - rss_start) / count
    report("relay_load", asked=asked, connections=count, hold_s=hold, run_s=round(seconds, 1), fds_start=fd_start,
           fds_held=held["fds"], fds_end=fd_end, rss_start_kib=rss_start, rss_held_kib=held["rss"],
           rss_end_kib=rss_end, rss_after_one_more_round_kib=rss_after_more, kib_per_connection=round(per_connection, 1), status_requests=len(sampler.times),
           status_p99_ms=sampler.p99_ms())
    assert not sampler.failures, sampler.failures[:5]
    assert held["fds"] >= fd_start + 2 * count, "every connection was held at once"
    assert fd_end <= fd_start, "descriptors are back"
    if rss_after_more is None:
        assert rss_end - rss_start <= rss_bound, "memory is back near its start"
    else:
        assert rss_after_more - rss_end <= rss_bound, "one more round left as much behind: a leak"
    assert sampler.p99_ms() < (100 if by_hand() else 2000)
    assert r.alive()
