"""The web client's time limits for a server that never answers: 10 s for the GET, 60 s for the
form POST, each counted for the whole request."""
from fakes.tls import TestCA
from fakes.web import SilentServer, WebServer
from webfetch import webfetch


def test_get_ends_after_10_s_when_the_tls_handshake_never_comes(ip, tmp_path):
    with SilentServer(ip) as server:
        run = webfetch("get", f"https://{ip}:{server.port}/get_continents_listV2")
    assert run.result == {"ok": False, "error": "context deadline exceeded"}
    assert 10 <= run.seconds < 15


def test_post_ends_after_60_s_when_the_answer_never_comes(ip, tmp_path):
    ca = TestCA(tmp_path / "ca")
    with WebServer(ip, ca.issue("server", ips=(ip,))) as server:
        server.route("POST", "/api/get_line_list", server.hold)
        run = webfetch("post", server.url("/api/get_line_list"), "--ca", str(ca.ca_file), "num=1")
        assert len(server.requests) == 1  # the request went out; only the answer is missing
    assert run.result == {"ok": False}
    assert run.printed == ["111 context deadline exceeded"]
    assert 60 <= run.seconds < 66
