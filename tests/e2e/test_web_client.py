"""The engine's web client against local HTTP and HTTPS servers: trust store and host-name checks,
SNI, the form POST and the GET as the service's web interface sees them, answers whatever their
status, no redirects, and the failure prints of the form POST."""
import socket
import threading

import pytest

from conftest import free_port
from fakes.tls import TestCA
from fakes.web import Reply, WebServer
from webfetch import webfetch

NAME = "api.orvanet.test"


@pytest.fixture(scope="module")
def ca(tmp_path_factory):
    return TestCA(tmp_path_factory.mktemp("ca"))


@pytest.fixture
def https(ca, ip, tmp_path):
    """An HTTPS server on the test's address whose certificate names NAME and that address."""
    cert = ca.issue(f"server-{ip}", dns=(NAME,), ips=(ip,))
    with WebServer(ip, cert) as server:
        yield server


@pytest.fixture
def http(ip):
    with WebServer(ip) as server:
        yield server


def test_https_get_with_ca_file_by_address_and_by_name(https, ca, ip):
    https.route("GET", "/get_continents_listV2", lambda r: Reply(200, '{"code":1,"data":[]}'))

    by_address = webfetch("get", https.url("/get_continents_listV2?session_id=s%201&x="), "--ca", str(ca.ca_file))
    assert by_address.result == {"ok": True, "body": '{"code":1,"data":[]}'}
    by_name = webfetch("get", https.url("/get_continents_listV2", host=NAME), "--ca", str(ca.ca_file), "--via", ip)
    assert by_name.result["ok"], by_name.result
    assert by_address.printed == by_name.printed == []

    first, second = https.requests
    assert first.target == "/get_continents_listV2?session_id=s%201&x="
    assert first.headers["host"] == f"{ip}:{https.port}"
    assert first.headers["user-agent"] == "Quernvale"
    assert first.server_name is None  # an IP literal is never sent as SNI
    assert second.headers["host"] == f"{NAME}:{https.port}"
    assert second.server_name == NAME


def test_gets_at_once_on_several_threads_each_get_their_own_answer(https, ca, ip):
    https.route("GET", "/page", lambda r: Reply(200, r.query["i"][0]))
    run = webfetch("get", https.url("/page", host=NAME), "--ca", str(ca.ca_file), "--via", ip, "--times", "16")
    assert run.result["bodies"] == [str(k) for k in range(16)]


@pytest.mark.parametrize("trust, host, error", [
    ("system", None, "certificate verify failed"),  # the test CA is not in the system's store
    ("ca", "other.orvanet.test", "certificate verify failed"),  # a name the certificate does not hold
])
@pytest.mark.parametrize("method", ["get", "post"])
def test_https_refused_without_trust_or_with_another_name(https, ca, ip, trust, host, error, method):
    args = [method, https.url("/", host=host), "--via", ip]
    if trust == "ca":
        args += ["--ca", str(ca.ca_file)]
    run = webfetch(*args)
    assert run.result["ok"] is False
    if method == "get":
        assert error in run.result["error"]
    else:
        assert len(run.printed) == 1 and run.printed[0].startswith("111 ") and error in run.printed[0]
    assert https.requests == []


def test_missing_ca_file_fails_before_any_request(tmp_path):
    run = webfetch("get", "https://127.0.0.1:1/", "--ca", str(tmp_path / "absent.pem"))
    assert run.result["ok"] is False


@pytest.mark.parametrize("scheme", ["http", "https"])
def test_form_post_reaches_the_server_as_sent(scheme, http, https, ca):
    server = https if scheme == "https" else http
    seen = []
    server.route("POST", "/api/get_line_list", lambda r: (seen.append(r.form()), Reply(200, '{"code":0}'))[1])
    fields = {"country": "US", "state": "", "user": "q\"uo\\te", "pwd": "line\r\nbreak --x-- \u00e9",
              "num": "5"}
    args = ["post", server.url("/api/get_line_list"), "--ca", str(ca.ca_file)] + [f"{k}={v}" for k, v in fields.items()]

    one, two = webfetch(*args), webfetch(*args)
    assert one.result == two.result == {"ok": True, "body": '{"code":0}'}
    assert one.printed == []
    assert seen == [fields, fields]
    a, b = server.requests
    assert a.headers["user-agent"] == "NorVik"
    assert a.headers["connection"] == "close"
    assert a.headers["content-type"].startswith("multipart/form-data; boundary=")
    assert a.headers["content-type"] != b.headers["content-type"]  # a fresh boundary per request


@pytest.mark.parametrize("method", ["get", "post"])
@pytest.mark.parametrize("status, extra", [(500, {}), (404, {}), (302, {"Location": "/elsewhere"})])
def test_any_status_gives_its_body_and_no_redirect_is_followed(http, method, status, extra):
    http.route(method.upper(), "/api/todayList/getNum", lambda r: Reply(status, f"body of {status}", extra))
    http.route(method.upper(), "/elsewhere", lambda r: Reply(200, "followed"))
    run = webfetch(method, http.url("/api/todayList/getNum"), "n=1")
    assert run.result == {"ok": True, "body": f"body of {status}"}
    assert [r.path for r in http.requests] == ["/api/todayList/getNum"]


def truncating_server(ip, tls=None):
    """Sends the head of an answer whose body never fully arrives (over TLS without close_notify)."""
    listener = socket.create_server((ip, 0))

    def serve():
        conn, _ = listener.accept()
        if tls:
            conn = tls.wrap_socket(conn, server_side=True)
        conn.recv(65536)
        conn.sendall(b"HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nonly ten b")
        conn.close()
        listener.close()

    threading.Thread(target=serve, daemon=True).start()
    return listener.getsockname()[1]


def test_failures_give_nothing_and_print_where_they_happened(ip, ca):
    refused = f"http://{ip}:{free_port(ip)}/api/api_record_upload"
    tls = ca.issue(f"cut-{ip}", ips=(ip,)).server_context()
    cases = [
        (["post", refused], "111 Connection refused"),
        (["post", f"http://{ip}:{truncating_server(ip)}/x"], "222 unexpected EOF"),
        (["post", f"https://{ip}:{truncating_server(ip, tls)}/x", "--ca", str(ca.ca_file)], "222 unexpected EOF"),
        (["post", "ftp://host/x"], "unsupported protocol scheme"),
        (["post", "not a url"], "invalid URL"),
        (["post", "http://[::1]:8099/x"], "111 ip version error"),
    ]
    for args, printed in cases:
        run = webfetch(*args)
        assert run.result == {"ok": False}, args
        assert run.printed == [printed], args

    get = webfetch("get", refused)
    assert get.result == {"ok": False, "error": "Connection refused"}
    assert get.printed == []


def test_lookup_gives_ipv4_addresses():
    found = webfetch("lookup", "localhost").result
    assert found["ok"] and "127.0.0.1" in found["addresses"]
    assert all(":" not in a for a in found["addresses"])
