#!/usr/bin/python3
"""The Windows program folder and its setup, checked under wine against real peers.

- wav2mp3.exe turns a spoken WAV into an MP3 that decodes here to the same length, and
  with --polish the MP3 measures -16 +- 1 LUFS (ffmpeg's ebur128 filter);
- pubset.exe writes the five published files of that recording, and ftpsend.exe stores
  them byte for byte on pyftpdlib (plain FTP, and FTP over TLS with the server's
  certificate accepted once and then known) and on OpenSSH's sshd over SFTP, all on
  127.0.0.1;
- the setup installs silently into a fresh prefix, the installed Murmelo.exe shows its
  wizard window on an Xvfb display, and the uninstaller removes the program but keeps
  the user's recordings.

Usage: wine_checks.py --folder BUILD/Murmelo --setup BUILD/Murmelo-Setup-V.exe
Exit code 0 when every check passes, 1 when one fails, 77 (skipped) when a tool is missing.
"""

import argparse
import filecmp
import glob
import os
import pwd
import re
import shutil
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.normpath(os.path.join(HERE, "..", ".."))
sys.path.insert(0, os.path.join(ROOT, "tests", "support"))
from winehost import Wine, check, failures, wait_for  # noqa: E402

SKIP = 77
PYTHON = "/usr/bin/python3"  # Debian's, which has pyftpdlib
FTP_SERVER = os.path.join(ROOT, "tests", "publish", "support", "ftpserver.py")
SPEECH = ("Welcome to our shop. This message was recorded to check that the program "
          "turns a spoken take into an MP3 file on Windows just as it does on Linux.")
MAIN_CAPTION = "Murmelo.NET"
SSH_USER = "murmelosftp"  # the Linux SFTP tests make the same account
PASSWORD = "s3cret-pass"


def win_path(path):
    """The Unix path as a Windows program under wine sees it (drive Z: is /)."""
    return "Z:" + os.path.abspath(path).replace("/", "\\")


def duration(path):
    out = subprocess.run(["ffprobe", "-v", "error", "-show_entries", "format=duration",
                          "-of", "csv=p=0", path], capture_output=True, text=True)
    try:
        return float(out.stdout.strip())
    except ValueError:
        return None


def loudness(path):
    out = subprocess.run(["ffmpeg", "-nostats", "-i", path, "-af", "ebur128", "-f", "null", "-"],
                         capture_output=True, text=True)
    found = re.findall(r"I:\s+(-?[\d.]+) LUFS", out.stderr)
    return float(found[-1]) if found else None


def check_encoder(wine, folder, work):
    print("wav2mp3.exe:", flush=True)
    wav = os.path.join(work, "speech.wav")
    subprocess.run(["espeak-ng", "-w", wav, SPEECH], check=True)
    subprocess.run(["sox", wav, "-r", "22050", "-c", "1", "-b", "16",
                    os.path.join(work, "take.wav")], check=True)
    wav = os.path.join(work, "take.wav")
    fed = duration(wav)
    plain = os.path.join(work, "plain.mp3")
    done = wine.wine([os.path.join(folder, "wav2mp3.exe"), win_path(wav), win_path(plain),
                      "22050", "1", "64"], timeout=120, check_rc=False)
    if check(done.returncode == 0 and os.path.exists(plain), "converts the take"):
        got = duration(plain)
        # MP3 frames round the length up by at most one frame and the encoder's delay.
        check(got is not None and abs(got - fed) < 0.1,
              f"decodes to the take's length ({got} s for {fed:.3f} s)")
    polished = os.path.join(work, "My Voice.mp3")
    done = wine.wine([os.path.join(folder, "wav2mp3.exe"), "--polish", win_path(wav),
                      win_path(polished), "22050", "1", "64"], timeout=120, check_rc=False)
    if check(done.returncode == 0 and os.path.exists(polished), "converts with --polish"):
        lufs = loudness(polished)
        check(lufs is not None and abs(lufs + 16) <= 1, f"polished to -16 +- 1 LUFS ({lufs})")
    return polished if os.path.exists(polished) else None


