"""What the client's six senders put on the wire, as the fake fake_service receives it: the common
headers in their order, the parts in order with `lang` last, bare GETs, engine posts without the
account's headers, file parts, and traces and logs that never hold a secret."""
import time

import pytest

from client_support import ACCOUNT_HEADERS, client, names_in_order  # noqa: F401
from fakes.web import Reply

FORM_SENDERS = [
    ("httpRequestFormdate", {}),
    ("httpRequestFormdateWithTimeout", {"seconds": 10}),
    ("syncHttpPost", {}),
]
ROUTE = "/api/socks/config"


def sign_in(client, name="alice", token="tok-1", session="sid-1"):
    client.set(user="userName", value=name)
    client.set(user="token", value=token)
    client.set(user="sessionId", value=session)


@pytest.mark.parametrize("sender,extra", FORM_SENDERS)
def test_form_post_carries_the_headers_in_order_and_lang_last(client, fake_service, sender, extra):
    sign_in(client)
    before = int(time.time())
    client.send(sender, ROUTE, base="webDomain", parts=[("username", "alice"), ("type", "名字")], **extra)
    record = fake_service.wait_for("api", ROUTE)[0]
    assert record.method == "POST" and record.target == ROUTE
    # Qt's own headers may sit between ours; ours keep their order.
    assert names_in_order(record.header_lines, ACCOUNT_HEADERS) == ACCOUNT_HEADERS
    expected = {"session-id": "sid-1", "platform": "pc", "oem": "orvanat", "language": "en",
                "cpu-arch": client.get("cpuArch"), "channel": "normal", "union-id": client.get("uuid"),
                "version": "217", "username": "alice", "Authorization": "Bearer tok-1"}
    assert {name: record.header(name) for name in expected} == expected
    assert before <= int(record.header("timestamp")) <= int(time.time())
    parts = record.parts()
    assert [(p.name, p.value) for p in parts] == [("username", b"alice"), ("type", "名字".encode()), ("lang", b"")]
    assert all(p.header_lines == [f'Content-Disposition: form-data; name="{p.name}"'] for p in parts)


def test_account_headers_before_sign_in_after_sign_out_and_a_fresh_timestamp(client, fake_service):
    client.send("httpRequestFormdate", ROUTE, base="webDomain", guard=False)
    client.set(user="token", value="0")  # what a sign-out leaves
    time.sleep(1.1)
    client.send("httpRequestFormdate", ROUTE, base="webDomain", guard=False)
    before, after = fake_service.wait_for("api", ROUTE, 2)
    assert before.header("Authorization") == "Bearer "
    assert before.header("session-id") in ("", None)  # an unknown value goes out empty or not at all
    assert after.header("Authorization") == "Bearer 0"
    assert int(after.header("timestamp")) > int(before.header("timestamp"))


def test_lang_follows_the_choice_while_the_language_header_stays_english(client, fake_service):
    got = []
    for choice, expected in [(None, ""), ("繁體中文", "traditional"), ("English", "en"), ("Klingon", "en")]:
        if choice:
            client.invoke("setSelectLang", choice)
        client.send("syncHttpPost", ROUTE, base="webDomain", parts=[("a", "1")])
        record = fake_service.records("api", ROUTE)[-1]
        got.append((record.field_names[-1], record.field("lang"), record.header("language")))
        assert expected == record.field("lang")
    assert all(name == "lang" and header == "en" for name, _, header in got)
    assert len(client.signals("langChanged")) == 2


@pytest.mark.parametrize("sender", ["httpRequestByGet", "syncHttpGet"])
def test_gets_are_bare(client, fake_service, sender):
    sign_in(client)
    client.send(sender, "/ClientSource/img.json", base="webDomain", query={"a": "1 2"})
    record = fake_service.wait_for("api", "/ClientSource/img.json")[0]
    assert record.method == "GET" and record.target == "/ClientSource/img.json?a=1%202"
    assert names_in_order(record.header_lines, ACCOUNT_HEADERS) == []
    assert record.body == b""


def test_public_ip_get_is_bare_and_returns_the_body_untrimmed(client, fake_service):
    sign_in(client)
    fake_service.push("echo", "/ip", Reply(200, "203.0.113.9\n"), Reply(500, "203.0.113.9"))
    assert client.send("getPublicIPv4By3RdApi", fake_service.public_ip_url) == "203.0.113.9\n"
    assert client.send("getPublicIPv4By3RdApi", fake_service.public_ip_url) == ""
    records = fake_service.records("echo", "/ip")
    assert [r.target for r in records] == ["/ip", "/ip"]
    assert all(names_in_order(r.header_lines, ACCOUNT_HEADERS) == [] for r in records)


@pytest.mark.parametrize("sender,extra", FORM_SENDERS)
def test_engine_posts_carry_no_account_secrets(client, fake_service, sender, extra):
    sign_in(client, token="tok-secret", session="sid-secret")
    client.set("localApiBase", "https://" + fake_service.hosts["api"])  # the engine's base, here the fake
    client.send(sender, "/api/get_server_status", base="localApiBase", **extra)
    record = fake_service.wait_for("api", "/api/get_server_status")[0]
    assert names_in_order(record.header_lines, ACCOUNT_HEADERS) == ACCOUNT_HEADERS[1:-1]
    assert "tok-secret" not in "\n".join(record.header_lines) and "sid-secret" not in "\n".join(record.header_lines)
    assert record.field_names == ["lang"]


