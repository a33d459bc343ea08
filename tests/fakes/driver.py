#!/usr/bin/python3
"""A stand-in for the application proxy's driver program, written from the design alone.

Installed as ORV_Driver in the client's driver folder beside fake-driver.json, which holds the
driver key and what to do: {"key": "...", "ignore_exit": false, "port_number": false,
"long_reply": false, "forge": false, "die": false, "listen_delay": 0}. It deciphers its 17
values, answers "runOK" and "listenPort" from its command socket to the client's reply port,
answers ADD, DELETE and Exit, and records everything to fake-driver.jsonl beside itself."""
import json
import os
import socket
import sys
import time
from pathlib import Path

# Linked into the driver folder: the cipher beside the real file, the settings beside the link.
sys.path.insert(0, str(Path(os.path.realpath(__file__)).parent))
from text_cipher import md_decode  # noqa: E402

ENCIPHERED = (4, 6, 7, 10, 12, 15)
LIFETIME = 60


def main():
    folder = Path(os.path.abspath(sys.argv[0])).parent
    config = json.loads((folder / "fake-driver.json").read_text())
    record = folder / "fake-driver.jsonl"

    def note(entry):
        with open(record, "a", encoding="utf-8") as out:
            out.write(json.dumps(entry, ensure_ascii=False) + "\n")

    values = sys.argv[1:]
    plain = {}
    for number in ENCIPHERED:
        if number <= len(values):
            plain[str(number)] = md_decode(values[number - 1], config["key"]).decode("utf-8")
    reply_port = int(plain.get("7") or 0)
    commands = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    commands.bind(("127.0.0.1", 0))
    commands.settimeout(0.2)
    note({"event": "start", "pid": os.getpid(), "values": values, "plain": plain,
          "command_port": commands.getsockname()[1]})

    def reply(payload):
        commands.sendto(payload if isinstance(payload, bytes) else json.dumps(payload).encode(),
                        ("127.0.0.1", reply_port))

    def forge(*payloads):
        # Another program (a child process of its own) pretends to be the driver.
        if os.fork() == 0:
            other = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
            other.bind(("127.0.0.1", 0))
            for payload in payloads:
                other.sendto(payload.replace(b"PORT", str(other.getsockname()[1]).encode()),
                             ("127.0.0.1", reply_port))
            os._exit(0)
        os.wait()
        note({"event": "forged", "payloads": [p.decode() for p in payloads]})

    if config.get("forge"):
        forge(b'{"state":"listenPort","Port":"PORT"}', b'{"state":"exitOK"}')
    reply({"state": "runOK"})
    if config.get("die"):
        note({"event": "died"})
        os._exit(0)
    started = time.monotonic()
    delay = float(config.get("listen_delay", 0))
    listened = False
    while time.monotonic() - started < LIFETIME:
        if not listened and time.monotonic() - started >= delay:
            port = commands.getsockname()[1]
            if config.get("long_reply"):
                reply((b'{"state":"listenPort","Port":"' + str(port).encode() + b'"}').ljust(512, b" "))
            else:
                reply({"state": "listenPort", "Port": port if config.get("port_number") else str(port)})
            listened = True
        if config.pop("forge", False) and listened:
            # After the command port is known, a forged end from elsewhere.
            forge(b'{"state":"exitOK"}')
        try:
            data, sender = commands.recvfrom(2048)
        except socket.timeout:
            continue
        text = data.decode("utf-8", "replace")
        note({"event": "command", "text": text, "before_listen": not listened})
        if text.startswith("ADD "):
            reply({"state": "addProcessOK"})
        elif text.startswith("DELETE "):
            reply({"state": "delProcess"})
        elif text == "Exit" and not config.get("ignore_exit"):
            reply({"state": "exitOK"})
            note({"event": "exit"})
            return


if __name__ == "__main__":
    main()
