"""The batch-bind links that the client's API page composes, run by curl against the real engine
with the engine's fake web interface, RPC gateway and upstream gateway: the engine reads the
values as the page gave them (spaces, "&" and the "+" of an enciphered server included), binds the
lines, and a bound port carries a SOCKS5 request to a local web server."""
import subprocess

from client_support import client  # noqa: F401
from conftest import free_port
from fakes.gateway import Gateway
from fakes.web_interface import LINE_LIST, UNLIMIT_LIST
from tanglet_support import Origin
from test_batch_bind import INNER_IP, ca, ip_info, service  # noqa: F401


def curl(*args):
    r = subprocess.run(["curl", "-sS", "--max-time", "60", *args], capture_output=True, timeout=90)
    assert r.returncode == 0, r.stderr.decode(errors="replace")
    return r.stdout.decode()


def test_socks5_link_binds_the_named_area_and_a_bound_port_relays(client, service, ip):
    s = service()
    origin = Origin(ip)
    upstream = Gateway(ip, "mixed", port=6000)
    try:
        client.set("localIp", value=ip)
        client.set("apiPort", value=s.options["api_port"])
        start = free_port("0.0.0.0")
        link = client.invoke("createApiLink", "United States", "", "", "", "AT&T", "2", str(start), "txt", "", "")
        assert link == (f"http://{ip}:{s.options['api_port']}/ip/numerous_bind?num=2&country=United%20States"
                        f"&state=random&city=random&isp=AT%26T&zip=random&t=txt&port={start}&plantype=0")

        s.web.push(LINE_LIST, s.web.line_list([ip_info(1, "US"), ip_info(2, "US")]))
        text = curl(link)
        assert text == (f"{INNER_IP}:{start}   success   9.8.7.1   US-NY-NewYork\r\n"
                        f"{INNER_IP}:{start + 1}   success   9.8.7.2   US-NY-NewYork\r\n")
        form = s.web.calls(LINE_LIST)[0].form()
        assert (form["country"], form["isp"], form["num"]) == ("United States", "AT&T", "2"), form
        assert sorted(s.sessions()) == [start, start + 1]

        assert curl("--socks5", f"127.0.0.1:{start}", origin.url("/through")) == "hello /through"
        assert upstream.seen and upstream.seen[-1][2] == f"{origin.host}:{origin.port}"
    finally:
        upstream.close()
        origin.close()


def test_unlimited_link_carries_the_enciphered_server_whole(client, service, ip):
    s = service()
    client.set("localIp", value=ip)
    client.set("apiPort", value=s.options["api_port"])
    client.set(user="server", value=ip)
    start = free_port("0.0.0.0")
    # The cipher's output is new at each call; one that holds "+" is what a plain link broke.
    for _ in range(200):
        link = client.invoke("createApiLinkUnlimit", "1", str(start), "txt")
        if "%2B" in link:
            break
    else:
        raise AssertionError("no enciphered server held a '+'")
    prefix = f"http://{ip}:{s.options['api_port']}/ip/numerous_bind?num=1&t=txt&port={start}&plantype=unlimit&unlimit_server="
    assert link.startswith(prefix) and "+" not in link and "/" not in link[len(prefix):]

    s.web.push(UNLIMIT_LIST, s.web.line_list([ip_info(1, "US")]))
    text = curl(link)
    assert text.startswith(f"{INNER_IP}:{start}   success   9.8.7.1"), text
    assert s.web.calls(UNLIMIT_LIST)[0].form()["plantype"] == "unlimit"
    (frame,) = s.gateway.received("SessionBatchAuth")
    assert frame.body["List"][0]["UnlimitServer"] == ip and frame.address == (ip, 6102)
