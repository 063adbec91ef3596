# A real FTP server for the tests: pyftpdlib on a free loopback port, one user
# with full rights on the given root. Prints the port, then serves until its
# standard input closes.
import os
import sys
import threading

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler
from pyftpdlib.servers import FTPServer

root, user, password = sys.argv[1:4]
auth = DummyAuthorizer()
auth.add_user(user, password, root, perm="elradfmwMT")
handler = FTPHandler
handler.authorizer = auth
handler.auth_failed_timeout = 0.1  # a wrong password answers at once
server = FTPServer(("127.0.0.1", 0), handler)
print(server.address[1], flush=True)


def watch_stdin():
    sys.stdin.read()
    os._exit(0)


threading.Thread(target=watch_stdin, daemon=True).start()
server.serve_forever()
