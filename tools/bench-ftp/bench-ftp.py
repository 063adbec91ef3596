#!/usr/bin/python3
"""Uploads one file (50 MB by default) to a local pyftpdlib server with ftpsend
(the program's FTP session, log and progress on) and with another client, run
pair by pair, and prints the throughput of each and ftpsend's share of the
other's throughput per mode:

  active       curl --ftp-port 127.0.0.1
  passive      ftpsend --passive, curl --ftp-pasv
  tls-active   ftpsend --tls, Python's ftplib.FTP_TLS in active mode
  tls-passive  ftpsend --tls --passive, ftplib.FTP_TLS in passive mode
  sftp         ftpsend --sftp, curl -T sftp://... (curl speaks SFTP through
               libssh2), against a private OpenSSH server on a free port; as
               root only, since it makes the tests' SFTP account

(curl cannot be the yardstick for TLS: Debian 12's curl fails its TLS data
connections with pyftpdlib.) The TLS server's certificate comes from an
authority made here with the openssl command. Every upload is checked
byte-identical on the server.

usage: bench-ftp.py [--bin DIR] [--mb N] [--runs N] [--modes M,M,...]
"""
import argparse
import filecmp
import os
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
SERVER = os.path.join(ROOT, "tests", "publish_support", "ftpserver.py")
USER, PASSWORD = "bench", "bench-pass"
MODES = ("active", "passive", "tls-active", "tls-passive", "sftp")
SFTP_USER, SFTP_PASSWORD = "murmelosftp", "s3cret-sftp!"

# The yardstick for TLS: ftplib closes each data connection with a full TLS
# shutdown, as a careful client does.
FTPLIB_TLS = r"""
import ftplib, ssl, sys
port, ca, source, passive = sys.argv[1:5]
ftp = ftplib.FTP_TLS(context=ssl.create_default_context(cafile=ca))
ftp.connect("localhost", int(port))
ftp.login(%r, %r)
ftp.prot_p()
ftp.set_pasv(passive == "1")
with open(source, "rb") as f:
    ftp.storbinary("STOR upload.bin", f, blocksize=1024 * 1024)
ftp.quit()
""" % (USER, PASSWORD)