def test_file_parts_name_their_path_and_an_unreadable_file_is_left_out(client, fake_service, tmp_path):
    picture = tmp_path / "shot 1.png"
    picture.write_bytes(b"\x89PNG\r\n\x1a\n--not-a-boundary\r\n")
    parts = [{"name": "content", "value": "hello"}, {"name": "file", "file": str(picture)},
             {"name": "file", "file": str(tmp_path / "missing.png")}]
    client.send("syncHttpPost", "/api/suggestionBox", base="webDomain", parts=parts)
    record = fake_service.wait_for("api", "/api/suggestionBox")[0]
    got = record.parts()
    assert [(p.name, p.filename) for p in got] == [("content", None), ("file", str(picture)), ("lang", None)]
    assert got[1].header_lines[0] == f'Content-Disposition: form-data; name="file";filename="{picture}"'
    assert got[1].value == picture.read_bytes()
    assert "missing.png" in client.stderr


SECRET_FIELDS = {"password": "pw-Value-1", "pwd": "pwd-Value-2", "token": "tok-Value-3",
                 "user_session": "us-Value-4", "session_id": "sid-Value-5", "sessionid": "sid-Value-6",
                 "authsession": "as-Value-7"}


@pytest.mark.parametrize("sender,extra", FORM_SENDERS)
def test_the_trace_masks_secret_fields(client, fake_service, sender, extra):
    parts = [("username", "alice"), ("remark", "名字 x"), ("empty", "")] + list(SECRET_FIELDS.items())
    client.send(sender, ROUTE, base="webDomain", parts=parts, **extra)
    record = fake_service.wait_for("api", ROUTE)[0]
    assert [(p.name, p.text) for p in record.parts()][:-1] == parts  # the wire keeps the values
    log = client.stop()
    trace = next(line for line in log.splitlines() if "post_data:" in line and ROUTE in line)
    assert "username=alice|remark=名字 x|empty=|" in trace and trace.endswith("lang=|")
    for name, value in SECRET_FIELDS.items():
        assert f"{name}=" in trace and value not in log, name


def test_a_run_with_known_secrets_never_logs_them(make_fake_service, home):
    """A sign-in answer, a token answer, secret form fields, headers and a bind upload, all with
    known values; none of them may reach standard error."""
    from client_support import Harness
    secrets = {"password": "Known-Pass-41", "token": "Known-Token-42", "session": "Known-Session-43",
               "user_session": "Known-UserSession-44"}
    fake_service = make_fake_service(account={"password": secrets["password"], "token": secrets["token"],
                                    "session_id": secrets["session"], "username": "alice"})
    client = Harness(home, fake_service.service_json)
    try:
        client.set(user="userName", value="alice")
        client.set(user="password", value=secrets["password"])
        client.set(user="token", value=secrets["token"])
        client.set(user="sessionId", value=secrets["session"])
        client.send("syncHttpPost", "/api/socks/login", base="webDomain",
                    parts=[("username", "alice"), ("password", secrets["password"])])
        client.send("syncHttpPost", "/api/SetToken", base="webDomain", parts=[("token", secrets["token"])])
        fake_service.push("api", "/api/socks/login", Reply(200, "not json " + secrets["token"]))
        client.send("syncHttpPost", "/api/socks/login", base="webDomain", parts=[("pwd", secrets["password"])])
        client.send("syncHttpPost", "/api/get_line_list", base="webDomain4Line",
                    parts=[("user_session", secrets["user_session"]), ("session_id", secrets["session"])])
        client.set("localApiBase", "https://" + fake_service.hosts["api"])
        client.send("syncHttpPost", "/api/set_port_session", base="localApiBase", tag="50001:1:203.0.113.5",
                    parts=[("user_session", fake_service.encipher("alice")), ("session_id", secrets["session"])])
        assert len(fake_service.records("api", "/api/socks/login")) == 2
    finally:
        log = client.stop()
    assert "post_data:" in log
    for name, value in secrets.items():
        assert value not in log, name


def test_a_run_with_the_real_engine_never_logs_the_secrets(make_fake_service, home):
    """The client starts the real engine with a known account; the probe, the engine's own output
    (which the client logs) and the requests that follow a running engine hold none of it."""
    from client_support import Harness
    from conftest import free_port
    secrets = {"password": "Engine-Pass-51", "token": "Engine-Token-52", "session": "Engine-Session-53"}
    fake_service = make_fake_service(account={"token": secrets["token"], "session_id": secrets["session"]})
    client = Harness(home, fake_service.service_json)
    try:
        for field, value in [("userName", "alice"), ("password", secrets["password"]),
                             ("token", secrets["token"]), ("sessionId", secrets["session"])]:
            client.set(user=field, value=value)
        start = free_port("0.0.0.0")
        for member, value in [("apiPort", free_port("0.0.0.0")), ("programPort", free_port("0.0.0.0")),
                              ("startPort", start), ("portNum", 1)]:
            client.set(member, value)
        assert client.invoke("startProxy") is True
        status = client.wait_signal("sendServerStatus", timeout=30)[0]
        assert status["args"][0] is True
        fake_service.wait_for("api", "/api/todayList/getInfo")
        client.invoke("stopProxy")
    finally:
        log = client.stop()
    assert "dealGetServerStatus" in log and "GetContinentsList" in log  # the engine's log is in the client's
    for name, value in secrets.items():
        assert value not in log, name
