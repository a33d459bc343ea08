"""The local stand-in that scripts/run starts while service.json still names the placeholder
hosts: the fake of the service (tests/fakes/service.py) seeded with the demo account of
tests/fakes/demo_seed.json and run by tests/fakes/demo_account.py (today list, IP count, static
IPs, favourites, allow-list and feedback kept for the run), the fake authentication gateway on a
loopback address of its own, the data gateway of the SOCKS5 lines on that address's port 6000
(the service's SOCKS variant and HTTP CONNECT), one static ISP IP on offer and two datacenter IPs
held, each answering SOCKS5 and CONNECT on port 2000 of an address of its own, and a service.json
naming them all. Every gateway relays only to 127.0.0.0/8.

Usage: standin.py FOLDER. Prints one JSON line {"service_json", "account", "password", "gateway",
"upstream", "static_ip", "dc_ips", "ca_file", "target"} once everything listens, and runs until
SIGTERM or SIGINT, then stops what it started and removes FOLDER, unless ORV_STANDIN_KEEP=1: then
the account's state stays in FOLDER/state.json and the next run starts from it.
"""
import json
import os
import shutil
import signal
import sys
import threading
from pathlib import Path

SOURCE_DIR = Path(__file__).resolve().parents[1]
sys.path.insert(0, str(SOURCE_DIR / "tests"))

from fakes.demo_account import DemoAccount  # noqa: E402
from fakes.gateway import Gateway  # noqa: E402
from fakes.rpc_gateway import FakeGateway  # noqa: E402
from fakes.service import FakeService, loopback_for  # noqa: E402
from fakes.web import Reply  # noqa: E402

# The RPC ports the engine derives from a gateway's port 6000 (SOCKS5, unlimited, batch).
RPC_PORTS = (6100, 6102, 6104)
DATA_PORT = 6000  # the data gateway of the SOCKS5 lines
STATIC_PORT = 2000  # where a static IP answers


def demo_line(service) -> dict:
    """The one SOCKS5 line on the demo's line list; its traffic goes through the data gateway."""
    return {"ip": "198.51.100.21", "country": "US", "city": "Dallas", "state": "Texas", "postal": "75001",
            "isp": "demo-isp", "server_region": "US", "sn": service.encipher("DEMO-LINE-1"),
            "server": service.encipher("demo-line-1")}


def main(argv):
    folder = Path(argv[1]).resolve()
    keep = os.environ.get("ORV_STANDIN_KEEP") == "1"
    folder.mkdir(parents=True, exist_ok=True)
    seed = json.loads((SOURCE_DIR / "tests" / "fakes" / "demo_seed.json").read_text())
    gateway = loopback_for(f"{folder}|gateway")
    hosts = {f"gateway_{name}": gateway for name in ("default", "de", "us", "sg")}
    service = FakeService(folder / "service", name=str(folder), **hosts)
    service.seed(seed)
    rpc = FakeGateway([(gateway, port) for port in RPC_PORTS])
    line = demo_line(service)
    service.set_default("resource", "/api/get_line_list", Reply(body={"code": 0, "msg": "", "data": [line]}))
    static_ip = loopback_for(f"{folder}|static")
    dc_ips = [loopback_for(f"{folder}|dc{n}") for n in (1, 2)]
    account = DemoAccount(service, seed, [line], [static_ip], dc_ips, folder / "state.json")
    account.install(service, rpc)
    relays = [Gateway(gateway, "mixed", version=8, port=DATA_PORT, loopback_only=True)]
    relays += [Gateway(ip, "mixed", version=5, port=STATIC_PORT, loopback_only=True) for ip in [static_ip, *dc_ips]]
    stopped = threading.Event()
    signal.signal(signal.SIGTERM, lambda *_: stopped.set())
    signal.signal(signal.SIGINT, lambda *_: stopped.set())
    print(json.dumps({"service_json": str(service.service_json), "account": seed["account"]["username"],
                      "password": seed["account"]["password"], "gateway": gateway,
                      "upstream": f"{gateway}:{DATA_PORT}", "static_ip": static_ip, "dc_ips": dc_ips,
                      "ca_file": str(service.ca.ca_file), "target": service.public_ip_url}), flush=True)
    try:
        while not stopped.wait(0.2):
            pass
    finally:
        for relay in relays:
            relay.close()
        rpc.close()
        service.stop()
        if keep:
            account.save()
        else:
            shutil.rmtree(folder, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
