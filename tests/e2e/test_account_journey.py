"""An account's way through the client's real Controller against the fake service: sign in, the
figures, a stale token renewed before a page opens with the token held, a bulletin kept with its
read mark across a restart, the update check and the sign-out; nothing secret reaches the log."""
import os
import stat
import time

from client_support import Harness
from fakes.web import Reply

ACCOUNT = {"username": "demo", "password": "demo-pass", "token": "tok-first", "uid": 4242,
           "session_id": "sid-demo", "ip_nums": 12, "isp": 3, "ucloud": 4}
WEBSITE = "https://www.orvanet.invalid/"


def opener(tmp_path):
    """An xdg-open first on PATH that writes each argument it gets on a line of its own."""
    folder = tmp_path / "bin"
    folder.mkdir()
    log = tmp_path / "opened.log"
    stub = folder / "xdg-open"
    stub.write_text(f'#!/bin/sh\nfor a in "$@"; do printf "%s\\n" "$a" >> "{log}"; done\n')
    stub.chmod(0o755)
    return {"PATH": f"{folder}:{os.environ.get('PATH', '/usr/bin:/bin')}"}, log


def opened(log, count, timeout=10):
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        lines = log.read_text().splitlines() if log.exists() else []
        if len(lines) >= count:
            return lines
        time.sleep(0.05)
    return log.read_text().splitlines() if log.exists() else []


def last_args(client, name):
    return client.signals(name)[-1]["args"]


def test_sign_in_figures_token_bulletin_update_and_sign_out(tmp_path, home, make_fake_service):
    service = make_fake_service(account=ACCOUNT)
    env, log = opener(tmp_path)
    client = Harness(home, service.service_json, env)
    try:
        # ---- sign in: the account comes from the answer, the password from its "pwd" ----
        client.invoke("login", "demo", "demo-pass")
        assert client.wait_signal("loginStatus")[0]["args"] == [True, ""]
        sent = service.records("api", "/api/socks/login")[0]
        assert (sent.field("username"), sent.field("password")) == ("demo", "demo-pass")
        assert {k: client.get(user=k) for k in ("userName", "uid", "token", "sessionId", "password")} == {
            "userName": "demo", "uid": 4242, "token": "tok-first", "sessionId": "sid-demo",
            "password": "demo-pass"}
        assert client.get("isLogin") is True
        assert (home / "Documents" / "ORV_Config" / "proxy.json").exists()

        # ---- the figures: each route's own success value, only present keys written ----
        service.push("api", "/api/socks/get_ip", Reply(body={"code": 0, "msg": "", "ret_data": {"ip_num": 37}}))
        service.push("api", "/api/limitInfo",
                     Reply(body={"code": 0, "msg": "", "ret_data": {"expire_time": 1999999999}}))
        service.push("api", "/api/userflow",
                     Reply(body={"code": 1, "msg": "", "data": {"balance": 500, "all_buy": 900}}))
        # One after another: the expiry decides the flow answer's message.
        for method, args, name in [("getUserIpNumber", ["1"], "getUserIpNumsStatus"),
                                   ("getUserExpTime", [], "getUserExpTimeStatus"),
                                   ("getUserFlow", [], "getUserFlowStatus")]:
            client.invoke(method, *args)
            assert client.wait_signal(name)[0]["args"] == [True, ""], name
        assert (client.get(user="ipNums"), client.get(user="expireUTC"), client.get(user="uid")) == \
            (37, 1999999999, 4242)
        assert service.records("api", "/api/userflow")[0].field("uid") == "4242"

        # ---- a token older than its lifetime: renewed by a sign-in, the page opens with the old one ----
        service.account["token"] = "tok-second"
        time.sleep(1.1)  # the duplicate guard admits one sign-in a second
        client.set(user="tokenUTC", value=client.get("clockShiftSecs") + int(time.time()) - 3571)
        client.invoke("jumpUrl", WEBSITE + "user", True)
        assert opened(log, 1) == [WEBSITE + "user?autologin=tok-first"]
        client.wait_signal("loginStatus", 2)
        assert len(service.records("api", "/api/socks/login")) == 2
        assert client.get(user="token") == "tok-second"
        # Fresh now: no sign-in, the new token rides along; an advertiser's page gets none.
        client.invoke("jumpUrl", WEBSITE + "pay", True)
        client.invoke("jumpUrl", "https://ads.example/offer", True)
        assert opened(log, 3)[1:] == [WEBSITE + "pay?autologin=tok-second", "https://ads.example/offer"]
        assert len(service.records("api", "/api/socks/login")) == 2

        # ---- a bulletin: listed, marked read, kept enciphered in the user's file ----
        bulletin = {"id": 7, "createTime": 1700000000, "title": "Maintenance window", "content": "Sunday"}
        service.push("api", "/api/JuheMsg", Reply(body={"code": 1, "msg": "", "data": [bulletin]}))
        client.invoke("getPublishMsgApiReq")
        assert client.wait_signal("publishMsgStatus")[0]["args"] == [True, ""]
        form = service.records("api", "/api/JuheMsg")[0]
        assert form.field("starttime") == "0" and abs(int(form.field("endtime")) - time.time()) < 60
        listed = client.invoke("getPublishMsgInfo")
        assert [(m["qId"], m["qTitle"], m["qRead"]) for m in listed] == [(7, "Maintenance window", False)]
        client.invoke("setPublishReaded", 7)
        stored = home / "Documents" / "ORV_Config" / "demo_publshInfo.json"
        assert stat.S_IMODE(stored.stat().st_mode) == 0o600
        assert b"Maintenance" not in stored.read_bytes()

        # ---- the update check: a newer version is offered with its download address ----
        service.push("api", "/api/client/socks_qt_check_update", Reply(body={
            "code": 1, "msg": "", "ret_data": {"version": "218", "show_version": "2.1.8", "desc": "Fixes",
                                               "down_url": service.url("api", "/pkg/client.deb"),
                                               "force_update": "false", "download_path": ""}}))
        client.invoke("checkUpdate")
        assert client.wait_signal("updateStatus")[0]["args"] == [True, ""]
        assert service.records("api", "/api/client/socks_qt_check_update")[0].field("version") == "217"
        assert (client.get("isNeedUpdate"), client.get("updateVersion"), client.get("updateDownUrl")) == \
            (True, "218", service.url("api", "/pkg/client.deb"))

        # ---- sign out: token "0", time 0, the account kept ----
        client.invoke("loginOut")
        assert client.wait_signal("loginOutStatus")[0]["args"] == [True, ""]
        assert (client.get(user="token"), client.get(user="tokenUTC"), client.get(user="userName")) == \
            ("0", 0, "demo")
        assert client.get("isLogin") is False
    finally:
        logged = client.stop()
    for secret in ("demo-pass", "tok-first", "tok-second"):
        assert secret not in logged, secret

    # A new start reads the bulletin back with its read mark.
    again = Harness(home, service.service_json, env)
    try:
        again.set(user="userName", value="demo")
        again.run("call", function="readPublishInfo", args=[])
        assert [(m["qId"], m["qRead"]) for m in again.invoke("getPublishMsgInfo")] == [(7, True)]
    finally:
        again.stop()
