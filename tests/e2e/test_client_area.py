"""The area list between the client's Controller and the fake service over HTTPS: which answers
are taken, the enciphered cache file, and a fresh client rebuilding the list from that file."""
import json
import stat

from client_support import Harness, client  # noqa: F401
from fakes.service import area_list
from fakes.web import Reply

ROUTE = "/api/get_area_list"


def cache_file(home):
    return home / "Documents" / "ORV_Config" / "areaList.json"


def fetch(client, fake_service, count_before):
    """One area request; gives the status signal's arguments."""
    client.invoke("getAreaList")
    fake_service.wait_for("resource", ROUTE, count_before + 1)
    return client.wait_signal("getAreaListStatus", count_before + 1)[-1]["args"]


def answer(data, code=0):
    return {"code": code, "msg": "success", "data": data}


def test_taken_answer_is_cached_and_a_fresh_client_rebuilds_it(client, fake_service, home):
    assert fetch(client, fake_service, 0) == [True, ""]
    names = client.invoke("getCountryNameList")
    assert len(names) == 120 and names == sorted(names)
    assert client.invoke("getCityNameList", "united", "California") == ["Los Angeles", "San Jose"]
    saved = cache_file(home).read_bytes()
    assert stat.S_IMODE(cache_file(home).stat().st_mode) == 0o600
    assert json.loads(fake_service.decipher(saved.decode())) == answer(area_list())

    client.stop()
    fake_service.stop()
    fresh = Harness(home, fake_service.service_json)
    try:
        assert fresh.invoke("getCountryNameList") == []
        assert fresh.invoke("readAreaList") is True
        assert fresh.invoke("getCountryNameList") == names
        assert not fresh.signals("getAreaListStatus") or fresh.signals("getAreaListStatus")[-1]["args"] == [True, ""]
        assert cache_file(home).read_bytes() == saved  # read back, not written again
    finally:
        fresh.stop()


def test_refused_answers_keep_the_list_and_the_file(client, fake_service, home):
    fake_service.push("resource", ROUTE, Reply(body=answer(area_list(100))), Reply(body=answer(area_list(99))),
                 Reply(body=answer(area_list(150), code=1)))
    assert fetch(client, fake_service, 0) == [True, ""]
    saved = cache_file(home).read_bytes()
    client.wait(1100)  # the guard drops a repeat within the same second
    assert fetch(client, fake_service, 1) == [False, "countryItemList num < 100"]
    client.wait(1100)
    assert fetch(client, fake_service, 2) == [False, ""]
    assert len(client.invoke("getCountryNameList")) == 100
    assert cache_file(home).read_bytes() == saved


def test_empty_city_dropped_and_state_without_cities_kept(client, fake_service):
    data = area_list(100)
    data[0]["state_list"] = [{"code": "A", "name": "Alpha",
                              "city_list": [{"code": "", "name": ""}, {"code": "k"}, {"name": "Named"}]},
                             {"code": "B", "name": "Beta"}]
    fake_service.push("resource", ROUTE, Reply(body=answer(data)))
    assert fetch(client, fake_service, 0) == [True, ""]
    assert client.invoke("searchStateNameList", "United States", "") == ["Alpha", "Beta"]
    assert client.invoke("getCityNameList", "United States", "Alpha") == ["", "Named"]
    assert client.invoke("getCityNameList", "United States", "Beta") == []


def test_a_lost_answer_reports_the_time_out(client, fake_service):
    fake_service.push("resource", ROUTE, Reply(hold=True, body=answer(area_list())))
    client.invoke("getAreaList")
    client.wait_signal("getAreaListTimeout", timeout=30)  # the form post's 10-s watchdog
    fake_service.release()
    assert not client.signals("getAreaListStatus")
