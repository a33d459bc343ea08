"""The local HTTP interface's routes, byte for byte, against the real engine."""
import http.server
import socket
import threading

import pytest

from engine_util import JSON_TYPE as JSON, call, engine_options, multipart, post_form

TEXT = "text/plain; charset=utf-8"
FORBIDDEN = (403, JSON, b'{"code":-1,"data":{},"msg":"forbidden"}')
PARAMETER_ERROR = (200, JSON, b'{"code":-1,"data":{},"msg":"__PARAMETER_ERROR"}')
NOT_FOUND = (404, "text/plain", b"404 page not found")


@pytest.fixture
def engine(start_engine, service_config, ip):
    options = engine_options()
    e = start_engine(options, config=service_config(gateway_default="gw.test.invalid"))
    e.wait_serving(ip)
    return ip, options["api_port"]


def alive(ip, port):
    assert call(ip, port, "POST", "/api/get_server_status")[0] == 200


ROUTES = [
    ("POST", "/api/get_server_status", {}, (200, JSON, b'{"code":0,"data":"gw.test.invalid:6000","msg":"Started successfully"}')),
    ("POST", "/api/changePort", {}, (200, None, b"")),
    ("POST", "/api/get_proxy_port", {}, (200, JSON, b'{"code":0,"data":null,"msg":"OK"}')),
    ("POST", "/api/checkApiPort", {}, (200, JSON, b'{"code":0,"data":[],"msg":"OK"}')),
    ("POST", "/api/reset_port", {"start_port": "51000", "port_num": "5"}, (200, JSON, b'{"code":0,"data":"reset finished","msg":"OK"}')),
    ("POST", "/api/freed_proxy_port", {"islimit": "0"}, (200, JSON, b'{"code":0,"data":{},"msg":"OK"}')),
    ("POST", "/api/close", {}, (200, JSON, b'{"code":0,"data":"close done","msg":"OK"}')),
    ("POST", "/api/close", {}, (200, JSON, b'{"code":0,"data":"close done","msg":"OK"}')),
    ("POST", "/api/start", {}, (200, JSON, b'{"code":0,"data":"start ..","msg":"OK"}')),
    ("POST", "/api/set_port_session", {"port": "50001", "lang": "en"}, PARAMETER_ERROR),
    ("POST", "/api/set_port_session_todaylist", {}, PARAMETER_ERROR),
    ("POST", "/api/change_port_session", {}, PARAMETER_ERROR),
    ("POST", "/api/check_port_session", {}, PARAMETER_ERROR),
    ("POST", "/api/set_port_ISP", {}, PARAMETER_ERROR),
    ("POST", "/api/del_port_session", {"port": ""}, PARAMETER_ERROR),
    ("POST", "/api/checkProxy", {}, (200, JSON, b'{"code":-2,"data":{},"msg":"network not ok"}')),
    ("GET", "/ip/set_todaylist_session?ip=1.2.3.4", None,
     (200, JSON, b'{"code":-1,"data":"","msg":"Please get the TodayList information"}')),
    # The web interface cannot be reached: its empty answer does not decode.
    ("GET", "/ip/get_todaylist", None, (200, JSON, b'{"code":-1,"data":"","msg":""}')),
    ("GET", "/ip/numerous_bind?num=1", None, (200, TEXT, b"unexpected end of JSON input")),
    # Unknown paths and the other method.
    ("GET", "/api/get_server_status", None, NOT_FOUND),
    ("POST", "/ip/get_todaylist", {}, NOT_FOUND),
    ("POST", "/api/nothing", {}, NOT_FOUND),
    ("GET", "/", None, NOT_FOUND),
]


def test_route_answers(engine):
    ip, port = engine
    for method, path, fields, expected in ROUTES:
        if fields is None:
            got = call(ip, port, method, path)
        else:
            got = post_form(ip, port, path, fields)
        assert got == expected, (method, path)


