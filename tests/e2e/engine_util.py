"""Helpers shared by the engine's end-to-end tests: a full command line and plain HTTP calls."""
import http.client
import uuid

from conftest import free_port
from fakes.text_cipher import md_encode

# The keys of service.json the tests encipher with, and the content type of the routes' JSON answers.
MAIN_KEY = "pyjhtsswi.cde"
FILE_KEY = "vnRelay"
PLAN_KEY_KEY = "orvk"
JSON_TYPE = "text/html; charset=utf-8"


def engine_options(**overrides) -> dict:
    """A complete, valid set of options with an API port free on every address."""
    options = {
        "api_port": free_port("0.0.0.0"),
        "user": "alice",
        "proxy_port_start": 50000,
        "proxy_port_num": 10,
        "inner_ip": "127.0.0.1",
        "udp_port": free_port("127.0.0.1", kind=2),  # SOCK_DGRAM
    }
    options.update(overrides)
    return {k: v for k, v in options.items() if v is not None}


def call(ip: str, port: int, method: str, path: str, body: bytes = b"", headers: dict | None = None,
         timeout: float = 30):
    """One request; gives (status, Content-Type or None, body bytes)."""
    conn = http.client.HTTPConnection(ip, port, timeout=timeout)
    hdrs = {"Host": f"127.0.0.1:{port}"}
    hdrs.update(headers or {})
    conn.request(method, path, body=body, headers={k: v for k, v in hdrs.items() if v is not None})
    r = conn.getresponse()
    result = (r.status, r.getheader("Content-Type"), r.read())
    conn.close()
    return result


def multipart(fields: dict) -> tuple[bytes, str]:
    boundary = uuid.uuid4().hex
    out = b""
    for k, v in fields.items():
        v = v.encode() if isinstance(v, str) else v
        out += f"--{boundary}\r\nContent-Disposition: form-data; name=\"{k}\"\r\n\r\n".encode() + v + b"\r\n"
    out += f"--{boundary}--\r\n".encode()
    return out, f"multipart/form-data; boundary={boundary}"


def post_form(ip: str, port: int, path: str, fields: dict, headers: dict | None = None, timeout: float = 30):
    body, ctype = multipart(fields)
    h = {"Content-Type": ctype}
    h.update(headers or {})
    return call(ip, port, "POST", path, body, h, timeout)


def bind_form(sn: str, server: str, client_ip: str, port, session_id: str, /, **overrides) -> dict:
    """The single bind's form of one line, as the client sends it (sn and server enciphered).
    An override of None leaves that field out."""
    form = {
        "user_session": md_encode("alice", MAIN_KEY),
        "area": "US-Dallas-Texas",
        "sn": md_encode(sn, MAIN_KEY),
        "server": md_encode(server, MAIN_KEY),
        "client_ip": client_ip,
        "port": str(port),
        "session_id": session_id,
        "user_type": "3",
        "flow_limit": "0",
        "expired_time": "1700000000",
        "region": "US",
        "plan_type_key": "",
        "unlimit_server": "",
        "lang": "en",
    }
    form.update(overrides)
    return {k: v for k, v in form.items() if v is not None}
