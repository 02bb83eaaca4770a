#!/usr/bin/python3
"""Local FTP server for tests: 127.0.0.1, a port the system picks, printed as 'PORT <n>'."""
import argparse
import logging
import sys

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler
from pyftpdlib.servers import FTPServer


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--root", required=True)
    ap.add_argument("--user", default="tester")
    ap.add_argument("--password", default="secret")
    ap.add_argument("--anonymous", action="store_true")
    ap.add_argument("--port", type=int, default=0)
    ap.add_argument("--timeout", type=int, default=0,
                    help="idle seconds before the server sends 421 and closes (0: its default)")
    args = ap.parse_args()
    logging.basicConfig(level=logging.WARNING)

    auth = DummyAuthorizer()
    auth.add_user(args.user, args.password, args.root, perm="elradfmwMT")
    if args.anonymous:
        auth.add_anonymous(args.root, perm="elradfmwMT")
    handler = FTPHandler
    handler.authorizer = auth
    handler.passive_ports = None
    handler.permit_foreign_addresses = False
    handler.auth_failed_timeout = 0  # a refused login is answered at once, not after 3 s
    if args.timeout > 0:
        handler.timeout = args.timeout
    server = FTPServer(("127.0.0.1", args.port), handler)
    print("PORT %d" % server.socket.getsockname()[1], flush=True)
    server.serve_forever(handle_exit=True)


if __name__ == "__main__":
    sys.exit(main())
