"""A SOCKS5 upstream of the stress suite, run as its own process (its descriptors do not count
against the test's): no authentication, CONNECT to any target is granted, then the connection
greets with the target it was asked for (SOCKS5, or HTTP CONNECT when the first byte is "C") and echoes what it receives.

  python3 socks_upstream.py HOST PORT [MODE]

MODE "echo" (default), or "reset:N": each connection is reset (RST) once N bytes were echoed.
Prints "ready" when it listens."""
import asyncio
import socket
import struct
import sys


async def read_target(reader):
    ver, cmd, _, atyp = await reader.readexactly(4)
    if atyp == 1:
        host = socket.inet_ntoa(await reader.readexactly(4))
    elif atyp == 3:
        host = (await reader.readexactly((await reader.readexactly(1))[0])).decode()
    else:
        host = socket.inet_ntop(socket.AF_INET6, await reader.readexactly(16))
    (port,) = struct.unpack(">H", await reader.readexactly(2))
    return ver, cmd, host, port


def reset(writer):
    sock = writer.get_extra_info("socket")
    sock.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, struct.pack("ii", 1, 0))
    writer.transport.abort()


async def serve_connect(reader, writer):
    """HTTP CONNECT, as the engine's HTTP adapter asks for a target."""
    request = (await reader.readuntil(b"\r\n\r\n")).decode(errors="replace")
    method, target = request.split(" ")[:2]
    if method != "CONNECT":
        writer.write(b"HTTP/1.1 405 Method Not Allowed\r\n\r\n")
        return None
    writer.write(b"HTTP/1.1 200 Connection established\r\n\r\n")
    return target


async def serve(reader, writer, mode):
    try:
        first = await reader.readexactly(1)
        if first == b"C":
            target = await serve_connect(reader, writer)
            if target is None:
                return
            writer.write(f"TARGET {target}\n".encode())
            await echo(reader, writer, mode)
            return
        ver, n = first[0], (await reader.readexactly(1))[0]
        methods = await reader.readexactly(n)
        if ver != 5 or 0 not in methods:
            writer.write(b"\x05\xff")
            return
        writer.write(b"\x05\x00")
        _, cmd, host, port = await read_target(reader)
        if cmd != 1:
            writer.write(b"\x05\x07\x00\x01\x00\x00\x00\x00\x00\x00")
            return
        writer.write(b"\x05\x00\x00\x01\x7f\x00\x00\x01\x00\x00")
        writer.write(f"TARGET {host}:{port}\n".encode())
        await echo(reader, writer, mode)
    except (asyncio.IncompleteReadError, asyncio.LimitOverrunError, ConnectionError, ValueError):
        pass
    finally:
        if not writer.transport.is_closing():
            writer.close()


async def echo(reader, writer, mode):
    limit = int(mode.split(":")[1]) if mode.startswith("reset:") else None
    echoed = 0
    while data := await reader.read(65536):
        if limit is not None and echoed + len(data) >= limit:
            writer.write(data[:limit - echoed])
            await writer.drain()
            reset(writer)
            return
        writer.write(data)
        echoed += len(data)
        await writer.drain()


async def main(host, port, mode):
    server = await asyncio.start_server(lambda r, w: serve(r, w, mode), host, port, backlog=4096,
                                        reuse_address=True)
    print("ready", flush=True)
    async with server:
        await server.serve_forever()


if __name__ == "__main__":
    import resource
    soft, hard = resource.getrlimit(resource.RLIMIT_NOFILE)
    resource.setrlimit(resource.RLIMIT_NOFILE, (hard, hard))
    asyncio.run(main(sys.argv[1], int(sys.argv[2]), sys.argv[3] if len(sys.argv) > 3 else "echo"))