def timed(cmd):
    start = time.perf_counter()
    done = subprocess.run(cmd, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    elapsed = time.perf_counter() - start
    if done.returncode != 0:
        sys.exit("failed: %s\n%s%s" % (" ".join(cmd), done.stdout.decode(errors="replace")[-2000:],
                                       done.stderr.decode(errors="replace")))
    return elapsed


def make_certificates(work):
    """An authority and a server certificate for localhost it signs; returns
    the paths of the authority, the certificate and its key."""
    def openssl(*args):
        subprocess.run(["openssl"] + list(args), check=True, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL)
    p = lambda name: os.path.join(work, name)
    openssl("req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", p("ca.key"), "-out",
            p("ca.pem"), "-subj", "/CN=Bench CA", "-days", "1")
    with open(p("ext"), "w") as f:
        f.write("subjectAltName=DNS:localhost,IP:127.0.0.1\n")
    openssl("req", "-newkey", "rsa:2048", "-nodes", "-keyout", p("server.key"), "-out",
            p("server.csr"), "-subj", "/CN=localhost")
    openssl("x509", "-req", "-in", p("server.csr"), "-CA", p("ca.pem"), "-CAkey", p("ca.key"),
            "-CAcreateserial", "-out", p("server.pem"), "-days", "1", "-extfile", p("ext"))
    return p("ca.pem"), p("server.pem"), p("server.key")


def start_server(root, options=()):
    server = subprocess.Popen(["/usr/bin/python3", SERVER, root, USER, PASSWORD] + list(options),
                              stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                              stderr=subprocess.DEVNULL)
    return server, int(server.stdout.readline())


def start_sshd(work):
    """sshd serving internal-sftp to the tests' account, logging it into
    work/home; returns the process, its port and a known_hosts file."""
    import pwd
    import socket
    try:
        pwd.getpwnam(SFTP_USER)
    except KeyError:
        subprocess.run(["/usr/sbin/useradd", "--system", "--no-create-home", "--home-dir",
                        "/nonexistent", "--shell", "/usr/sbin/nologin", SFTP_USER], check=True)
    subprocess.run(["/usr/sbin/chpasswd"], input=("%s:%s\n" % (SFTP_USER, SFTP_PASSWORD)).encode(),
                   check=True)
    os.makedirs("/run/sshd", exist_ok=True)
    os.chmod(work, 0o755)
    home = os.path.join(work, "home")
    os.mkdir(home)
    user = pwd.getpwnam(SFTP_USER)
    os.chown(home, user.pw_uid, user.pw_gid)
    key = os.path.join(work, "host_key")
    subprocess.run(["ssh-keygen", "-q", "-t", "ed25519", "-N", "", "-f", key], check=True)
    probe = socket.socket()
    probe.bind(("127.0.0.1", 0))
    port = probe.getsockname()[1]
    probe.close()
    config = os.path.join(work, "sshd_config")
    with open(config, "w") as f:
        f.write("Port %d\nListenAddress 127.0.0.1\nHostKey %s\nPidFile %s/sshd.pid\n"
                "AllowUsers %s\nPasswordAuthentication yes\nKbdInteractiveAuthentication no\n"
                "UsePAM no\nForceCommand internal-sftp -d %s\nSubsystem sftp internal-sftp -d %s\n"
                % (port, key, work, SFTP_USER, home, home))
    server = subprocess.Popen(["/usr/sbin/sshd", "-D", "-e", "-f", config],
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    for _ in range(100):
        try:
            socket.create_connection(("127.0.0.1", port), timeout=0.1).close()
            break
        except OSError:
            time.sleep(0.05)
    known = os.path.join(work, "known_hosts")
    with open(key + ".pub") as pub, open(known, "w") as f:
        kind, blob = pub.read().split()[:2]
        f.write("[127.0.0.1]:%d %s %s\n" % (port, kind, blob))
    return server, port, known, home


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--bin", default=os.path.join(ROOT, "build", "bin"))
    ap.add_argument("--mb", type=int, default=50)
    ap.add_argument("--runs", type=int, default=5)
    ap.add_argument("--modes", default=",".join(MODES))
    args = ap.parse_args()
    ftpsend = os.path.join(args.bin, "ftpsend")
    if not os.path.exists(ftpsend):
        sys.exit("no %s: build the project first" % ftpsend)

    modes = [m for m in args.modes.split(",") if m]
    for m in modes:
        if m not in MODES:
            sys.exit("unknown mode %s; known: %s" % (m, ", ".join(MODES)))

    with tempfile.TemporaryDirectory() as work:
        root = os.path.join(work, "root")
        os.mkdir(root)
        source = os.path.join(work, "upload.bin")
        with open(source, "wb") as f:
            f.write(os.urandom(args.mb * 1024 * 1024))
        ca, cert, key = make_certificates(work)
        plain, plain_port = start_server(root)
        tls, tls_port = start_server(root, ["--tls", cert, key, "--tls-data"])
        sshd = None
        if "sftp" in modes:
            os.chmod(work, 0o755)  # the account must reach its home below
            os.mkdir(os.path.join(work, "ssh"))
            sshd, sshd_port, known, sftp_home = start_sshd(os.path.join(work, "ssh"))
        try:
            ours = {m: [] for m in modes}
            theirs = {m: [] for m in modes}
            for run, mode in [(r, m) for r in range(args.runs) for m in modes]:
                passive = mode.endswith("passive")
                target = os.path.join(root, "upload.bin")
                if mode == "sftp":
                    mine = [ftpsend, "--sftp", "--host", "127.0.0.1:%d" % sshd_port,
                            "--known-hosts", known, "--user", SFTP_USER, "--pass", SFTP_PASSWORD,
                            source]
                    other = ["curl", "-sS", "-k", "-T", source, "-u",
                             "%s:%s" % (SFTP_USER, SFTP_PASSWORD),
                             "sftp://127.0.0.1:%d/~/upload.bin" % sshd_port]
                    other_name = "curl"
                    target = os.path.join(sftp_home, "upload.bin")
                elif mode.startswith("tls"):
                    mine = [ftpsend, "--host", "localhost", "--port", str(tls_port), "--tls",
                            "--ca-file", ca]
                    other = ["/usr/bin/python3", "-c", FTPLIB_TLS, str(tls_port), ca, source,
                             "1" if passive else "0"]
                    other_name = "ftplib"
                else:
                    mine = [ftpsend, "--host", "127.0.0.1", "--port", str(plain_port)]
                    other = ["curl", "-sS", "-T", source, "-u", "%s:%s" % (USER, PASSWORD),
                             "ftp://127.0.0.1:%d/upload.bin" % plain_port]
                    other += ["--ftp-pasv"] if passive else ["--ftp-port", "127.0.0.1"]
                    other_name = "curl"
                if mode != "sftp":
                    mine += ["--user", USER, "--pass", PASSWORD]
                    mine += (["--passive"] if passive else []) + [source]
                for name, cmd, times in (("ftpsend", mine, ours[mode]),
                                         (other_name, other, theirs[mode])):
                    if os.path.exists(target):
                        os.remove(target)
                    elapsed = timed(cmd)
                    if not filecmp.cmp(source, target, shallow=False):
                        sys.exit("%s %s: the uploaded file differs" % (mode, name))
                    times.append(elapsed)
                    print("run %d %-11s %-8s %7.3f s  %7.1f MB/s" % (run + 1, mode, name, elapsed,
                                                                   args.mb / elapsed), flush=True)
        finally:
            for server in (plain, tls):
                server.stdin.close()
                server.wait(timeout=10)
            if sshd:
                sshd.terminate()
                sshd.wait(timeout=10)

    # The best run of each shows what each can do; the median what a busy
    # machine gives. Both ratios are printed.
    for mode in modes:
        other_name = "ftplib" if mode.startswith("tls") else "curl"
        for label, pick in (("best", min), ("median", statistics.median)):
            ours_mbs = args.mb / pick(ours[mode])
            their_mbs = args.mb / pick(theirs[mode])
            print("%-11s %-6s ftpsend %.1f MB/s, %s %.1f MB/s, throughput ratio ftpsend/%s: %.2f"
                  % (mode, label, ours_mbs, other_name, their_mbs, other_name,
                     ours_mbs / their_mbs))


if __name__ == "__main__":
    main()
