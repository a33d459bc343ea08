"""The engine's command line, standard input and start-up failures, against the real binary."""
import os
import socket
import subprocess

import pytest

from conftest import ENGINE, wait_for_port
from engine_util import JSON_TYPE as JSON, call, engine_options



def run(args, stdin=b"pw\n", env=None, timeout=30):
    p = subprocess.run([str(ENGINE)] + args, input=stdin, capture_output=True, env=env, timeout=timeout)
    return p.returncode, p.stdout, p.stderr


@pytest.fixture
def env(home, service_config):
    e = dict(os.environ)
    e.update({"HOME": str(home), "ORV_SERVICE_CONFIG": str(service_config(gateway_default="gw.test.invalid"))})
    e.pop("ORV_SESSION_ID", None)
    return e


def args_of(options: dict) -> list[str]:
    return [f"-{k}={v}" for k, v in options.items()]


PARSE_ERRORS = [
    (["-nosuch=1"], b"option provided but not defined: -nosuch\n"),
    (["-api_port=abc"], b'invalid value "abc" for option -api_port: not a decimal integer\n'),
    (["-api_port=0x50"], b'invalid value "0x50" for option -api_port: not a decimal integer\n'),
    (["-api_port="], b'invalid value "" for option -api_port: not a decimal integer\n'),
    (["-udp_port=70000"], b'invalid value "70000" for option -udp_port: out of range\n'),
    (["-proxy_port_start=65536"], b'invalid value "65536" for option -proxy_port_start: out of range\n'),
    (["-proxy_port_num=99999999999999999999"],
     b'invalid value "99999999999999999999" for option -proxy_port_num: out of range\n'),
    (["-user"], b"option needs a value: -user=...\n"),
    (["-=x"], b"bad option syntax: -=x\n"),
]


@pytest.mark.parametrize("args,message", PARSE_ERRORS)
def test_option_that_does_not_parse_ends_with_status_2(env, args, message):
    assert run(["-user=u"] + args, env=env) == (2, b"", message)


@pytest.mark.parametrize("flag", ["-h", "-help", "--help"])
def test_help_prints_nothing(env, flag):
    assert run(["-user=u", flag, "-nosuch=1"], env=env) == (0, b"", b"")


MISSING = [
    ({"user": None}, b"pw\n"),
    ({"user": ""}, b"pw\n"),
    ({"inner_ip": ""}, b"pw\n"),
    ({"api_port": 0}, b"pw\n"),
    ({"proxy_port_start": None}, b"pw\n"),
    ({"proxy_port_num": 0}, b"pw\n"),
    ({"udp_port": None}, b"pw\n"),
    ({}, b""),          # standard input closed at once
    ({}, b"\r\nlater"),  # an empty first line
]


@pytest.mark.parametrize("overrides,stdin", MISSING)
def test_missing_setting_is_a_parameter_error(env, overrides, stdin):
    status, out, _ = run(args_of(engine_options(**overrides)), stdin=stdin, env=env)
    assert (status, out) == (1, b"Parameter error\n")


def test_settings_file_missing_or_malformed(env, tmp_path):
    bad = tmp_path / "bad.json"
    bad.write_text("{ not json")
    for path in (tmp_path / "absent.json", bad):
        env["ORV_SERVICE_CONFIG"] = str(path)
        status, out, err = run(args_of(engine_options()), env=env)
        assert (status, out) == (1, b"")
        assert str(path).encode() in err


def after_gateway_lines(out: bytes) -> bytes:
    lines = out.splitlines(keepends=True)
    assert [l for l in lines if l.startswith(b"Auth= ")] == lines[:3]
    # Each port-opening call prints its range.
    return b"".join(l for l in lines[3:] if not l.startswith(b"InitSocksV2 "))


def test_udp_report_socket_that_cannot_be_set_up(env):
    # A negative port passes the settings check but cannot be connected to.
    status, out, _ = run(args_of(engine_options(udp_port=-1)), env=env)
    assert status == 0
    # Before it, the gateway set-up prints its "Auth=" lines.
    last = after_gateway_lines(out)
    assert last.startswith("Failed to connect to server111\uff0cerr:".encode())
    assert last.count(b"\n") == 1


def test_taken_api_port_ends_with_started_failed(env, ip):
    with socket.socket() as holder:
        holder.bind(("0.0.0.0", 0))
        holder.listen()
        port = holder.getsockname()[1]
        status, out, err = run(args_of(engine_options(api_port=port)), env=env)
    assert status == 0
    assert after_gateway_lines(out) == b"Started failed:Address already in use\n"
    assert b"api proxy listening" in err


def serve(env, args, stdin=b"pw\n"):
    p = subprocess.Popen([str(ENGINE)] + args, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                         stderr=subprocess.PIPE, env=env)
    p.stdin.write(stdin)
    p.stdin.close()
    p.stdin = None  # communicate() must not flush it again
    return p


def stop(p):
    p.kill()
    return p.communicate(timeout=20)


@pytest.mark.parametrize("extra,gateway", [
    ([], b"gw.test.invalid:6000"),
    (["-debug_ip=127.9.9.9", "-debug_port=7100"], b"127.9.9.9:7100"),
    (["-debug_ip=127.9.9.9"], b"gw.test.invalid:6000"),
    (["-debug_port=7100"], b"gw.test.invalid:6000"),
])
def test_serves_the_status_route_with_the_gateway(env, ip, extra, gateway):
    # A negative range start passes the check; arguments after the first non-option are ignored.
    options = engine_options(proxy_port_start=-5)
    p = serve(env, args_of(options) + extra + ["stray", "-nosuch=1"], stdin=b"pw\r\n")
    try:
        wait_for_port(ip, options["api_port"])
        assert call(ip, options["api_port"], "POST", "/api/get_server_status") == (
            200, JSON, b'{"code":0,"data":"' + gateway + b'","msg":"Started successfully"}')
    finally:
        stop(p)


def test_credentials_never_reach_the_output(env, ip):
    options = engine_options(sessionid="SID-option-secret")
    env["ORV_SESSION_ID"] = "SID-env-secret"
    p = serve(env, args_of(options), stdin=b"Pass-secret-123\n")
    try:
        wait_for_port(ip, options["api_port"])
        call(ip, options["api_port"], "POST", "/api/get_server_status")
    finally:
        out, err = stop(p)
    for secret in (b"SID-option-secret", b"SID-env-secret", b"Pass-secret-123"):
        assert secret not in out + err
    assert b"api proxy listening" in err
