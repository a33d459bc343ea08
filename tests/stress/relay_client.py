"""Asyncio SOCKS5 clients of the stress suite: each connection asks for its own target, checks
that the upstream greets it with that target, and sends bytes of its own that must come back
unchanged, so bytes of one connection showing up on another fail the check."""
import asyncio
import hashlib
import socket
import struct


def payload(number: int, turn: int, length: int) -> bytes:
    seed = hashlib.sha256(f"{number}/{turn}".encode()).digest()
    return (seed * (length // len(seed) + 1))[:length]


async def handshake(reader, writer, number: int):
    """SOCKS5 through the engine's port to target c<number>.stress.invalid:443; gives the target."""
    writer.write(b"\x05\x01\x00")
    assert await reader.readexactly(2) == b"\x05\x00"
    name = f"c{number}.stress.invalid".encode()
    writer.write(b"\x05\x01\x00\x03" + bytes([len(name)]) + name + struct.pack(">H", 443))
    head = await reader.readexactly(4)
    assert head[:2] == b"\x05\x00", head
    rest = {1: 4, 4: 16}.get(head[3])
    if rest is None:
        rest = (await reader.readexactly(1))[0]
    await reader.readexactly(rest + 2)
    greeting = await reader.readline()
    if greeting != f"TARGET c{number}.stress.invalid:443\n".encode():
        try:
            async with asyncio.timeout(2):
                greeting += await reader.read(500)  # the engine's refusal says why
        except (TimeoutError, ConnectionError):
            pass
        raise AssertionError(f"connection {number}: {greeting[:600]!r}")


async def exchange(reader, writer, number: int, turn: int, length: int):
    data = payload(number, turn, length)
    writer.write(data)
    await writer.drain()
    back = await reader.readexactly(length)
    assert back == data, f"connection {number} turn {turn}: bytes differ at {_first_difference(back, data)}"


def _first_difference(a: bytes, b: bytes) -> int:
    return next((i for i, (x, y) in enumerate(zip(a, b)) if x != y), min(len(a), len(b)))


async def open_relay(host: str, port: int, number: int, length: int = 1024):
    reader, writer = await asyncio.open_connection(host, port, limit=1 << 20)
    await handshake(reader, writer, number)
    await exchange(reader, writer, number, 0, length)
    return reader, writer


def abort(writer):
    """Ends the connection with a reset, as a client that vanishes does."""
    sock = writer.get_extra_info("socket")
    if sock is not None:
        sock.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, struct.pack("ii", 1, 0))
    writer.transport.abort()


async def ended(reader, timeout: float) -> bool:
    """True when the engine ends the connection (EOF or reset) within timeout."""
    try:
        async with asyncio.timeout(timeout):
            while await reader.read(65536):
                pass
        return True
    except (ConnectionError, OSError):
        return True
    except TimeoutError:
        return False
