"""The turns of the list and area timers, with the controller's clock shifted: which routes reach
the fake service, in which order, by page, waiting requests and token age."""
import time

import pytest

from client_support import Harness

CASES = [
    # page, waitSetPortChan, token age (None: no token), routes at the API host in order
    ("socks5", 0, 10, ["/api/todayList/getFavouriteInfo", "/api/todayList/getInfo", "/refreshIPStatus"]),
    ("unlimit", 0, 3600, ["/api/todayList/getInfo", "/api/todayList/getFavouriteInfo", "/api/limitInfo",
                          "/api/socks/login"]),
    ("isp", 0, 10, ["/api/get_static_todaylist", "/api/get_static_ip_info"]),
    # The edge itself (3570 kept, 3571 renewed) is the token rule's table; a second may pass here.
    ("dc", 0, 3560, ["/api/get_ucloud_todaylist"]),
    ("dc", 0, 3580, ["/api/get_ucloud_todaylist", "/api/socks/login"]),
    ("price", 0, -5000, []),  # a token time in the future is not expired
    ("setting", 0, None, ["/api/socks/login"]),
    ("isp", 1, None, []),  # a counted request waits: nothing, the token included
]


def api_paths(service, since):
    return [r.path for r in service.records("api", since=since)]


def sent_paths(log, service):
    """The API host's routes in the order the client's log shows them posted."""
    base = f"https://{service.hosts['api']}"
    paths = []
    for line in log.splitlines():
        if " post_data:" in line and base in line:
            paths.append(line.split(base, 1)[1].split(" ", 1)[0].rstrip(","))
    return paths


def last_seq(service):
    records = service.records()
    return records[-1].seq if records else 0


@pytest.mark.parametrize("page,waiting,age,routes", CASES)
def test_list_turn(home, fake_service, page, waiting, age, routes):
    client = Harness(home, fake_service.service_json)
    try:
        client.set(user="uid", value=77)
        client.set(user="userName", value="alice")
        client.set(user="password", value="pw-1")  # the token is renewed by signing in again
        client.set(member="currentPage", value=page)
        client.set(member="waitSetPortChan", value=waiting)
        shift = 1_000_000  # a clock far from the real one: the ages are the shifted clock's
        client.set(member="clockShiftSecs", value=shift)
        if age is None:
            client.set(user="token", value="")
        else:
            client.set(user="token", value="tok")
            client.set(user="tokenUTC", value=int(time.time()) + shift - age)
        since = last_seq(fake_service)
        logged = len(client.stderr)
        client.run("call", function="doTodayListTurn", args=[])
        end = time.monotonic() + 20
        while len(api_paths(fake_service, since)) < len(routes) and time.monotonic() < end:
            client.wait(200)
        client.wait(500)
        # The posts go out in the turn's order; on their own connections they may arrive in any.
        assert sorted(api_paths(fake_service, since)) == sorted(routes)
        assert sent_paths(client.stderr[logged:], fake_service) == routes
        for record in fake_service.records("api", since=since):
            if record.path in ("/api/get_static_todaylist", "/api/get_ucloud_todaylist"):
                assert record.field("uid") == "77"
    finally:
        client.stop()


def test_area_turn(home, fake_service):
    client = Harness(home, fake_service.service_json)
    try:
        since = last_seq(fake_service)
        client.set(member="waitSetPortChan", value=1)
        client.run("call", function="doAreaListTurn", args=[])
        client.wait(800)
        assert fake_service.records(since=since) == []
        client.set(member="waitSetPortChan", value=0)
        logged = len(client.stderr)
        client.run("call", function="doAreaListTurn", args=[])
        end = time.monotonic() + 20
        while len(fake_service.records(since=since)) < 2 and time.monotonic() < end:
            client.wait(200)
        seen = [(r.role, r.path) for r in fake_service.records(since=since)]
        # Two hosts, two connections: the fake may see them in either order, the log shows the turn's.
        assert sorted(seen) == sorted([("resource", "/api/get_area_list"), ("api", "/api/JuheMsg")])
        turn = client.stderr[logged:]
        assert turn.index("/api/get_area_list") < turn.index("/api/JuheMsg")
        area = fake_service.records("resource", "/api/get_area_list", since=since)[0]
        assert area.field_names == ["lang"]
    finally:
        client.stop()


def test_init_chooses_distinct_ports_and_asks_for_the_picture_list(home, fake_service):
    client = Harness(home, fake_service.service_json)
    try:
        since = last_seq(fake_service)
        client.invoke("init")
        api, program = client.get("apiPort"), client.get("programPort")
        assert api != program and 10200 <= api < 11000 and 10300 <= program < 11000
        posts = fake_service.records("api", "/api/getfilelist", since=since)
        assert len(posts) == 1 and posts[0].method == "POST" and posts[0].field_names == ["lang"]
        assert len(client.invoke("getPortInfoList")) == 100
    finally:
        client.stop()


def test_a_probe_of_an_engine_that_is_gone_ends_at_its_first_failure(home, fake_service):
    client = Harness(home, fake_service.service_json)
    try:
        client.set(member="localApiBase", value="http://127.0.0.1:1")
        client.set(member="timer4ServicStatue", value={"active": True, "interval": 300})
        client.wait_signal("sendServerStatus", timeout=20)
        client.wait(1000)
        assert [s["args"] for s in client.signals("sendServerStatus")] == [[False, ""]]
        assert client.get("timer4ServicStatue")["active"] is False
        assert client.signals("proxyClientMessage") == []
    finally:
        client.stop()
