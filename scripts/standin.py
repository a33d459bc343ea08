"""The local stand-in that scripts/run starts while service.json still names the placeholder
hosts: the fake of the service (tests/fakes/service.py) seeded with the demo account of
tests/fakes/demo_seed.json, the fake authentication gateway on a loopback address of its own and
microsocks on that address's port 2000 as the upstream, the data gateway of the SOCKS5 lines on its
port 6000 with one demo line on the line list, and a service.json naming them all. The account
may buy one static ISP IP: another microsocks on port 2000 of an address of its own.

Usage: standin.py FOLDER. Prints one JSON line {"service_json", "account", "password", "gateway",
"upstream", "static_ip", "ca_file", "target"} once everything listens, and runs until SIGTERM or SIGINT, then stops what it started.
"""
import json
import signal
import subprocess
import sys
import threading
import time
from pathlib import Path

SOURCE_DIR = Path(__file__).resolve().parents[1]
sys.path.insert(0, str(SOURCE_DIR / "tests"))

from fakes.gateway import Gateway  # noqa: E402
from fakes.rpc_gateway import FakeGateway  # noqa: E402
from fakes.service import FakeService, loopback_for  # noqa: E402
from fakes.web import Reply  # noqa: E402

# The RPC ports the engine derives from a gateway's port 6000 (SOCKS5, unlimited, batch).
RPC_PORTS = (6100, 6102, 6104)
UPSTREAM_PORT = 2000
DATA_PORT = 6000  # the SOCKS8 data gateway of the SOCKS5 lines
STATIC_LIFE = 7 * 86400  # the demo static IP's paid period


def offer_static_ip(service, address):
    """The service's side of the demo static IP: offered until bound, then on the today list."""
    sn = service.encipher("DEMO-STATIC-1")
    bound_at = []

    def bind(record):
        bound_at[:] = [int(time.time())]
        return Reply(body={"code": 0, "msg": "success",
                           "ret_data": {"BindTime": bound_at[0], "expireTime": bound_at[0] + STATIC_LIFE}})

    def offered(record):
        data = [] if bound_at else [{"ip": address, "isp_type": "isp", "Sn": sn, "isp": "demo-pool",
                                     "CountryCode": "US", "City": "Dayton"}]
        return Reply(body={"code": 0, "msg": "success", "ret_data": data})

    def today(record):
        data = [{"ip": address, "region": "US-OH", "status": 1, "isp_type": "isp", "sn": sn, "isp": "demo-pool",
                 "bind_time": bound_at[0], "expire_time": bound_at[0] + STATIC_LIFE}] if bound_at else []
        return Reply(body={"code": 0, "msg": "success", "ret_data": data})

    service.set_default("api", "/api/bind_static_ip", bind)
    service.set_default("api", "/api/get_static_ip", offered)
    service.set_default("api", "/api/get_static_todaylist", today)


def offer_line(service):
    """One SOCKS5 line on the demo's line list; its traffic goes through the data gateway."""
    line = {"ip": "198.51.100.21", "country": "US", "city": "Dallas", "state": "Texas", "postal": "75001",
            "isp": "demo-isp", "server_region": "US", "sn": service.encipher("DEMO-LINE-1"),
            "server": service.encipher("demo-line-1")}
    service.set_default("resource", "/api/get_line_list", Reply(body={"code": 0, "msg": "", "data": [line]}))


def main(argv):
    folder = Path(argv[1]).resolve()
    folder.mkdir(parents=True, exist_ok=True)
    seed = json.loads((SOURCE_DIR / "tests" / "fakes" / "demo_seed.json").read_text())
    gateway = loopback_for(f"{folder}|gateway")
    hosts = {f"gateway_{name}": gateway for name in ("default", "de", "us", "sg")}
    service = FakeService(folder / "service", name=str(folder), **hosts)
    service.seed(seed)
    rpc = FakeGateway([(gateway, port) for port in RPC_PORTS])
    data = Gateway(gateway, "socks", version=8, port=DATA_PORT)
    offer_line(service)
    upstream = subprocess.Popen(["microsocks", "-i", gateway, "-p", str(UPSTREAM_PORT)],
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    static_ip = loopback_for(f"{folder}|static")
    static_upstream = subprocess.Popen(["microsocks", "-i", static_ip, "-p", str(UPSTREAM_PORT)],
                                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    offer_static_ip(service, static_ip)
    stopped = threading.Event()
    signal.signal(signal.SIGTERM, lambda *_: stopped.set())
    signal.signal(signal.SIGINT, lambda *_: stopped.set())
    print(json.dumps({"service_json": str(service.service_json), "account": seed["account"]["username"],
                      "password": seed["account"]["password"], "gateway": gateway,
                      "upstream": f"{gateway}:{UPSTREAM_PORT}", "static_ip": static_ip, "ca_file": str(service.ca.ca_file),
                      "target": service.public_ip_url}), flush=True)
    try:
        while not stopped.wait(0.2):
            if upstream.poll() is not None or static_upstream.poll() is not None:
                print("standin: microsocks ended", file=sys.stderr)
                break
    finally:
        for process in (upstream, static_upstream):
            process.terminate()
            process.wait()
        rpc.close()
        data.close()
        service.stop()
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