def published_set(wine, folder, work, mp3):
    print("pubset.exe:", flush=True)
    mp3_dir = os.path.join(work, "MP3")
    gen_dir = os.path.join(work, "MRL")
    os.makedirs(mp3_dir)
    os.makedirs(gen_dir)
    shutil.copy(mp3, os.path.join(mp3_dir, "My Voice.mp3"))
    swf_dir = os.path.join(work, "SWF")
    shutil.copytree(os.path.join(folder, "SWF"), swf_dir)
    done = wine.wine([os.path.join(folder, "pubset.exe"), "--mp3-folder", win_path(mp3_dir),
                      "--swf-folder", win_path(swf_dir), "--gen-folder", win_path(gen_dir),
                      "--recording", "My Voice", "--player", "RoundButton",
                      "--url", "www.example.com/voice"], timeout=120, check_rc=False)
    files = sorted(glob.glob(os.path.join(gen_dir, "*")))
    check(done.returncode == 0 and len(files) == 5,
          f"writes the five published files ({[os.path.basename(f) for f in files]})")
    return files


class Server:
    """A peer process on 127.0.0.1 that prints its port (or is told one)."""

    def __init__(self, args, port=None, **kwargs):
        self.process = subprocess.Popen(args, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                        stderr=subprocess.STDOUT, text=True, **kwargs)
        self.port = port or int(self.process.stdout.readline())

    def stop(self):
        if self.process.poll() is None:
            self.process.terminate()
            try:
                self.process.wait(timeout=10)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()


def make_certificates(work):
    ca_key, ca = os.path.join(work, "ca.key"), os.path.join(work, "ca.pem")
    key, csr, cert = (os.path.join(work, n) for n in ("server.key", "server.csr", "server.pem"))
    ext = os.path.join(work, "ext.cnf")
    with open(ext, "w") as f:
        f.write("subjectAltName=IP:127.0.0.1\nbasicConstraints=CA:FALSE\n"
                "extendedKeyUsage=serverAuth\n")
    quiet = {"stdout": subprocess.DEVNULL, "stderr": subprocess.DEVNULL, "check": True}
    subprocess.run(["openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", ca_key,
                    "-out", ca, "-days", "2", "-subj", "/CN=Murmelo Test Authority"], **quiet)
    subprocess.run(["openssl", "req", "-newkey", "rsa:2048", "-nodes", "-keyout", key, "-out", csr,
                    "-subj", "/CN=127.0.0.1"], **quiet)
    subprocess.run(["openssl", "x509", "-req", "-in", csr, "-CA", ca, "-CAkey", ca_key,
                    "-CAcreateserial", "-out", cert, "-days", "2", "-extfile", ext], **quiet)
    return ca, cert, key


def send(wine, folder, files, args, what):
    done = wine.wine([os.path.join(folder, "ftpsend.exe")] + args + [win_path(f) for f in files],
                     timeout=180, check_rc=False)
    out = done.stdout.decode("utf-8", errors="replace")
    result = [line for line in out.splitlines() if line.startswith("result:")]
    check(done.returncode == 0, f"{what}: ends with exit code 0 ({result or out[-400:]})")


def same_files(files, target, what):
    sent = [os.path.join(target, os.path.basename(f)) for f in files]
    check(all(os.path.exists(s) and filecmp.cmp(f, s, shallow=False) for f, s in zip(files, sent)),
          f"{what}: the five files arrive byte for byte")


