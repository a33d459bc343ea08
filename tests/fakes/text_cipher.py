"""The shared text cipher, as the service and the client write it: base64 of
body + time part + random part, where body = base64(text) XOR md5hex(stamp + random + key)."""
import base64
import hashlib
import random
import string
import time


def _xor(data: bytes, key: bytes) -> bytes:
    if not data or not key:
        return b""
    return bytes(b ^ key[i % len(key)] for i, b in enumerate(data))


def md_encode(text, key: str) -> str:
    text = text.encode() if isinstance(text, str) else text
    stamp = str(int(time.time() * 1000)).encode()
    rand = "".join(random.choice(string.ascii_letters + string.digits) for _ in range(13)).encode()
    k = hashlib.md5(stamp + rand + key.encode()).hexdigest().encode()
    body = _xor(base64.b64encode(text), k)
    return base64.b64encode(body + _xor(stamp, rand) + _xor(rand, key.encode())).decode()


def md_decode(text, key: str) -> bytes:
    text = text.decode() if isinstance(text, bytes) else text
    d = base64.b64decode(text.replace(" ", "+"))
    if len(d) < 26:
        return b""
    rand = _xor(d[-13:], key.encode())
    stamp = _xor(d[-26:-13], rand)
    k = hashlib.md5(stamp + rand + key.encode()).hexdigest().encode()
    return base64.b64decode(_xor(d[:-26], k))
