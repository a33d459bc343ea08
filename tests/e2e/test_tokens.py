"""The change key tokens, checked with the standard library alone: compact JWS, HS256 under the
token key, base64url without padding, every claim a text, expr_time 120 s after the making."""
import base64
import hashlib
import hmac
import json
import time

import pytest

from webfetch import webfetch

KEY = "Orv7key"


def unb64url(part: str) -> bytes:
    assert "=" not in part and "+" not in part and "/" not in part, part
    return base64.urlsafe_b64decode(part + "=" * (-len(part) % 4))


def decode(token: str, key: str = KEY) -> dict:
    header, claims, signature = token.split(".")
    expected = hmac.new(key.encode(), f"{header}.{claims}".encode(), hashlib.sha256).digest()
    assert hmac.compare_digest(unb64url(signature), expected)
    assert unb64url(header) == b'{"alg":"HS256","typ":"JWT"}'
    return json.loads(unb64url(claims), object_pairs_hook=lambda pairs: pairs)


# The serial and ids are chosen so that plain base64 of the claims would hold "+" and "/".
@pytest.mark.parametrize("args, claims", [
    (["change", KEY, "s?n>>~~\u00e9", "203.0.113.9", "ab\"cd", "1700000000"],
     [("sn", "s?n>>~~\u00e9"), ("ip", "203.0.113.9"), ("session_id", "ab\"cd"), ("expr_time", "1700000120")]),
    (["change", KEY, "", "", "", "0"],
     [("sn", ""), ("ip", ""), ("session_id", ""), ("expr_time", "120")]),
    (["check", KEY, "1700000000", "1700000005"], [("check_proxy", "1700000000"), ("expr_time", "1700000125")]),
    (["checked", KEY, "42", "1700000000"], [("checked", "42"), ("expr_time", "1700000120")]),
])
def test_token_header_claims_and_signature(args, claims):
    run = webfetch("token", *args)
    assert run.result["ok"], run.result
    assert decode(run.result["token"]) == claims


def test_token_expires_120_s_after_now_and_needs_a_key():
    before = int(time.time())
    run = webfetch("token", "check", KEY, "7")
    after = int(time.time())
    claims = dict(decode(run.result["token"]))
    assert before + 120 <= int(claims["expr_time"]) <= after + 120

    # A token signed with no secret could be forged by anyone: making one fails.
    refused = webfetch("token", "checked", "", "7", "1700000000")
    assert refused.result == {"ok": False, "error": "token key not set"}

    # Signed under another key, the same claims give a signature the service would refuse.
    other = webfetch("token", "checked", "other-key", "7", "1700000000").result["token"]
    with pytest.raises(AssertionError):
        decode(other)