def test_malformed_forms_get_the_route_failure_and_serving_goes_on(engine):
    ip, port = engine
    body, ctype = multipart({"port": "50001"})
    cases = [
        (body[:-10], ctype),                                         # cut before the closing delimiter
        (body, "multipart/form-data"),                               # no boundary
        (b"port=%zz&sn=%", "application/x-www-form-urlencoded"),     # broken escapes
        (b"\x00\xff" * 100, "multipart/form-data; boundary=x"),
    ]
    for data, content_type in cases:
        assert call(ip, port, "POST", "/api/set_port_session", data, {"Content-Type": content_type}) == PARAMETER_ERROR
    # An oversized body is refused; the interface still serves.
    # The length alone decides: the refusal comes before any of the body is read.
    with socket.create_connection((ip, port)) as s:
        s.sendall(b"POST /api/set_port_session HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                  b"Content-Type: application/x-www-form-urlencoded\r\nContent-Length: 2097152\r\n\r\n")
        assert s.makefile("rb").readline().startswith(b"HTTP/1.1 413")
    alive(ip, port)


GUARDS = [
    ("/api/get_server_status", {"Origin": "http://evil.example"}, False),
    ("/api/get_server_status", {"Origin": "null"}, False),
    ("/api/get_server_status", {"Host": "evil.example"}, False),
    ("/api/get_server_status", {"Host": "127.0.0.1.evil.example:80"}, False),
    ("/api/get_server_status", {"Host": "localhost"}, True),
    ("/api/get_server_status", {"Host": "127.3.4.5:9"}, True),
    ("/api/get_server_status", {"Host": "[::1]:80"}, True),
    ("/api/get_server_status", {"Sec-Fetch-Site": "cross-site"}, True),  # only Origin and Host count here
    ("/ip/set_todaylist_session", {"Origin": "http://evil.example"}, False),
    ("/ip/set_todaylist_session", {"Sec-Fetch-Site": "cross-site"}, False),
    ("/ip/set_todaylist_session", {"Sec-Fetch-Site": "same-origin"}, False),
    ("/ip/set_todaylist_session", {"Sec-Fetch-Site": "none"}, True),
    ("/ip/set_todaylist_session", {"Host": "192.168.1.20:8080"}, True),  # the user's programs on the network
]


def test_requests_a_web_page_could_send_are_refused(engine):
    ip, port = engine
    for path, headers, allowed in GUARDS:
        method = "POST" if path.startswith("/api/") else "GET"
        got = call(ip, port, method, path, b"", headers)
        if allowed:
            assert got[0] == 200, (path, headers)
        else:
            assert got == FORBIDDEN, (path, headers)
    # Without any Host header (HTTP/1.0) the origin of the request is unknown.
    with socket.create_connection((ip, port)) as s:
        s.sendall(b"POST /api/get_server_status HTTP/1.0\r\nContent-Length: 0\r\n\r\n")
        assert s.makefile("rb").readline().startswith(b"HTTP/1.0 403")


class FakeProxy(http.server.BaseHTTPRequestHandler):
    """An HTTP proxy that answers every request with the URL it was asked for."""
    seen = []

    def do_GET(self):
        FakeProxy.seen.append(self.path)
        body = f"via proxy: {self.path}".encode()
        self.send_response(200)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def log_message(self, *args):
        pass


@pytest.fixture
def fake_proxy():
    # The port check always goes through 127.0.0.1; the kernel picks the port.
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), FakeProxy)
    FakeProxy.seen = []
    threading.Thread(target=server.serve_forever, daemon=True).start()
    yield server.server_address[1]
    server.shutdown()
    server.server_close()


def test_port_check_answers_curl_output(engine, fake_proxy):
    ip, port = engine
    url = f"http://{ip}/check?x=1"
    assert post_form(ip, port, "/api/check_port_status", {"port": str(fake_proxy), "check_url": url}) == (
        200, TEXT, f"via proxy: {url}".encode())
    assert FakeProxy.seen == [url]


@pytest.mark.parametrize("port_value,url", [
    ("{proxy}", ""),                      # no URL: nothing is fetched, empty answer
    ("{proxy}", "-K/etc/passwd"),         # never read as an option
    ("{proxy}", "--config=/etc/passwd"),
    ("{proxy}", "file:///etc/passwd"),
    ("{proxy}", "ftp://127.0.0.1/x"),
    ("{proxy}", "http://"),
    ("0", "http://127.0.0.1/"),
    ("65536", "http://127.0.0.1/"),
    ("-1", "http://127.0.0.1/"),
    ("1 --config /etc/passwd", "http://127.0.0.1/"),
    ("", "http://127.0.0.1/"),
])
def test_port_check_refuses_arguments_curl_must_not_see(engine, fake_proxy, port_value, url):
    ip, port = engine
    fields = {"port": port_value.format(proxy=fake_proxy), "check_url": url}
    assert post_form(ip, port, "/api/check_port_status", fields) == (200, TEXT, b"")
    assert FakeProxy.seen == []
    alive(ip, port)


def test_port_check_of_a_closed_port_answers_empty(engine, ip):
    ip, port = engine
    assert post_form(ip, port, "/api/check_port_status", {"port": "1", "check_url": f"http://{ip}/"}) == (200, TEXT, b"")
