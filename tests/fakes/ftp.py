#!/usr/bin/python3
"""An FTP server for the client's FTP helper tests, on a loopback address: explicit FTPS
(RFC 4217) required on the control and the data connections, with a certificate of a test CA
made at start, or plain FTP only with --plain; --rate caps each data connection at that many
bytes a second, so that a test can end the server in the middle of a transfer; --short-store keeps
only the first half of every upload, as a server that lost the end of one would. Prints one JSON
line {"port", "ca_file"} once it listens, then serves until it is killed."""
import argparse
import json
import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
from pyftpdlib.authorizers import DummyAuthorizer  # noqa: E402
from pyftpdlib.handlers import FTPHandler, ThrottledDTPHandler, TLS_DTPHandler, TLS_FTPHandler  # noqa: E402
from pyftpdlib.servers import FTPServer  # noqa: E402

from tls import TestCA  # noqa: E402


class PatientDTPHandler(TLS_DTPHandler):
    """pyftpdlib 1.5.7 stops reading a data connection whose TLS handshake has not finished, and
    closes it before the handshake: it must stay readable while the handshake wants input."""

    def readable(self):
        return self._ssl_accepting or self._ssl_want_read or super().readable()


class PatientThrottledDTPHandler(PatientDTPHandler, ThrottledDTPHandler):
    """The TLS data connection under ThrottledDTPHandler's byte counts."""


def short_store(handler):
    """The handler, storing only the first half of each received file."""
    class ShortStore(handler):
        def on_file_received(self, file):
            with open(file, "r+b") as stored:
                stored.truncate(stored.seek(0, 2) // 2)
    return ShortStore


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--address", default="127.0.0.1")
    parser.add_argument("--root", required=True)
    parser.add_argument("--user", required=True)
    parser.add_argument("--password", required=True)
    parser.add_argument("--tls-dir", required=True)
    parser.add_argument("--plain", action="store_true")
    parser.add_argument("--rate", type=int, default=0)
    parser.add_argument("--short-store", action="store_true")
    options = parser.parse_args()

    authorizer = DummyAuthorizer()
    authorizer.add_user(options.user, options.password, options.root, perm="elradfmw")
    ca = TestCA(Path(options.tls_dir))
    if options.plain:
        handler = FTPHandler
    else:
        cert = ca.issue("ftp", ips=(options.address,))
        handler = TLS_FTPHandler
        handler.certfile = str(cert.cert_file)
        handler.keyfile = str(cert.key_file)
        handler.tls_control_required = True
        handler.tls_data_required = True
        handler.dtp_handler = PatientDTPHandler
        if options.rate:
            PatientThrottledDTPHandler.read_limit = options.rate
            PatientThrottledDTPHandler.write_limit = options.rate
            handler.dtp_handler = PatientThrottledDTPHandler
    if options.short_store:
        handler = short_store(handler)
    handler.authorizer = authorizer
    handler.passive_ports = None
    server = FTPServer((options.address, 0), handler)
    print(json.dumps({"port": server.address[1], "ca_file": str(ca.ca_file)}), flush=True)
    server.serve_forever()


if __name__ == "__main__":
    main()