def check_ftp(wine, folder, work, files):
    print("ftpsend.exe over FTP and FTP over TLS:", flush=True)
    ca, cert, key = make_certificates(work)
    # The test's certificate is trusted as a user trusts a hosting company's: accepted and
    # recorded once, then taken silently. (Wine's chain engine does not use an authority
    # added with --ca-file the way Windows does.)
    known = os.path.join(work, "known_certs")
    tls = ["--passive", "--tls", "--known-certs", win_path(known)]
    for what, extra, server_args in (
            ("FTP, passive", ["--passive"], []),
            ("FTP, active", [], []),
            ("FTP over TLS, a new certificate accepted", tls + ["--accept-new-cert"],
             ["--tls", cert, key, "--tls-data"]),
            ("FTP over TLS, the recorded certificate", tls, ["--tls", cert, key, "--tls-data"])):
        root = tempfile.mkdtemp(dir=work, prefix="ftp-")
        server = Server([PYTHON, FTP_SERVER, root, "sender", PASSWORD] + server_args)
        try:
            send(wine, folder, files, ["--host", f"127.0.0.1:{server.port}", "--user", "sender",
                                       "--pass", PASSWORD, "--folder", "site/voice"] + extra, what)
        finally:
            server.stop()
        same_files(files, os.path.join(root, "site", "voice"), what)
    check(os.path.exists(known) and "127.0.0.1" in open(known).read(),
          "FTP over TLS: the accepted certificate is recorded")


def free_port():
    import socket
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def check_sftp(wine, folder, work, files):
    print("ftpsend.exe over SFTP:", flush=True)
    if os.geteuid() != 0 or not os.path.exists("/usr/sbin/sshd"):
        check(False, "sshd can be started (needs root and openssh-server)")
        return
    try:
        pwd.getpwnam(SSH_USER)
    except KeyError:
        subprocess.run(["useradd", "--system", "--no-create-home", "--home-dir", "/nonexistent",
                        "--shell", "/usr/sbin/nologin", SSH_USER], check=True)
    subprocess.run(["chpasswd"], input=f"{SSH_USER}:{PASSWORD}\n", text=True, check=True)
    ssh = tempfile.mkdtemp(dir=work, prefix="sshd-")
    os.chmod(ssh, 0o755)
    home = os.path.join(ssh, "home")
    os.makedirs(home)
    user = pwd.getpwnam(SSH_USER)
    os.chown(home, user.pw_uid, user.pw_gid)
    os.makedirs("/run/sshd", exist_ok=True)
    key = os.path.join(ssh, "host_key")
    subprocess.run(["ssh-keygen", "-q", "-t", "ed25519", "-N", "", "-f", key], check=True)
    port = free_port()
    with open(os.path.join(ssh, "sshd_config"), "w") as f:
        f.write(f"Port {port}\nListenAddress 127.0.0.1\nHostKey {key}\nPidFile {ssh}/sshd.pid\n"
                f"AllowUsers {SSH_USER}\nPasswordAuthentication yes\n"
                "KbdInteractiveAuthentication no\nUsePAM no\nStrictModes no\n"
                f"ForceCommand internal-sftp -d {home}\nSubsystem sftp internal-sftp -d {home}\n")
    server = Server(["/usr/sbin/sshd", "-D", "-e", "-f", os.path.join(ssh, "sshd_config")],
                    port=port)
    try:
        import socket

        def listening():
            with socket.socket() as s:
                return s.connect_ex(("127.0.0.1", port)) == 0

        if not check(wait_for(listening, 10), "sshd listens"):
            return
        known = os.path.join(work, "known_hosts")
        send(wine, folder, files, ["--sftp", "--host", f"127.0.0.1:{port}", "--user", SSH_USER,
                                   "--pass", PASSWORD, "--folder", "site/voice", "--known-hosts",
                                   win_path(known), "--accept-new-host-key"], "SFTP")
        same_files(files, os.path.join(home, "site", "voice"), "SFTP")
        check(os.path.exists(known) and f"[127.0.0.1]:{port}" in open(known).read(),
              "SFTP: the accepted host key is recorded")
    finally:
        server.stop()


