# A real FTP server for the tests: pyftpdlib on a free loopback port, one user
# with full rights on the given root. Prints the port, then serves until its
# standard input closes. With "--tls CERT KEY" it speaks explicit FTP over TLS
# (AUTH TLS required before the login); "--tls-data" also requires protected
# data connections. "--late-bytes" makes the server answer every protected
# data connection with a few bytes of its own half a second after the
# handshake, and only then read the upload: a client that has already let go
# of its socket answers them with a reset, which costs the server whatever it
# had not read. "--require-reuse" refuses a protected data connection that
# does not resume the control connection's TLS session, as careful servers do
# so that no one else can slip into the transfer; "--no-resume" resumes no
# session at all, so every data connection shows the certificate again.
# "--home SUB" logs the user
# into ROOT/SUB instead of the root, as a server shared with shell users does:
# the whole root is visible, but only the home folder may be written.
# "--ipv6" listens on ::1 instead of 127.0.0.1. "--no-rename-over" refuses
# RNTO onto an existing file, as some servers do.
import os
import sys
import threading
import time

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler
from pyftpdlib.servers import FTPServer

root, user, password = sys.argv[1:4]
options = sys.argv[4:]
auth = DummyAuthorizer()
handler = FTPHandler
if "--home" in options:
    from pyftpdlib.filesystems import AbstractedFS

    sub = options[options.index("--home") + 1].strip("/")
    home = os.path.join(root, sub)
    os.makedirs(home, exist_ok=True)

    class HomeBelowRoot(AbstractedFS):
        def __init__(self, _home, cmd_channel):
            super().__init__(root, cmd_channel)
            self.cwd = "/" + sub

    handler.abstracted_fs = HomeBelowRoot
    auth.add_user(user, password, root, perm="elr")
    auth.override_perm(user, home, "elradfmwMT", recursive=True)
else:
    auth.add_user(user, password, root, perm="elradfmwMT")
if "--tls" in options:
    from pyftpdlib.handlers import TLS_FTPHandler

    at = options.index("--tls")
    handler = TLS_FTPHandler
    handler.certfile = options[at + 1]
    handler.keyfile = options[at + 2]
    handler.tls_control_required = True
    handler.tls_data_required = "--tls-data" in options
    if "--no-resume" in options:
        from OpenSSL import SSL

        context = handler.get_ssl_context()
        context.set_session_cache_mode(SSL.SESS_CACHE_OFF)
        context.set_options(SSL.OP_NO_TICKET)
    from pyftpdlib.handlers import TLS_DTPHandler

    dtp_base = TLS_DTPHandler
    if "--require-reuse" in options:
        from OpenSSL._util import lib as ssl_lib

        class ReuseDTPHandler(TLS_DTPHandler):
            def handle_ssl_established(self):
                if not ssl_lib.SSL_session_reused(self.socket._ssl):
                    self.cmd_channel.respond("522 SSL connection failed: session reuse required")
                    self.close()
                    return
                super().handle_ssl_established()

        dtp_base = handler.dtp_handler = ReuseDTPHandler
    if "--late-bytes" in options:

        class LateBytesDTPHandler(dtp_base):
            _late_at = None

            def handle_ssl_established(self):
                self._late_at = time.monotonic() + 0.5

            def readable(self):
                if self._late_at is not None:
                    if time.monotonic() < self._late_at:
                        return False
                    self._late_at = None
                    self.socket.send(b"late")
                return super().readable()

        handler.dtp_handler = LateBytesDTPHandler
if "--no-rename-over" in options:

    class NoRenameOver(handler):
        def ftp_RNTO(self, path):
            if self._rnfr and os.path.lexists(path):
                self._rnfr = None
                self.respond("550 File exists.")
                return None
            return super().ftp_RNTO(path)

    handler = NoRenameOver
handler.authorizer = auth
handler.auth_failed_timeout = 0.1  # a wrong password answers at once
server = FTPServer(("::1" if "--ipv6" in options else "127.0.0.1", 0), handler)
print(server.address[1], flush=True)


def watch_stdin():
    sys.stdin.read()
    os._exit(0)


threading.Thread(target=watch_stdin, daemon=True).start()
server.serve_forever()
