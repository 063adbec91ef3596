# A real FTP server for the tests: pyftpdlib on a free loopback port, one user
# with full rights on the given root. Prints the port, then serves until its
# standard input closes. With "--tls CERT KEY" it speaks explicit FTP over TLS
# (AUTH TLS required before the login); "--tls-data" also requires protected
# data connections.
import os
import sys
import threading

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler
from pyftpdlib.servers import FTPServer

root, user, password = sys.argv[1:4]
options = sys.argv[4:]
auth = DummyAuthorizer()
auth.add_user(user, password, root, perm="elradfmwMT")
handler = FTPHandler
if "--tls" in options:
    from pyftpdlib.handlers import TLS_FTPHandler

    at = options.index("--tls")
    handler = TLS_FTPHandler
    handler.certfile = options[at + 1]
    handler.keyfile = options[at + 2]
    handler.tls_control_required = True
    handler.tls_data_required = "--tls-data" in options
handler.authorizer = auth
handler.auth_failed_timeout = 0.1  # a wrong password answers at once
server = FTPServer(("127.0.0.1", 0), handler)
print(server.address[1], flush=True)


def watch_stdin():
    sys.stdin.read()
    os._exit(0)


threading.Thread(target=watch_stdin, daemon=True).start()
server.serve_forever()
