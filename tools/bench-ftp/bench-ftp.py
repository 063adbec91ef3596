#!/usr/bin/python3
"""Uploads one file (50 MB by default) with ftpsend (the program's FTP session,
log and progress on) and with another client, run pair by pair, and prints
the time and the CPU time (user + system) of each, and ftpsend's share of the
other's throughput and CPU per mode:

  active       curl --ftp-port 127.0.0.1, to pyftpdlib
  passive      ftpsend --passive, curl --ftp-pasv, to pyftpdlib
  tls-active   ftpsend --tls, Python's ftplib.FTP_TLS in active mode, to pyftpdlib
  tls-passive  ftpsend --tls --passive, ftplib.FTP_TLS in passive mode, to pyftpdlib
  vsftpd-tls   ftpsend --tls --passive, curl --ssl-reqd --ftp-pasv, to a private
               vsftpd on a free port (as root: it runs its sessions as the
               vsftpd package's ftp account)
  sftp         ftpsend --sftp, curl -T sftp://... (curl speaks SFTP through
               libssh2), against a private OpenSSH server on a free port; as
               root only, since it makes the tests' SFTP account

(Debian 12's curl fails its TLS data connections with pyftpdlib, hence
ftplib there; vsftpd takes both.) The TLS servers' certificate comes from an
authority made here with the openssl command. Every upload is checked
byte-identical on the server. The CPU time is the client's own, as the
kernel accounts it to the finished process.

usage: bench-ftp.py [--bin DIR] [--mb N] [--runs N] [--modes M,M,...]
"""
import argparse
import filecmp
import os
import resource
import socket
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
SERVER = os.path.join(ROOT, "tests", "publish", "support", "ftpserver.py")
USER, PASSWORD = "bench", "bench-pass"
MODES = ("active", "passive", "tls-active", "tls-passive", "vsftpd-tls", "sftp")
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
    """Runs cmd; returns its wall time and its CPU time (user + system)."""
    # The servers are never waited for while a client runs, so what the
    # waited-for children used grows by this client alone.
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    start = time.perf_counter()
    done = subprocess.run(cmd, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    elapsed = time.perf_counter() - start
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    if done.returncode != 0:
        sys.exit("failed: %s\n%s%s" % (" ".join(cmd), done.stdout.decode(errors="replace")[-2000:],
                                       done.stderr.decode(errors="replace")))
    cpu = (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)
    return elapsed, cpu


def free_port():
    """A port on 127.0.0.1 that nothing listens on now."""
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


def wait_listening(port):
    """Waits (up to about 15 s) until a server takes connections on the port."""
    for _ in range(100):
        try:
            socket.create_connection(("127.0.0.1", port), timeout=0.1).close()
            return
        except OSError:
            time.sleep(0.05)


def start_vsftpd(work, cert, key):
    """vsftpd with an anonymous login that may write to root/up, FTP over TLS
    only; returns the process, its port and the upload folder."""
    root = os.path.join(work, "vsftpd")
    up = os.path.join(root, "root", "up")
    os.makedirs(up)
    os.makedirs(os.path.join(root, "empty"))
    for d in (root, os.path.join(root, "root"), os.path.join(root, "empty")):
        os.chmod(d, 0o755)
    os.chmod(up, 0o777)
    port = free_port()
    config = os.path.join(root, "vsftpd.conf")
    with open(config, "w") as f:
        f.write("listen=YES\nlisten_ipv6=NO\nlisten_address=127.0.0.1\nlisten_port=%d\n"
                "background=NO\nanonymous_enable=YES\nlocal_enable=NO\nwrite_enable=YES\n"
                "anon_upload_enable=YES\nanon_other_write_enable=YES\n"
                "anon_mkdir_write_enable=YES\nanon_root=%s/root\nftp_username=ftp\n"
                "secure_chroot_dir=%s/empty\nconnect_from_port_20=NO\nseccomp_sandbox=NO\n"
                "isolate=NO\nisolate_network=NO\nxferlog_enable=NO\nssl_enable=YES\n"
                "allow_anon_ssl=YES\nforce_anon_logins_ssl=YES\nforce_anon_data_ssl=YES\n"
                "ssl_ciphers=HIGH\nrsa_cert_file=%s\nrsa_private_key_file=%s\n"
                % (port, root, root, cert, key))
    server = subprocess.Popen(["/usr/sbin/vsftpd", config], stdout=subprocess.DEVNULL,
                              stderr=subprocess.DEVNULL)
    wait_listening(port)
    return server, port, up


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
    port = free_port()
    config = os.path.join(work, "sshd_config")
    with open(config, "w") as f:
        f.write("Port %d\nListenAddress 127.0.0.1\nHostKey %s\nPidFile %s/sshd.pid\n"
                "AllowUsers %s\nPasswordAuthentication yes\nKbdInteractiveAuthentication no\n"
                "UsePAM no\nForceCommand internal-sftp -d %s\nSubsystem sftp internal-sftp -d %s\n"
                % (port, key, work, SFTP_USER, home, home))
    server = subprocess.Popen(["/usr/sbin/sshd", "-D", "-e", "-f", config],
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    wait_listening(port)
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
        sshd = vsftpd = None
        if "vsftpd-tls" in modes:
            # ftpsend's --ca-file adds to the system's authorities; curl's
            # --cacert replaces them, so it gets both to load as well
            bundle = os.path.join(work, "bundle.pem")
            with open(bundle, "wb") as out:
                for part in ("/etc/ssl/certs/ca-certificates.crt", ca):
                    if os.path.exists(part):
                        with open(part, "rb") as f:
                            out.write(f.read())
            os.chmod(work, 0o755)
            vsftpd, vsftpd_port, vsftpd_up = start_vsftpd(work, cert, key)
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
                elif mode == "vsftpd-tls":
                    mine = [ftpsend, "--host", "localhost", "--port", str(vsftpd_port), "--tls",
                            "--ca-file", ca, "--folder", "up", "--user", "anonymous", "--pass",
                            "bench", "--passive", source]
                    other = ["curl", "-sS", "--ssl-reqd", "--ftp-pasv", "--cacert", bundle, "-T",
                             source, "-u", "anonymous:bench",
                             "ftp://localhost:%d/up/upload.bin" % vsftpd_port]
                    other_name = "curl"
                    target = os.path.join(vsftpd_up, "upload.bin")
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
                if mode not in ("sftp", "vsftpd-tls"):
                    mine += ["--user", USER, "--pass", PASSWORD]
                    mine += (["--passive"] if passive else []) + [source]
                for name, cmd, times in (("ftpsend", mine, ours[mode]),
                                         (other_name, other, theirs[mode])):
                    if os.path.exists(target):
                        os.remove(target)
                    elapsed, cpu = timed(cmd)
                    if not filecmp.cmp(source, target, shallow=False):
                        sys.exit("%s %s: the uploaded file differs" % (mode, name))
                    times.append((elapsed, cpu))
                    print("run %d %-11s %-8s %7.3f s  %7.1f MB/s  CPU %6.3f s" %
                          (run + 1, mode, name, elapsed, args.mb / elapsed, cpu), flush=True)
        finally:
            for server in (plain, tls):
                server.stdin.close()
                server.wait(timeout=10)
            for server in (sshd, vsftpd):
                if server:
                    server.terminate()
                    server.wait(timeout=10)

    # The best run of each shows what each can do; the median what a busy
    # machine gives. Both ratios are printed, for the time and for the CPU.
    for mode in modes:
        other_name = "ftplib" if mode.startswith("tls") else "curl"
        for label, pick in (("best", min), ("median", statistics.median)):
            ours_mbs = args.mb / pick(t for t, _ in ours[mode])
            their_mbs = args.mb / pick(t for t, _ in theirs[mode])
            ours_cpu = pick(c for _, c in ours[mode])
            their_cpu = pick(c for _, c in theirs[mode])
            print("%-11s %-6s ftpsend %.1f MB/s CPU %.3f s, %s %.1f MB/s CPU %.3f s, "
                  "throughput ratio ftpsend/%s: %.2f, CPU ratio: %.2f"
                  % (mode, label, ours_mbs, ours_cpu, other_name, their_mbs, their_cpu,
                     other_name, ours_mbs / their_mbs, ours_cpu / their_cpu))
        # the median of the pairs' own ratios, run by run
        cpu_pairs = [o[1] / t[1] for o, t in zip(ours[mode], theirs[mode])]
        time_pairs = [o[0] / t[0] for o, t in zip(ours[mode], theirs[mode])]
        print("%-11s pairs  median time ratio ftpsend/%s: %.2f, median CPU ratio: %.2f"
              % (mode, other_name, statistics.median(time_pairs), statistics.median(cpu_pairs)))


if __name__ == "__main__":
    main()