def check_setup(wine, setup):
    print("setup:", flush=True)
    done = wine.wine([setup, "/S"], timeout=300, check_rc=False)
    check(done.returncode == 0, f"silent setup ends with 0 (got {done.returncode})")
    installed = glob.glob(os.path.join(wine.prefix, "drive_c", "users", "*", "AppData", "Local",
                                       "Programs", "Murmelo"))
    if not check(len(installed) == 1 and os.path.exists(os.path.join(installed[0], "Murmelo.exe")),
                 "installs into %LOCALAPPDATA%\\Programs\\Murmelo"):
        # Only the users' folders: a search of the whole drive takes minutes under wine's tree.
        found = glob.glob(os.path.join(wine.prefix, "drive_c", "users", "**", "Murmelo.exe"),
                          recursive=True)
        print("  Murmelo.exe found at:", found, flush=True)
        return
    target = installed[0]
    links = glob.glob(os.path.join(wine.prefix, "drive_c", "users", "*", "AppData", "Roaming",
                                   "Microsoft", "Windows", "Start Menu", "Programs", "Murmelo.lnk"))
    check(len(links) == 1, "puts Murmelo into the Start menu")
    reg = wine.wine(["reg", "query",
                     r"HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Murmelo"],
                    check_rc=False).stdout.decode(errors="replace")
    check("UninstallString" in reg and "Uninstall.exe" in reg, "registers its uninstaller")

    program = subprocess.Popen(["wine", os.path.join(target, "Murmelo.exe")], env=wine.env,
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        shown = wait_for(lambda: wine.windows(MAIN_CAPTION), 120)
        check(bool(shown), f"the installed Murmelo.exe shows its window '{MAIN_CAPTION}'")
    finally:
        program.kill()
        program.wait()
        wine.run(["wineserver", "-k"], check_rc=False)
        wine.run(["wineserver", "-p"], check_rc=False)

    # A recording of the user's own beside the program must survive the uninstall.
    os.makedirs(os.path.join(target, "MP3"), exist_ok=True)
    keep = os.path.join(target, "MP3", "Kept.mp3")
    with open(keep, "wb") as f:
        f.write(b"ID3 a recording of the user's")
    wine.wine([os.path.join(target, "Uninstall.exe"), "/S"], timeout=120, check_rc=False)
    # The uninstaller runs on from a copy of itself in the temporary folder.
    gone = wait_for(lambda: not os.path.exists(os.path.join(target, "Murmelo.exe")), 60)
    check(gone, "the uninstaller removes the program")
    check(not glob.glob(os.path.join(target, "*.dll")), "and its libraries")
    check(os.path.exists(keep), "and keeps the user's recordings")
    check(not os.path.exists(links[0]) if links else True, "and its Start-menu entry")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--folder", required=True)
    parser.add_argument("--setup", required=True)
    parser.add_argument("--only", choices=("encoder", "ftp", "sftp", "setup"),
                        help="run one group of checks (the encoder's output feeds the others)")
    args = parser.parse_args()
    missing = [t for t in ("wine", "wineboot", "wineserver", "Xvfb", "xdotool", "espeak-ng",
                           "sox", "ffmpeg", "ffprobe", "openssl") if not shutil.which(t)]
    if missing:
        print(f"SKIPPED: {', '.join(missing)} not found")
        return SKIP

    work = tempfile.mkdtemp(prefix="murmelo-wine-")
    os.chmod(work, 0o755)
    wine = Wine(os.path.join(work, "wine"))
    started = time.monotonic()
    try:
        wine.start()
        wanted = lambda group: args.only in (None, group)
        if args.only != "setup":
            mp3 = check_encoder(wine, args.folder, work)
            files = published_set(wine, args.folder, work, mp3) if mp3 else []
            if len(files) == 5:
                if wanted("ftp"):
                    check_ftp(wine, args.folder, work, files)
                if wanted("sftp"):
                    check_sftp(wine, args.folder, work, files)
        if wanted("setup"):
            check_setup(wine, args.setup)
    finally:
        wine.stop()
        shutil.rmtree(work, ignore_errors=True)
    print(f"({time.monotonic() - started:.0f} s)")
    if failures:
        print(f"{len(failures)} check(s) failed:", *failures, sep="\n  ")
        return 1
    print("all Windows program checks passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
