"""The settings page's range change through the engine the client started: the engine's
listeners follow the new range, a bound port outlives a shrink, and a moved range opens its new
ports (as ss sees them)."""
import time

from client_engine import range_start, wait_until
from test_engine_control import listening, signed_in, started  # noqa: F401 (signed_in is a fixture)


def test_shrinking_and_moving_the_range_follow_in_the_engine(signed_in, request):
    client = signed_in
    start = range_start(request.node.nodeid)
    client.set(member="portNum", value=10)
    client.invoke("createPortInfoList")
    assert client.invoke("startProxy") is True
    assert started(client)[0] is True
    wait_until(lambda: set(range(start, start + 10)) <= listening(), timeout=40, what="the first range")

    # A static IP is filed by the engine without the service: the port is bound.
    bound = start + 8
    client.invoke("setPortISP", "sess-1", "9.9.9.1", bound, 30, 4102444800, True, "us", timeout=40)
    client.wait_signal("setPortSessionStatus", timeout=40)
    assert client.signals("setPortSessionStatus")[-1]["args"][0] is True
    assert {e["qPort"]: e["qUsed"] for e in client.invoke("getPortInfoList")}[bound] is True

    report = client.invoke("setPortNumStr", str(start), "5")
    assert report.startswith(f"Port {start} can be used \n") and report.endswith("port occupied")
    wait_until(lambda: not {start + 5, start + 6, start + 7, start + 9} & listening(),
               timeout=40, what="the free listeners above the new end to close")
    assert set(range(start, start + 5)) | {bound} <= listening()
    assert client.invoke("getPortRange") == f"{start}-{start + 4}"

    moved = start + 100
    # A second range reset within the same clock second is dropped as a repeat of the first.
    time.sleep(1.1)
    client.invoke("setPortNumStr", str(moved), "5")
    wait_until(lambda: set(range(moved, moved + 5)) <= listening(), timeout=40, what="the moved range to open")
    wait_until(lambda: not set(range(start, start + 5)) & listening(), timeout=40, what="the old range to close")
    assert bound in listening()
    assert [e["qPort"] for e in client.invoke("getPortInfoList")] == list(range(moved, moved + 5))
