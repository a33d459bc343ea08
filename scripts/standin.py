"""The local stand-in that scripts/run starts while service.json still names the placeholder
hosts: the fake of the service (tests/fakes/service.py) seeded with the demo account of
tests/fakes/demo_seed.json, the fake authentication gateway on a loopback address of its own and
microsocks on that address's port 2000 as the upstream, with a service.json naming them all.

Usage: standin.py FOLDER. Prints one JSON line {"service_json", "account", "password", "gateway",
"upstream", "ca_file", "target"} once everything listens, and runs until SIGTERM or SIGINT, then stops what it started.
"""
import json
import signal
import subprocess
import sys
import threading
from pathlib import Path

SOURCE_DIR = Path(__file__).resolve().parents[1]
sys.path.insert(0, str(SOURCE_DIR / "tests"))

from fakes.rpc_gateway import FakeGateway  # noqa: E402
from fakes.service import FakeService, loopback_for  # noqa: E402

# The RPC ports the engine derives from a gateway's port 6000 (SOCKS5, unlimited, batch).
RPC_PORTS = (6100, 6102, 6104)
UPSTREAM_PORT = 2000


def main(argv):
    folder = Path(argv[1]).resolve()
    folder.mkdir(parents=True, exist_ok=True)
    seed = json.loads((SOURCE_DIR / "tests" / "fakes" / "demo_seed.json").read_text())
    gateway = loopback_for(f"{folder}|gateway")
    hosts = {f"gateway_{name}": gateway for name in ("default", "de", "us", "sg")}
    service = FakeService(folder / "service", name=str(folder), **hosts)
    service.seed(seed)
    rpc = FakeGateway([(gateway, port) for port in RPC_PORTS])
    upstream = subprocess.Popen(["microsocks", "-i", gateway, "-p", str(UPSTREAM_PORT)],
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    stopped = threading.Event()
    signal.signal(signal.SIGTERM, lambda *_: stopped.set())
    signal.signal(signal.SIGINT, lambda *_: stopped.set())
    print(json.dumps({"service_json": str(service.service_json), "account": seed["account"]["username"],
                      "password": seed["account"]["password"], "gateway": gateway,
                      "upstream": f"{gateway}:{UPSTREAM_PORT}", "ca_file": str(service.ca.ca_file),
                      "target": service.public_ip_url}), flush=True)
    try:
        while not stopped.wait(0.2):
            if upstream.poll() is not None:
                print("standin: microsocks ended", file=sys.stderr)
                break
    finally:
        upstream.terminate()
        upstream.wait()
        rpc.close()
        service.stop()
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
